#pragma once

#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QStringList>

#include <memory>

class ConfigManager;
class ModernButton;
class NotificationManager;
class SystemInfo;
class ThemeManager;
class TweakEngine;
class QPropertyAnimation;
class QStackedWidget;

/// The application's one working window: owns the engine and system
/// information, holds the six pages in a stack and shows toasts for them.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    /// The page ids, in stack order.
    static const QStringList &PAGE_IDS();

    explicit MainWindow(ConfigManager *config = nullptr, ThemeManager *theme = nullptr, QWidget *parent = nullptr);
    ~MainWindow() override;

    ConfigManager *config() const { return m_config; }
    ThemeManager *theme() const { return m_theme; }
    NotificationManager *notifications() const { return m_notifications; }
    TweakEngine *engine() const { return m_engine.get(); }
    SystemInfo *system_info() const { return m_system_info.get(); }
    QWidget *page(const QString &pageId) const { return pages.value(pageId); }
    QString current_page_id() const { return _current_page_id; }

    QMap<QString, QWidget *> pages;

public slots:
    void _switch_page(const QString &pageId);
    void _notify(const QString &message, const QString &level = QStringLiteral("info"));

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void _build_ui();
    void _build_pages();
    void _apply_theme();
    void _restore_geometry();
    void _check_admin();
    void _elevate();

    std::unique_ptr<ConfigManager> m_ownedConfig;
    std::unique_ptr<ThemeManager> m_ownedTheme;
    std::unique_ptr<TweakEngine> m_engine;
    std::unique_ptr<SystemInfo> m_system_info;
    ConfigManager *m_config = nullptr;
    ThemeManager *m_theme = nullptr;
    NotificationManager *m_notifications = nullptr;
    ModernButton *admin_btn = nullptr;
    QStackedWidget *stack = nullptr;
    QString _current_page_id = QStringLiteral("dashboard");
};
