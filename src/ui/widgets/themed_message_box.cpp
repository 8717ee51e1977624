#include "ui/widgets/themed_message_box.h"

#include "core/i18n.h"
#include "core/shown_text.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QColor glyph_colour(ThemedMessageBox::Kind kind)
{
    switch (kind) {
    case ThemedMessageBox::Kind::Warning:
        return QColor(0xF5, 0x9E, 0x0B);
    case ThemedMessageBox::Kind::Error:
        return QColor(0xEF, 0x44, 0x44);
    default:
        return QColor(0x3B, 0x82, 0xF6);
    }
}

QPixmap glyph(ThemedMessageBox::Kind kind, qreal dpr)
{
    const int size = 40;
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QColor wash = glyph_colour(kind);
    wash.setAlpha(36);
    p.setPen(Qt::NoPen);
    p.setBrush(wash);
    p.drawRoundedRect(QRectF(0, 0, size, size), 11, 11);
    p.setPen(QPen(glyph_colour(kind), 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(10, 10, 20, 20));
    QFont font;
    font.setBold(true);
    font.setPixelSize(13);
    p.setFont(font);
    const QString mark = kind == ThemedMessageBox::Kind::Question ? QStringLiteral("?")
                         : kind == ThemedMessageBox::Kind::Information ? QStringLiteral("i")
                                                                       : QStringLiteral("!");
    p.drawText(QRectF(10, 10, 20, 20), Qt::AlignCenter, mark);
    return pixmap;
}

bool accepts(QDialogButtonBox::StandardButton which)
{
    return which == QDialogButtonBox::Ok || which == QDialogButtonBox::Yes || which == QDialogButtonBox::Save
           || which == QDialogButtonBox::Apply;
}

} // namespace

ThemedMessageBox::ThemedMessageBox(Kind kind, const QString &title, const QString &text,
                                   QDialogButtonBox::StandardButtons buttons, QWidget *parent, Qt::TextFormat format)
    : ThemedDialog(parent), m_kind(kind)
{
    setModal(true);
    setWindowTitle(title);
    setMinimumWidth(400);
    setMaximumWidth(560);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(26, 22, 26, 20);
    layout->setSpacing(14);

    auto *head = new QHBoxLayout;
    head->setSpacing(14);
    auto *icon = new QLabel(this);
    icon->setPixmap(glyph(kind, devicePixelRatioF()));
    icon->setFixedSize(40, 40);
    head->addWidget(icon, 0, Qt::AlignTop);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("DialogTitle"));
    m_title->setWordWrap(true);
    head->addWidget(m_title, 1);
    layout->addLayout(head);

    // Plain texts may quote outside text (an id, a file's name): its control
    // characters are shown as escapes.
    m_text = new QLabel(format == Qt::PlainText ? shown_text(text, true) : text, this);
    m_text->setObjectName(QStringLiteral("DialogText"));
    m_text->setTextFormat(format);
    m_text->setWordWrap(true);
    // A view taller than the text keeps the text at its top, not floating in the middle.
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (format == Qt::RichText) {
        // Links (a tweak's source) open in the browser, by mouse or by Tab and Enter.
        m_text->setTextInteractionFlags(Qt::TextBrowserInteraction);
        connect(m_text, &QLabel::linkActivated, this, [](const QString &link) {
            const QUrl url(link, QUrl::StrictMode);
            if (url.isValid() && url.scheme() == QLatin1String("https"))
                QDesktopServices::openUrl(url);
        });
    }
    // A long text (a tweak's plan) scrolls instead of being cut, and the
    // height is worked out from the text, not from a guess of its font.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("DialogTextScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_text);
    layout->addWidget(m_scroll, 1);

    m_buttons = new QDialogButtonBox(buttons, this);
    for (QAbstractButton *b : m_buttons->buttons()) {
        const auto which = m_buttons->standardButton(b);
        b->setObjectName(accepts(which) ? QStringLiteral("PrimaryButton") : QStringLiteral("SecondaryButton"));
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(38);
        if (which == QDialogButtonBox::Yes)
            b->setText(i18n::t(QStringLiteral("dlg_yes")));
        else if (which == QDialogButtonBox::No)
            b->setText(i18n::t(QStringLiteral("dlg_no")));
        if (auto *push = qobject_cast<QPushButton *>(b))
            push->setDefault(accepts(which));
        // Created under a styled parent, the button was polished before it had its name.
        b->style()->unpolish(b);
        b->style()->polish(b);
    }
    connect(m_buttons, &QDialogButtonBox::clicked, this, [this](QAbstractButton *b) {
        m_clicked = m_buttons->standardButton(b);
        accepts(m_clicked) ? accept() : reject();
    });
    layout->addWidget(m_buttons);
}

