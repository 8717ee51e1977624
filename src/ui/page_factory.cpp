#include "ui/page_factory.h"

#include "core/engine/tweak_engine.h"
#include "ui/pages/dashboard_page.h"
#include "ui/pages/history_page.h"
#include "ui/pages/information_page.h"
#include "ui/pages/network_page.h"
#include "ui/pages/profile_page.h"
#include "ui/pages/settings_page.h"
#include "ui/pages/tweaks_page.h"
#include "ui/theme_contrast.h"
#include "ui/widgets/tweak_card.h"

PageFactory::PageFactory(const Parts &parts, QObject *parent) : QObject(parent), m_parts(parts) { }

const QStringList &PageFactory::page_ids()
{
    static const QStringList ids = {
        QStringLiteral("dashboard"), QStringLiteral("tweaks"),  QStringLiteral("information"),
        QStringLiteral("settings"),  QStringLiteral("profile"), QStringLiteral("network"),
        QStringLiteral("history"),
    };
    return ids;
}

QWidget *PageFactory::make(const QString &id)
{
    if (id == QLatin1String("dashboard")) {
        auto *dashboard = new DashboardPage(m_parts.system_info, m_parts.engine);
        connect(dashboard, &DashboardPage::open_tweaks, this, [this] { emit page_wanted(QStringLiteral("tweaks")); });
        connect(dashboard, &DashboardPage::notify, this, &PageFactory::notify);
        return dashboard;
    }
    if (id == QLatin1String("tweaks")) {
        auto *tweaks = new TweaksPage(m_parts.engine, m_parts.config);
        connect(tweaks, &TweaksPage::notify, this, &PageFactory::notify);
        connect(tweaks, &TweaksPage::notify_action, this, &PageFactory::notify_action);
        ThemeManager *theme = m_parts.theme;
        // Its first cards get the theme's colours (the other pages have theirs).
        connect(tweaks, &TweaksPage::populated, this, [theme, tweaks] { theme_contrast::apply(tweaks, *theme); });
        // Cards made later, as the grid scrolls, get the theme's colours too.
        connect(tweaks, &TweaksPage::card_made, this,
                [theme](TweakCard *card) { theme_contrast::apply(card, *theme); });
        connect(tweaks, &TweaksPage::batch_summary, this, &PageFactory::batch_summary);
        return tweaks;
    }
    if (id == QLatin1String("information"))
        return new InformationPage(m_parts.engine);
    if (id == QLatin1String("settings")) {
        auto *settings = new SettingsPage(m_parts.config);
        connect(settings, &SettingsPage::theme_changed, this, &PageFactory::theme_changed);
        // The look settings the style sheet and chrome read.
        connect(settings, &SettingsPage::settings_changed, this, &PageFactory::look_changed);
        connect(settings, &SettingsPage::signed_out, this, &PageFactory::signed_out);
        connect(settings, &SettingsPage::language_chosen, this, &PageFactory::language_chosen);
        connect(settings, &SettingsPage::restart_requested, this,
                [this] { emit restart_wanted(QStringLiteral("settings")); });
        return settings;
    }
    if (id == QLatin1String("profile")) {
        auto *profile = new ProfilePage(m_parts.session);
        profile->set_journal(&m_parts.engine->journal());
        return profile;
    }
    if (id == QLatin1String("network")) {
        auto *network = new NetworkPage;
        connect(network, &NetworkPage::notify, this, &PageFactory::notify);
        connect(network, &NetworkPage::restart_elevated, this,
                [this] { emit restart_elevated(QStringLiteral("network")); });
        return network;
    }
    if (id == QLatin1String("history")) {
        auto *history = new HistoryPage(m_parts.engine);
        connect(history, &HistoryPage::notify, this, &PageFactory::notify);
        connect(history, &HistoryPage::drift_checked, this, &PageFactory::drift_checked);
        connect(history, &HistoryPage::machine_changed, this, &PageFactory::machine_changed);
        return history;
    }
    return nullptr;
}
