#include "ui/pages/welcome_page.h"

#include "core/admin.h"
#include "core/greeting.h"
#include "core/i18n.h"
#include "ui/pages/depth_bg.h"
#include "ui/resume_arguments.h"
#include "ui/widgets/admin_dialog.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

WelcomePage::WelcomePage(const QString &name, QWidget *parent, bool returning)
    : QWidget(parent), m_user_name(name.trimmed())
{
    setObjectName(QStringLiteral("WelcomeWindow"));
    setAttribute(Qt::WA_StyledBackground, true);

    m_background = new DepthBG(this);
    m_background->lower();

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(72, 72, 72, 72);
    root->addStretch(2);
    auto *row = new QHBoxLayout;
    row->addStretch(1);

    m_block = new QWidget(this);
    auto *column = new QVBoxLayout(m_block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *back = new QLabel(greeting::heading(m_user_name, returning), m_block);
    m_back = back;
    back->setObjectName(QStringLiteral("WelcomeBack"));
    back->setStyleSheet(QStringLiteral("background: transparent; font-size: 52px; font-weight: 300; "
                                       "color: rgba(255,255,255,0.9); letter-spacing: -1.2px;"));
    auto *nameLabel = new QLabel(m_user_name, m_block);
    m_name = nameLabel;
    nameLabel->setTextFormat(Qt::PlainText);
    nameLabel->setVisible(!m_user_name.isEmpty());
    nameLabel->setMinimumWidth(1); // a long name is elided, never pushes the page wider
    nameLabel->setObjectName(QStringLiteral("WelcomeName"));
    nameLabel->setStyleSheet(QStringLiteral("background: transparent; font-size: 56px; font-weight: 800; "
                                            "color: #FFFFFF; letter-spacing: -1.5px;"));
    auto *sub = new QLabel(i18n::t(QStringLiteral("welcome_sub")), m_block);
    m_sub = sub;
    sub->setObjectName(QStringLiteral("WelcomeSub"));
    sub->setWordWrap(true);
    sub->setMaximumWidth(540);
    sub->setStyleSheet(QStringLiteral("background: transparent; font-size: 15px; color: #A1A1AA; line-height: 1.5;"));
    column->addWidget(back);
    column->addWidget(nameLabel);
    column->addWidget(sub);
    column->addSpacing(14);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_open = new QPushButton(i18n::t(QStringLiteral("welcome_open")), m_block);
    m_open->setObjectName(QStringLiteral("WelcomeOpen"));
    m_open->setAccessibleName(m_open->text().remove(QChar(0x2192)).simplified()); // without the arrow
    m_open->setFixedHeight(50);
    m_open->setMinimumWidth(180);
    m_open->setCursor(Qt::PointingHandCursor);
    m_open->setStyleSheet(QStringLiteral(
        "QPushButton { background: #FAFAFA; color: #0A0A0A; border: none; border-radius: 14px; "
        "padding: 0 24px; font-weight: 700; font-size: 14px; }"
        "QPushButton:hover { background: #FFFFFF; }"
        "QPushButton:pressed { background: #E4E4E7; }"
        "QPushButton:focus { border: 2px solid #8B93F8; }"));
    m_restore = new QPushButton(i18n::t(QStringLiteral("welcome_restore")), m_block);
    m_restore->setObjectName(QStringLiteral("WelcomeRestore"));
    m_restore->setFixedHeight(50);
    m_restore->setCursor(Qt::PointingHandCursor);
    m_restore->setStyleSheet(QStringLiteral(
        "QPushButton { background: rgba(255,255,255,0.05); color: #F4F4F5; border: 1px solid rgba(255,255,255,0.14); "
        "border-radius: 14px; padding: 0 20px; font-weight: 600; font-size: 13px; }"
        "QPushButton:hover { background: rgba(255,255,255,0.1); }"
        "QPushButton:disabled { color: #71717A; }"
        "QPushButton:focus { border: 2px solid #8B93F8; }"));
    buttons->addWidget(m_open);
    buttons->addWidget(m_restore);
    buttons->addStretch(1);
    column->addLayout(buttons);

    m_message = new QLabel(m_block);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setObjectName(QStringLiteral("WelcomeMessage"));
    m_message->setWordWrap(true);
    m_message->setMaximumWidth(540);
    m_message->hide();
    column->addWidget(m_message);

    row->addWidget(m_block, 2);
    row->addStretch(1);
    root->addLayout(row);
    root->addStretch(3);

    m_effect = new QGraphicsOpacityEffect(m_block);
    m_effect->setOpacity(0.0);
    m_block->setGraphicsEffect(m_effect);

    connect(m_open, &QPushButton::clicked, this, [this] { emit finished(true); });
    connect(m_restore, &QPushButton::clicked, this, [this] { emit create_restore(); });
}

void WelcomePage::start()
{
    auto *anim = new QPropertyAnimation(m_effect, "opacity", this);
    anim->setDuration(800);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setEasingCurve(QEasingCurve::OutCubic);
    m_anim = anim;
    anim->start(QAbstractAnimation::DeleteWhenStopped);
    QTimer::singleShot(500, this, [this] { _maybe_admin(); });
}

void WelcomePage::show_message(const QString &text, bool ok)
{
    m_message->setText(text);
    m_message_ok = ok;
    restyle();
    m_message->show();
}

void WelcomePage::follow_theme(const Palette &colors)
{
    m_colors = colors;
    restyle();
}

void WelcomePage::restyle()
{
    if (m_colors.isEmpty()) {
        m_message->setStyleSheet(QStringLiteral("background: transparent; font-size: 13px; color: %1;")
                                     .arg(m_message_ok ? QStringLiteral("#22C55E") : QStringLiteral("#F87171")));
        return;
    }
    const auto c = [this](const char *key, const char *fallback) {
        return m_colors.value(QLatin1String(key), QLatin1String(fallback));
    };
    // The window's sheet paints #WelcomeWindow in the theme; the dark backdrop would hide it.
    m_background->hide();
    m_back->setStyleSheet(QStringLiteral("background: transparent; font-size: 52px; font-weight: 300; color: %1; "
                                         "letter-spacing: -1.2px;")
                              .arg(c("text_secondary", "#A1A1AA")));
    m_name->setStyleSheet(QStringLiteral("background: transparent; font-size: 56px; font-weight: 800; color: %1; "
                                         "letter-spacing: -1.5px;")
                              .arg(c("text_primary", "#FAFAFA")));
    m_sub->setStyleSheet(QStringLiteral("background: transparent; font-size: 15px; color: %1;")
                             .arg(c("text_secondary", "#A1A1AA")));
    m_open->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 14px; "
                                         "padding: 0 24px; font-weight: 700; font-size: 14px; }"
                                         "QPushButton:hover { background: %3; }"
                                         "QPushButton:focus { border: 2px solid %4; }")
                              .arg(c("accent", "#3B82F6"), c("on_accent", "#FFFFFF"), c("accent_hover", "#2563EB"),
                                   c("text_primary", "#FAFAFA")));
    m_restore->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; "
                                            "border-radius: 14px; padding: 0 20px; font-weight: 600; font-size: 13px; }"
                                            "QPushButton:hover { border-color: %4; }"
                                            "QPushButton:disabled { color: %5; }"
                                            "QPushButton:focus { border: 2px solid %4; }")
                                 .arg(c("bg_tertiary", "#1C1C1F"), c("text_primary", "#FAFAFA"),
                                      c("border_strong", "#3F3F46"), c("accent", "#3B82F6"), c("text_muted", "#71717A")));
    m_message->setStyleSheet(QStringLiteral("background: transparent; font-size: 13px; font-weight: 600; color: %1;")
                                 .arg(m_message_ok ? c("success", "#16A34A") : c("error", "#DC2626")));
}

void WelcomePage::set_restore_busy(bool busy)
{
    m_restore->setEnabled(!busy);
}

void WelcomePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_background->setGeometry(rect());
    fit_name();
}

void WelcomePage::_maybe_admin()
{
    if (!admin::is_admin())
        _show_admin_dialog();
}

void WelcomePage::_show_admin_dialog()
{
    emit admin_offered();
    // After the restart the welcome has been seen: the new start opens the main window.
    show_admin_dialog(this, resume_arguments::for_restart(QStringLiteral("dashboard")), m_colors);
}

void WelcomePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    fit_name();
}

void WelcomePage::fit_name()
{
    if (!m_name || m_user_name.isEmpty())
        return;
    m_name->ensurePolished();
    // The m_block gets two thirds of the row inside the page's 72 px margins.
    const int room = std::max(120, (width() - 2 * 72) * 2 / 3);
    const QString shown = m_name->fontMetrics().elidedText(m_user_name, Qt::ElideRight, room);
    m_name->setText(shown);
    m_name->setToolTip(shown == m_user_name ? QString() : m_user_name);
}
