#include "ui/widgets/bottom_nav.h"

#include "core/i18n.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/nav_buttons.h"

#include <QHBoxLayout>

const QList<BottomNav::Item> &BottomNav::NAV_ITEMS()
{
    static const QList<Item> items = {
        {QStringLiteral("dashboard"), QStringLiteral("home"), i18n::t(QStringLiteral("nav_dashboard"))},
        {QStringLiteral("tweaks"), QStringLiteral("tweaks"), i18n::t(QStringLiteral("nav_tweaks"))},
        {QStringLiteral("network"), QStringLiteral("network"), i18n::t(QStringLiteral("nav_network"))},
        {QStringLiteral("history"), QStringLiteral("history"), i18n::t(QStringLiteral("nav_history"))},
        {QStringLiteral("information"), QStringLiteral("info"), i18n::t(QStringLiteral("nav_information"))},
        {QStringLiteral("profile"), QStringLiteral("profile"), i18n::t(QStringLiteral("nav_profile"))},
        {QStringLiteral("settings"), QStringLiteral("settings"), i18n::t(QStringLiteral("nav_settings"))},
    };
    return items;
}

BottomNav::BottomNav(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("BottomNav"));
    setFixedHeight(62);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(6);
    for (const Item &item : NAV_ITEMS()) {
        auto *button = new IconButton(item.icon_id, item.tooltip, this);
        const QString id = item.page_id;
        connect(button, &QPushButton::clicked, this, [this, id] {
            set_active(id);
            emit page_changed(id);
        });
        layout->addWidget(button);
        m_buttons.insert(id, button);
    }
    set_active(QStringLiteral("dashboard"));
}

void BottomNav::set_active(const QString &page_id)
{
    mark_active_button(m_buttons, page_id);
}
