#include "ui/ui_probe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QSet>
#include <QStackedWidget>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>

#include "ui/pages/tweaks_page.h"
#include "ui/widgets/tweak_card.h"

namespace {

// Whether the middle of the widget shows: every ancestor up to the window
// holds it. A card still waiting out of sight, or scrolled out of its view,
// is visible to Qt but cannot be clicked.
bool middle_shows(const QWidget *widget)
{
    QPoint point = widget->rect().center();
    for (const QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        point = w->mapToParent(point);
        if (!w->parentWidget()->rect().contains(point))
            return false;
    }
    return true;
}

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
    item[QStringLiteral("seen")] = middle_shows(widget);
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

qint64 UiProbe::monotonic_ms()
{
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

int UiProbe::first_screen_widgets(QWidget *window, TweaksPage *tweaks)
{
    const QList<TweakCard *> shown = tweaks->visible_cards().mid(0, tweaks->screen_capacity());
    const QSet<QWidget *> first(shown.cbegin(), shown.cend());
    int count = 1; // the window
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (tweaks->isAncestorOf(widget)) {
            if (!widget->isVisibleTo(tweaks))
                continue;
            TweakCard *card = qobject_cast<TweakCard *>(widget);
            for (QWidget *up = widget; !card && up && up != tweaks; up = up->parentWidget())
                card = qobject_cast<TweakCard *>(up);
            if (card && !first.contains(card))
                continue;
            ++count;
        } else if (widget != tweaks && widget->isVisibleTo(window)) {
            // Other pages: only the window's own parts (pages are not seen with the tweaks).
            bool in_other_page = false;
            for (QWidget *up = widget->parentWidget(); up && up != window; up = up->parentWidget()) {
                if (qobject_cast<QStackedWidget *>(up) && up->isAncestorOf(tweaks)) {
                    in_other_page = true;
                    break;
                }
            }
            count += in_other_page ? 0 : 1;
        }
    }
    return count;
}

bool UiProbe::write_report(const QString &path, const QByteArray &text)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
}
