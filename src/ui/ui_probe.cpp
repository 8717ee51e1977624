#include "ui/ui_probe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>

namespace {

void describe(QWidget *widget, QJsonArray &out)
{
    if (!widget->isVisible())
        return;
    QJsonObject item;
    item[QStringLiteral("class")] = QString::fromLatin1(widget->metaObject()->className());
    item[QStringLiteral("name")] = widget->objectName();
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        item[QStringLiteral("text")] = button->text();
        item[QStringLiteral("checked")] = button->isChecked();
    } else if (auto *label = qobject_cast<QLabel *>(widget)) {
        item[QStringLiteral("text")] = label->text();
    } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        item[QStringLiteral("text")] = edit->echoMode() == QLineEdit::Normal ? edit->text() : QString();
    } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        item[QStringLiteral("text")] = combo->currentText();
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
        item[QStringLiteral("text")] = plain->toPlainText();
    }
    if (!widget->windowTitle().isEmpty() && widget->isWindow())
        item[QStringLiteral("title")] = widget->windowTitle();
    item[QStringLiteral("enabled")] = widget->isEnabled();
    if (!widget->toolTip().isEmpty())
        item[QStringLiteral("tooltip")] = widget->toolTip();
    for (const QByteArray &prop : widget->dynamicPropertyNames()) {
        if (!prop.startsWith("_q_"))
            item[QString::fromLatin1(prop)] = widget->property(prop).toString();
    }
    const QPoint topLeft = widget->mapToGlobal(QPoint(0, 0));
    item[QStringLiteral("x")] = topLeft.x();
    item[QStringLiteral("y")] = topLeft.y();
    item[QStringLiteral("w")] = widget->width();
    item[QStringLiteral("h")] = widget->height();
    out.append(item);
    for (QObject *child : widget->children()) {
        if (auto *w = qobject_cast<QWidget *>(child); w && !w->isWindow())
            describe(w, out);
    }
}

} // namespace

void UiProbe::install_if_requested(QObject *parent)
{
    const QString path = qEnvironmentVariable("TOVIK_UI_PROBE");
    if (!path.isEmpty())
        new UiProbe(path, parent);
}

UiProbe::UiProbe(const QString &path, QObject *parent)
    : QObject(parent), m_path(path), m_timer(new QTimer(this))
{
    m_timer->setInterval(150);
    connect(m_timer, &QTimer::timeout, this, &UiProbe::write);
    m_timer->start();
}

QByteArray UiProbe::snapshot()
{
    QJsonArray widgets;
    for (QWidget *top : QApplication::topLevelWidgets())
        describe(top, widgets);
    return QJsonDocument(widgets).toJson(QJsonDocument::Compact);
}

void UiProbe::write()
{
    const QByteArray bytes = snapshot();
    if (bytes == m_last)
        return;
    QSaveFile file(m_path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        m_last = bytes;
}
