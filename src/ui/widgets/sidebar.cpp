#include "ui/widgets/sidebar.h"

#include "core/i18n.h"
#include "ui/widgets/avatar_label.h"
#include "ui/widgets/logo.h"
#include "ui/widgets/nav_buttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

const QList<QPair<QString, QString>> &Sidebar::PAGES()
{
    static const QList<QPair<QString, QString>> pages = {
        {QStringLiteral("dashboard"), QStringLiteral("Dashboard")},
        {QStringLiteral("tweaks"), QStringLiteral("Apply Tweaks")},
        {QStringLiteral("information"), QStringLiteral("Information")},
        {QStringLiteral("settings"), QStringLiteral("Settings")},
        {QStringLiteral("profile"), QStringLiteral("Profile")},
    };
    return pages;
}

Sidebar::Sidebar(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("Sidebar"));
    setFixedWidth(230);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 24, 16, 16);
    layout->setSpacing(6);

    auto *brand = new QHBoxLayout;
    m_logo = new QLabel(this);
    m_logo->setFixedHeight(36);
    m_logo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_logo->setStyleSheet(QStringLiteral("background: transparent;"));
    brand->addWidget(m_logo);
    brand->addStretch(1);
    layout->addLayout(brand);
    set_accent(m_accent);

    auto *title = new QLabel(QStringLiteral("TOVIK'S"), this);
    title->setObjectName(QStringLiteral("AppTitle"));
    auto *subtitle = new QLabel(QStringLiteral("OPTIMIZER"), this);
    subtitle->setObjectName(QStringLiteral("AppSubtitle"));
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addSpacing(20);

    for (const auto &page : PAGES()) {
        auto *button = new QPushButton(QStringLiteral("  ") + page.second, this);
        button->setObjectName(QStringLiteral("SidebarButton"));
        button->setCursor(Qt::PointingHandCursor);
        button->setProperty("active", QStringLiteral("false"));
        const QString id = page.first;
        connect(button, &QPushButton::clicked, this, [this, id] {
            set_active(id);
            emit page_changed(id);
        });
        layout->addWidget(button);
        m_buttons.insert(id, button);
    }
    layout->addStretch(1);

    auto *profile = new QFrame(this);
    profile->setObjectName(QStringLiteral("ProfileFrame"));
    auto *profileRow = new QHBoxLayout(profile);
    profileRow->setContentsMargins(6, 10, 6, 10);
    profileRow->setSpacing(10);
    m_avatar = new AvatarLabel(40, profile);
    profileRow->addWidget(m_avatar);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    m_name = new QLabel(i18n::t(QStringLiteral("guest")), profile);
    m_name->setTextFormat(Qt::PlainText);
    m_name->setObjectName(QStringLiteral("ProfileName"));
    m_name->setWordWrap(true);
    m_sub = new QLabel(i18n::t(QStringLiteral("not_signed_in")), profile);
    m_sub->setTextFormat(Qt::PlainText);
    m_sub->setObjectName(QStringLiteral("MutedLabel"));
    names->addWidget(m_name);
    names->addWidget(m_sub);
    profileRow->addLayout(names, 1);
    layout->addWidget(profile);

    m_admin = new QLabel(this);
    m_admin->setObjectName(QStringLiteral("MutedLabel"));
    m_admin->setWordWrap(true);
    layout->addWidget(m_admin);

    set_active(QStringLiteral("dashboard"));
}

void Sidebar::set_active(const QString &page_id)
{
    mark_active_button(m_buttons, page_id);
}

void Sidebar::set_admin_status(bool is_admin)
{
    if (is_admin) {
        m_admin->setText(QStringLiteral("● Administrator"));
        m_admin->setStyleSheet(QStringLiteral("color: #22C55E;"));
    } else {
        m_admin->setText(QStringLiteral("○ Standard User"));
        m_admin->setStyleSheet(QStringLiteral("color: #F59E0B;"));
    }
}

void Sidebar::set_accent(const QString &accent)
{
    m_accent = accent;
    const QPixmap logo = make_circular_logo(32, accent, true);
    if (logo.isNull())
        m_logo->clear();
    else
        m_logo->setPixmap(logo);
}

void Sidebar::set_user(const QString &display_name, const QString &username, const QString &avatar_url)
{
    QString name = display_name.isEmpty() ? username : display_name;
    if (name.isEmpty()) { // nobody: signed out, or a guest
        m_name->setText(i18n::t(QStringLiteral("guest")));
        m_sub->setText(i18n::t(QStringLiteral("not_signed_in")));
        m_avatar->load_url(avatar_url, AvatarLabel::initial_of(QString()));
        return;
    }
    m_name->setText(name);
    m_sub->setText(username.isEmpty() ? i18n::t(QStringLiteral("signed_in")) : QStringLiteral("@") + username);
    m_avatar->load_url(avatar_url, AvatarLabel::initial_of(name));
}
