#pragma once

#include "auth/user_record.h"
#include "ui/chrome_layout.h"
#include "ui/theme_manager.h"

#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QPropertyAnimation>
#include <QStringList>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

class BottomNav;
class ContrastWatch;
class ConfigManager;
class ModernButton;
class NotificationManager;
class PageFactory;
class ProfileChip;
class SessionManager;
class Sidebar;
class SystemInfo;
class TweakEngine;
class WindowTheming;
class QStackedWidget;

/// The application's one working window: owns the engine and system
/// information, holds the pages in a stack (each built when it is first
/// needed), floats the bottom bar and the profile chip over them, shows toasts
/// for the pages and animates page and theme changes.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    /// The page ids, in stack order.
    static const QStringList &PAGE_IDS();

    explicit MainWindow(ConfigManager *config = nullptr, SessionManager *session = nullptr,
                        ThemeManager *theme = nullptr, QWidget *parent = nullptr);
    ~MainWindow() override;

    ConfigManager *config() const { return m_config; }
    SessionManager *session() const { return m_session; }
    ThemeManager *theme() const { return m_theme; }
    NotificationManager *notifications() const { return m_notifications; }
    TweakEngine *engine() const { return m_engine.get(); }
    SystemInfo *system_info() const { return m_system_info.get(); }
    Sidebar *sidebar() const { return m_sidebar; }
    BottomNav *bottom_nav() const { return m_bottom_nav; }
    ProfileChip *profile_chip() const { return m_profile_chip; }
    ModernButton *admin_button() const { return m_admin_button; }
    QStackedWidget *page_stack() const { return stack; }
    /// The theme's sheet as the window's parts carry it: the chrome and the
    /// page on screen at once, a page out of sight when it is next shown.
    const QString &theme_sheet() const;
    /// The page with this id, built the first time it is asked for (only the
    /// dashboard and the tweaks page are built with the window); null for an
    /// unknown id.
    QWidget *page(const QString &pageId);
    /// The page if it has been built, else null.
    QWidget *built_page(const QString &pageId) const { return m_pages.value(pageId); }
    QString current_page_id() const { return m_current_page_id; }
    bool chrome_lifted() const;
    QWidget *theme_overlay() const;
    QPropertyAnimation *page_animation() const { return m_page_anim; }
    QPropertyAnimation *theme_fade_in() const;
    QPropertyAnimation *theme_fade_out() const;
    const QList<QPointer<QPropertyAnimation>> &position_animations() const;

    /// The picture address the window uses for a user record, or none.
    static std::optional<QString> user_picture(const UserRecord &user);
    /// Pixels a page keeps free at the end of its scrolling content for the
    /// chrome floating over the window's bottom.
    int chrome_room() const;
    /// Whether the administrator offer of this start has been made (the
    /// welcome page may have made it already); the window then makes none.
    void set_admin_offer_made(bool made);
    bool admin_offer_made() const { return m_admin_offer_made; }
    static constexpr int ChromeGap = ChromeLayout::ChromeGap;

    /// The toast duration for a level: the setting notification_duration_sec
    /// for "success", four fifths of it otherwise (4000 and 3200 ms by default).
    int toast_duration(const QString &level) const;

public slots:
    void set_user_profile(const UserPtr &user);
    void switch_page(const QString &pageId);
    void on_bottom_nav(const QString &pageId);
    void on_theme_changed(const QString &themeId, const QString &accent);
    void notify(const QString &message, const QString &level = QStringLiteral("info"));
    /// A toast with a button that does action (and closes it).
    void notify_action(const QString &message, const QString &level, const QString &action_text,
                        std::function<void()> action);
    void position_bottom_nav(bool animate = false);
    /// Starts the program again with Administrator rights on that page (after
    /// the UAC prompt); a declined prompt leaves this window running and says so.
    void restart_elevated(const QString &page_id);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    /// Tab goes top to bottom: the top bar, the page on screen, the chrome at the foot.
    bool focusNextPrevChild(bool next) override;

private:
    friend class WindowTheming;

    void _build_ui();
    void _build_pages();
    void _connect_factory();
    void _check_drift_at_start();
    void _warn_drift(int count);
    QList<QWidget *> _chrome_parts() const;
    void _restore_geometry();
    void _check_admin();
    void _elevate();

    QMap<QString, QWidget *> m_pages;
    QThreadPool m_pool; // work on the engine that the window waits for before it goes
    std::unique_ptr<ConfigManager> m_ownedConfig;
    std::unique_ptr<ThemeManager> m_ownedTheme;
    std::unique_ptr<SystemInfo> m_system_info;
    std::unique_ptr<TweakEngine> m_engine;
    ConfigManager *m_config = nullptr;
    SessionManager *m_session = nullptr;
    ThemeManager *m_theme = nullptr;
    NotificationManager *m_notifications = nullptr;
    Sidebar *m_sidebar = nullptr;
    BottomNav *m_bottom_nav = nullptr;
    ProfileChip *m_profile_chip = nullptr;
    ModernButton *m_admin_button = nullptr;
    QStackedWidget *stack = nullptr;
    QWidget *m_top_bar = nullptr;
    ContrastWatch *m_contrast_watch = nullptr;
    PageFactory *m_factory = nullptr;
    WindowTheming *m_theming = nullptr;
    ChromeLayout *m_chrome = nullptr;
    QString m_current_page_id = QStringLiteral("dashboard");
    QPointer<QPropertyAnimation> m_page_anim;
    bool m_admin_offer_made = false;
    bool m_admin_check_due = true;
    bool m_complete = false; // built, styled and with its chrome
};
