#include "ui/widgets/bottom_nav.h"

#include "ui/widgets/icon_button.h"
#include "ui/widgets/nav_buttons.h"

#include <QHBoxLayout>

const QList<BottomNav::Item> &BottomNav::NAV_ITEMS()
{
    static const QList<Item> items = {
        {QStringLiteral("dashboard"), QStringLiteral("home"), QStringLiteral("Dashboard")},
        {QStringLiteral("tweaks"), QStringLiteral("tweaks"), QStringLiteral("Tweaks")},
        {QStringLiteral("network"), QStringLiteral("network"), QStringLiteral("Network / DNS")},
        {QStringLiteral("history"), QStringLiteral("history"), QStringLiteral("History")},
        {QStringLiteral("information"), QStringLiteral("info"), QStringLiteral("Information")},
        {QStringLiteral("profile"), QStringLiteral("profile"), QStringLiteral("Profile")},
        {QStringLiteral("settings"), QStringLiteral("settings"), QStringLiteral("Settings")},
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
        _buttons.insert(id, button);
    }
    set_active(QStringLiteral("dashboard"));
}

void BottomNav::set_active(const QString &page_id)
{
    mark_active_button(_buttons, page_id);
}
