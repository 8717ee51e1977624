#pragma once

#include <QHash>
#include <QWidget>

#include <functional>
#include <utility>

class GlassCard;
class ModernButton;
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

    SystemInfo *system_info;
    TweakEngine *engine;

    QLabel *title = nullptr;
    QLabel *subtitle = nullptr;
    QLabel *hero_os = nullptr;
    QLabel *hero_admin = nullptr;
    QLabel *hero_tweaks = nullptr;
    QLabel *simulated_badge = nullptr; // only off Windows
    ModernButton *refresh_btn = nullptr;
    ModernButton *btn_tweaks = nullptr;
    ModernButton *btn_restore = nullptr;
    GlassCard *hero = nullptr;
    QHash<QString, QLabel *> _values;
    QHash<QString, QProgressBar *> _bars;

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

    bool m_refreshing = false;
    bool m_refresh_again = false;
    bool m_restoring = false;
    RestorePointAction m_restore_action;
};