QString ThemedMessageBox::title() const
{
    return m_title->text();
}

QString ThemedMessageBox::text() const
{
    return m_text->text();
}

QAbstractButton *ThemedMessageBox::button(QDialogButtonBox::StandardButton which) const
{
    return m_buttons->button(which);
}

void ThemedMessageBox::fit_text()
{
    adjustSize();
    // The text's own height at the width it gets, plus a line for fonts that
    // measure a little short (Wine's), up to most of the screen; beyond that it
    // scrolls. Measured again once the box has taken its width, as a text
    // measured narrower comes out taller than it is.
    const QScreen *where = screen() ? screen() : QGuiApplication::primaryScreen();
    const int cap = where ? where->availableGeometry().height() * 6 / 10 : 600;
    for (int pass = 0; pass < 2; ++pass) {
        // From the box's own width: before the box is first shown its
        // children still have the sizes they were made with.
        const QMargins margins = layout()->contentsMargins();
        const int width = std::max(1, this->width() - margins.left() - margins.right() - 2);
        const int wanted = m_text->heightForWidth(width) + m_text->fontMetrics().lineSpacing();
        // Exactly that high: a view taller than its text leaves an empty box below it.
        m_scroll->setFixedHeight(std::min(wanted, cap));
        adjustSize();
    }
}

QDialogButtonBox::StandardButton ThemedMessageBox::run()
{
    fit_text();
    centre_on_parent();
    exec();
    return m_clicked;
}

void ThemedMessageBox::inform(QWidget *parent, const QString &title, const QString &text, Qt::TextFormat format)
{
    ThemedMessageBox box(Kind::Information, title, text, QDialogButtonBox::Ok, parent, format);
    box.run();
}

void ThemedMessageBox::warn(QWidget *parent, const QString &title, const QString &text)
{
    ThemedMessageBox box(Kind::Warning, title, text, QDialogButtonBox::Ok, parent);
    box.run();
}

bool ThemedMessageBox::ask(QWidget *parent, const QString &title, const QString &text)
{
    ThemedMessageBox box(Kind::Question, title, text, QDialogButtonBox::Yes | QDialogButtonBox::No, parent);
    return box.run() == QDialogButtonBox::Yes;
}

bool ThemedMessageBox::ask_destructive(QWidget *parent, const QString &title, const QString &text)
{
    ThemedMessageBox box(Kind::Warning, title, text, QDialogButtonBox::Yes | QDialogButtonBox::No, parent);
    box.set_default_button(QDialogButtonBox::No);
    return box.run() == QDialogButtonBox::Yes;
}

void ThemedMessageBox::set_default_button(QDialogButtonBox::StandardButton which)
{
    for (QAbstractButton *b : m_buttons->buttons()) {
        const bool chosen = m_buttons->standardButton(b) == which;
        if (auto *push = qobject_cast<QPushButton *>(b)) {
            push->setDefault(chosen);
            push->setAutoDefault(chosen);
        }
        // The accent marks the default: a Yes that deletes is drawn as a danger, not as the way on.
        if (accepts(m_buttons->standardButton(b)) && !chosen)
            b->setObjectName(QStringLiteral("DangerButton"));
        else if (chosen)
            b->setObjectName(QStringLiteral("PrimaryButton"));
        b->style()->unpolish(b);
        b->style()->polish(b);
        if (chosen)
            b->setFocus(Qt::OtherFocusReason);
    }
}
