#pragma once

#include <QHash>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <utility>

class GlassCard;
class ModernButton;
class QPushButton;
class QLabel;
class QProgressBar;
class SystemInfo;
class TweakEngine;

/// The first page: Windows version, privilege and tweak count above six cards
/// of system facts. Gathering runs on a pool thread; the labels change when
/// its answer arrives (refreshed()).
class DashboardPage : public QWidget
{
    Q_OBJECT

public:
    using RestorePointAction = std::function<std::pair<bool, QString>()>;

    /// Builds the page and starts a first refresh. Both records are shared and
    /// must outlive the page; engine may be null.
    DashboardPage(SystemInfo *system_info, TweakEngine *engine, QWidget *parent = nullptr);
    ~DashboardPage() override;

    /// Gathers the record anew off the interface thread, then shows it. A call
    /// while a gathering runs asks for one more afterwards.
    void refresh();
    void retranslate();

    /// What "Create restore point" runs on a pool thread; by default a System
    /// Restore point through the restore point manager.
    void set_restore_point_action(RestorePointAction action);

    SystemInfo *system_info() const { return m_system_info; }
    TweakEngine *engine() const { return m_engine; }
    QLabel *title() const { return m_title; }
    QLabel *subtitle() const { return m_subtitle; }
    QLabel *hero_os() const { return m_hero_os; }
    QLabel *hero_admin() const { return m_hero_admin; }
    QLabel *hero_tweaks() const { return m_hero_tweaks; }
    /// Only off Windows; null otherwise.
    QLabel *simulated_badge() const { return m_simulated_badge; }
    QPushButton *refresh_button() const;
    QPushButton *tweaks_button() const;
    QPushButton *restore_button() const;
    /// A fact card's value ("os", "cpu", "gpu", "ram", "storage", "net"), or null.
    QLabel *value(const QString &key) const { return m_values.value(key); }
    /// The bar under a card's value (only "ram" has one), or null.
    QProgressBar *bar(const QString &key) const { return m_bars.value(key); }
    QStringList bar_keys() const { return m_bars.keys(); }

signals:
    void open_tweaks();
    void create_restore();
    void notify(const QString &message, const QString &level);
    /// The displayed values are those of a refresh that just ended.
    void refreshed();

private:
    struct SpecCard
    {
        GlassCard *card;
        QLabel *value;
        QProgressBar *bar;
    };
    SpecCard _spec_card(const QString &title, bool with_bar = false);
    void _show(bool elevated);
    void _create_restore_point();

    SystemInfo *m_system_info;
    TweakEngine *m_engine;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_hero_os = nullptr;
    QLabel *m_hero_admin = nullptr;
    QLabel *m_hero_tweaks = nullptr;
    QLabel *m_simulated_badge = nullptr;
    ModernButton *m_refresh = nullptr;
    ModernButton *m_open_tweaks = nullptr;
    ModernButton *m_restore = nullptr;
    GlassCard *m_hero = nullptr;
    QHash<QString, QLabel *> m_values;
    QHash<QString, QProgressBar *> m_bars;
    bool m_refreshing = false;
    bool m_refresh_again = false;
    bool m_restoring = false;
    RestorePointAction m_restore_action;
};
