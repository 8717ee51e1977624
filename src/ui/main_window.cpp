#include "ui/main_window.h"

#include "catalog/tweak_catalog.h"
#include "core/admin.h"
#include "core/config_manager.h"
#include "core/engine/tweak_engine.h"
#include "catalog/tweak_catalog.h"
#include "core/logger.h"
#include "core/system/system_info.h"
#include "ui/pages/dashboard_page.h"
#include "ui/pages/information_page.h"
#include "ui/pages/network_page.h"
#include "ui/pages/tweaks_page.h"
#include "ui/theme_manager.h"
#include "ui/widgets/modern_button.h"
#include "ui/widgets/notification_manager.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

Logger &logger()
{
    return get_logger(QStringLiteral("MainWindow"));
}

QWidget *placeholderPage(const QString &title)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(32, 24, 32, 24);
    auto *label = new QLabel(title, page);
    label->setObjectName(QStringLiteral("SectionTitle"));
    layout->addWidget(label);
    layout->addStretch(1);
    return page;
}

} // namespace

const QStringList &MainWindow::PAGE_IDS()
{
    static const QStringList ids = {
        QStringLiteral("dashboard"), QStringLiteral("tweaks"),  QStringLiteral("information"),
        QStringLiteral("settings"),  QStringLiteral("profile"), QStringLiteral("network"),
    };
    return ids;
}

MainWindow::MainWindow(ConfigManager *config, ThemeManager *theme, QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("TOVIK'S OPTIMIZER"));
    if (!config) {
        m_ownedConfig = std::make_unique<ConfigManager>();
        config = m_ownedConfig.get();
    }
    m_config = config;
    if (!theme) {
        m_ownedTheme = std::make_unique<ThemeManager>(m_config->get_text(QStringLiteral("theme"), QStringLiteral("dark")),
                                                      m_config->get_text(QStringLiteral("accent_color"), QStringLiteral("#3B82F6")));
        theme = m_ownedTheme.get();
    }
    m_theme = theme;

    m_system_info = std::make_unique<SystemInfo>();
    m_engine = std::make_unique<TweakEngine>();
    try {
        m_engine->register_many(get_all_tweaks());
    } catch (const std::exception &e) {
        logger().exception(QString::fromUtf8(e.what()), "Failed loading some tweaks: %s", QString::fromUtf8(e.what()));
    }

    _build_ui();
    _apply_theme();
    _restore_geometry();
    _check_admin();

    logger().info("Main window initialized. Tweaks loaded: %d", static_cast<int>(m_engine->get_all().size()));
}

MainWindow::~MainWindow()
{
    // The pages hold the engine's tweaks (and may still wait on work using
    // them): they go before the engine does.
    for (QWidget *page : std::as_const(pages))
        delete page;
    pages.clear();
}

void MainWindow::_build_ui()
{
    auto *central = new QWidget(this);
    auto *centralLayout = new QHBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);

    auto *column = new QWidget(central);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);

    auto *topBar = new QFrame(column);
    topBar->setFixedHeight(56);
    topBar->setObjectName(QStringLiteral("TopBar"));
    topBar->setStyleSheet(QStringLiteral("#TopBar { background: transparent; }"));
    auto *topLayout = new QHBoxLayout(topBar);
    topLayout->setContentsMargins(24, 8, 24, 8);
    topLayout->addStretch(1);
    admin_btn = new ModernButton(QStringLiteral("Run as Administrator"), topBar, true);
    connect(admin_btn, &QPushButton::clicked, this, [this] { _elevate(); });
    if (admin::is_admin()) {
        admin_btn->setText(QStringLiteral("Running as Administrator"));
        admin_btn->setEnabled(false);
    }
    topLayout->addWidget(admin_btn);
    columnLayout->addWidget(topBar);

    stack = new QStackedWidget(column);
    columnLayout->addWidget(stack, 1);
    centralLayout->addWidget(column, 1);
    setCentralWidget(central);

    _build_pages();
    m_notifications = new NotificationManager(this);
    stack->setCurrentWidget(pages.value(QStringLiteral("dashboard")));
    _current_page_id = QStringLiteral("dashboard");
}

void MainWindow::_build_pages()
{
    const QStringList titles = {
        QStringLiteral("Dashboard"), QStringLiteral("Tweaks"),  QStringLiteral("Information"),
        QStringLiteral("Settings"),  QStringLiteral("Profile"), QStringLiteral("Network"),
    };
    for (int i = 0; i < PAGE_IDS().size(); ++i) {
        const QString &id = PAGE_IDS().at(i);
        QWidget *page = nullptr;
        if (id == QLatin1String("dashboard")) {
            auto *dashboard = new DashboardPage(m_system_info.get(), m_engine.get());
            connect(dashboard, &DashboardPage::open_tweaks, this, [this] { _switch_page(QStringLiteral("tweaks")); });
            connect(dashboard, &DashboardPage::notify, this, &MainWindow::_notify);
            page = dashboard;
        } else if (id == QLatin1String("tweaks")) {
            auto *tweaks = new TweaksPage(m_engine.get(), m_config);
            connect(tweaks, &TweaksPage::notify, this, &MainWindow::_notify);
            page = tweaks;
        } else if (id == QLatin1String("information")) {
            page = new InformationPage(m_engine.get());
        } else if (id == QLatin1String("network")) {
            auto *network = new NetworkPage;
            connect(network, &NetworkPage::notify, this, &MainWindow::_notify);
            page = network;
        } else {
            page = placeholderPage(titles.at(i));
        }
        pages.insert(id, page);
        stack->addWidget(page);
    }
}

void MainWindow::_apply_theme()
{
    setStyleSheet(m_theme->build_stylesheet());
}

void MainWindow::_restore_geometry()
{
    int width = m_config->get_int(QStringLiteral("window_width"), 1280);
    int height = m_config->get_int(QStringLiteral("window_height"), 800);
    if (width == 0)
        width = 1280;
    if (height == 0)
        height = 800;
    resize(std::clamp(width, 900, 2560), std::clamp(height, 600, 1600));
}

void MainWindow::_check_admin()
{
    if (!m_config->get_bool(QStringLiteral("check_admin_on_start"), true) || admin::is_admin())
        return;
    _notify(QStringLiteral("Running as standard user — some tweaks need Administrator."),
            QStringLiteral("warning"));
}

void MainWindow::_elevate()
{
    if (admin::is_admin())
        return;
    admin::request_admin(std::nullopt, true);
}

void MainWindow::_switch_page(const QString &pageId)
{
    QWidget *target = pages.value(pageId);
    if (!target)
        return;
    stack->setCurrentWidget(target);
    if (auto *dashboard = qobject_cast<DashboardPage *>(target))
        dashboard->refresh();
    _current_page_id = pageId;
}

void MainWindow::_notify(const QString &message, const QString &level)
{
    try {
        m_notifications->show(message, level, level == QLatin1String("success") ? 4000 : 3200);
    } catch (...) {
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_config->get_bool(QStringLiteral("remember_window_size"), true)) {
        const QPoint pos = frameGeometry().topLeft();
        m_config->update({
            {QStringLiteral("window_width"), width()},
            {QStringLiteral("window_height"), height()},
            {QStringLiteral("window_x"), pos.x()},
            {QStringLiteral("window_y"), pos.y()},
        });
    }
    QMainWindow::closeEvent(event);
}
