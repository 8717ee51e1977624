#include "ui/main_window.h"

#include "auth/discord_user.h"
#include "auth/session_manager.h"
#include "catalog/engine_factory.h"
#include "core/admin.h"
#include "core/config_manager.h"
#include "core/engine/tweak_engine.h"
#include "core/i18n.h"
#include "core/ignore_failure.h"
#include "core/keep/keep_news.h"
#include "core/logger.h"
#include "core/program_restart.h"
#include "core/setting_keys.h"
#include "core/system/system_info.h"
#include "ui/page_factory.h"
#include "ui/pages/dashboard_page.h"
#include "ui/pages/history_page.h"
#include "ui/pages/profile_page.h"
#include "ui/pages/tweaks_page.h"
#include "ui/background_task.h"
#include "ui/chrome_room.h"
#include "ui/keyboard_activation.h"
#include "ui/reading_order.h"
#include "ui/resume_arguments.h"
#include "ui/smooth_scroller.h"
#include "ui/contrast_watch.h"
#include "ui/theme_manager.h"
#include "ui/wheel_guard.h"
#include "ui/window_fit.h"
#include "ui/window_theming.h"
#include "ui/widgets/admin_dialog.h"
#include "ui/widgets/bottom_nav.h"
#include "ui/widgets/modern_button.h"
#include "ui/widgets/notification_manager.h"
#include "ui/widgets/profile_chip.h"
#include "ui/widgets/sidebar.h"

#include <QApplication>
#include <QChildEvent>
#include <QCloseEvent>
#include <QShowEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

Logger &logger()
{
    return get_logger(QStringLiteral("MainWindow"));
}

const QString DefaultAccent = QStringLiteral("#3B82F6");

} // namespace

const QStringList &MainWindow::PAGE_IDS()
{
    return PageFactory::page_ids();
}

MainWindow::MainWindow(ConfigManager *config, SessionManager *session, ThemeManager *theme, QWidget *parent)
    : QMainWindow(parent), m_session(session)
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
                                                      m_config->get_text(QStringLiteral("accent_color"), DefaultAccent));
        theme = m_ownedTheme.get();
    }
    m_theme = theme;

    m_system_info = std::make_unique<SystemInfo>();
    m_engine = EngineFactory::make();
    if (ConfigManager *settings = m_config)
        m_engine->set_retention([settings] { return Retention::from(*settings); });

    m_theming = new WindowTheming(this, m_theme, m_config);
    connect(m_theming, &WindowTheming::accent_applied, this, [this](const QString &accent) {
        ignore_failure("the accent is only a colour of the chrome", [&] {
            m_sidebar->set_accent(accent);
        });
        ignore_failure("a repaint comes with the next event anyway", [&] {
            m_bottom_nav->update();
        });
    });
    m_chrome = new ChromeLayout(this, m_config);
    m_factory = new PageFactory({m_engine.get(), m_config, m_session, m_system_info.get(), m_theme}, this);
    _connect_factory();
    _build_ui();
    m_theming->apply();
    _restore_geometry();
    m_complete = true;

    const UserPtr user = m_session ? m_session->user() : UserPtr();
    if (user)
        set_user_profile(user);
    logger().info("Main window initialized. Tweaks loaded: %d", static_cast<int>(m_engine->get_all().size()));
    if (user) {
        // Once more when the window has settled: the chip then fits its final text.
        QTimer::singleShot(150, this, [this] {
            if (m_session && m_session->user())
                set_user_profile(m_session->user());
        });
    }
}

MainWindow::~MainWindow()
{
    // The pages hold the engine's tweaks (and may still wait on work using
    // them): they go before the engine does, and so does the window's own work.
    m_pool.waitForDone();
    for (QWidget *page : std::as_const(m_pages))
        delete page;
    m_pages.clear();
}

bool MainWindow::focusNextPrevChild(bool next)
{
    if (reading_order::move_focus({m_profile_chip, m_top_bar, stack->currentWidget(), m_bottom_nav}, next))
        return true;
    return QMainWindow::focusNextPrevChild(next);
}

void MainWindow::_build_ui()
{
    auto *central = new QWidget(this);
    auto *centralLayout = new QHBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);

    // Kept for the state it tracks; the bottom bar is the visible navigation.
    m_sidebar = new Sidebar(central);
    connect(m_sidebar, &Sidebar::page_changed, this, &MainWindow::switch_page);
    m_sidebar->hide();
    m_sidebar->setFixedWidth(0);
    centralLayout->addWidget(m_sidebar);

    auto *column = new QWidget(central);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);

    auto *topBar = new QFrame(column);
    m_top_bar = topBar;
    topBar->setFixedHeight(56);
    topBar->setObjectName(QStringLiteral("TopBar"));
    topBar->setStyleSheet(QStringLiteral("#TopBar { background: transparent; }"));
    auto *topLayout = new QHBoxLayout(topBar);
    topLayout->setContentsMargins(24, 8, 24, 8);
    topLayout->addStretch(1);
    KeyboardActivation::install();
    m_admin_button = new ModernButton(i18n::t(QStringLiteral("run_as_admin")), topBar, true);
    connect(m_admin_button, &QPushButton::clicked, this, [this] { _elevate(); });
    if (admin::is_admin()) {
        m_admin_button->setText(i18n::t(QStringLiteral("running_as_admin")));
        m_admin_button->setEnabled(false);
    }
    topLayout->addWidget(m_admin_button);
    columnLayout->addWidget(topBar);

    stack = new QStackedWidget(column);
    m_contrast_watch = new ContrastWatch(stack, m_theme, stack); // labels that change colour later stay readable
    connect(stack, &QStackedWidget::currentChanged, this, [this](int index) {
        if (m_complete)
            m_theming->style_page(stack->widget(index));
    });
    columnLayout->addWidget(stack, 1);
    centralLayout->addWidget(column, 1);
    setCentralWidget(central);

    _build_pages();
    m_notifications = new NotificationManager(this);
    stack->setCurrentWidget(page(QStringLiteral("dashboard")));

    m_bottom_nav = new BottomNav(this);
    m_profile_chip = new ProfileChip(this);
    m_profile_chip->show();
    connect(m_bottom_nav, &BottomNav::page_changed, this, &MainWindow::on_bottom_nav);
    m_bottom_nav->show();

    m_current_page_id = QStringLiteral("dashboard");
    QTimer::singleShot(0, this, [this] { position_bottom_nav(false); });

    m_sidebar->set_admin_status(admin::is_admin());
    ignore_failure("the accent is only a colour of the chrome", [&] {
        m_sidebar->set_accent(m_theme->get(QStringLiteral("accent"), DefaultAccent));
    });
}

void MainWindow::_build_pages()
{
    // The page on screen first, and the tweaks page, whose card states the
    // counts and the dashboard wait for. The others follow on first use.
    page(QStringLiteral("dashboard"));
    page(QStringLiteral("tweaks"));
    if (!m_engine->journal().is_open()) // the program runs on; nothing is applied until it can be written
        QTimer::singleShot(0, this, [this] { notify(m_engine->journal().error_text(), QStringLiteral("error")); });
    _check_drift_at_start();
}

QWidget *MainWindow::page(const QString &pageId)
{
    if (QWidget *built = m_pages.value(pageId))
        return built;
    if (!PAGE_IDS().contains(pageId))
        return nullptr;
    QWidget *made = m_factory->make(pageId);
    m_pages.insert(pageId, made);
    stack->addWidget(made);
    install_smooth_scrolling(made, m_config);
    WheelGuard::install(made);
    if (m_complete) {
        // The window's chrome and colours are in place already: this page joins them.
        if (pageId != QLatin1String("tweaks"))
            reserve_chrome_room(made, chrome_room());
        m_theming->style_page(made);
    }
    return made;
}

void MainWindow::_connect_factory()
{
    connect(m_factory, &PageFactory::notify, this, &MainWindow::notify);
    connect(m_factory, &PageFactory::notify_action, this, &MainWindow::notify_action);
    connect(m_factory, &PageFactory::page_wanted, this, &MainWindow::switch_page);
    connect(m_factory, &PageFactory::theme_changed, this, &MainWindow::on_theme_changed);
    connect(m_factory, &PageFactory::look_changed, this, [this] { m_theming->apply_look(); });
    // Nobody is signed in from now on: the chrome, the profile and the journal's "who" say so.
    connect(m_factory, &PageFactory::signed_out, this, [this] {
        if (m_session)
            m_session->set_user({});
        m_engine->set_user(QString());
        m_profile_chip->set_user(QString());
        m_sidebar->set_user(QString());
        if (auto *profile = qobject_cast<ProfilePage *>(built_page(QStringLiteral("profile"))))
            profile->refresh();
        position_bottom_nav(false);
    });
    connect(m_factory, &PageFactory::drift_checked, this, &MainWindow::_warn_drift);
    connect(m_factory, &PageFactory::restart_elevated, this, &MainWindow::restart_elevated);
    // The new language shows after a restart: the toast offers it.
    connect(m_factory, &PageFactory::language_chosen, this, [this] {
        notify_action(i18n::t(QStringLiteral("language_restart")), QStringLiteral("info"),
                       i18n::t(QStringLiteral("restart_now")),
                       [] { program_restart::restart(resume_arguments::for_restart(QStringLiteral("settings"))); });
    });
    connect(m_factory, &PageFactory::restart_wanted, this, [](const QString &page_id) {
        program_restart::restart(resume_arguments::for_restart(page_id));
    });
    connect(m_factory, &PageFactory::machine_changed, this, [this] {
        if (auto *tweaks = qobject_cast<TweaksPage *>(built_page(QStringLiteral("tweaks"))))
            tweaks->refresh_cards();
    });
    // A batch's summary goes to the profile page's history (built if it was not yet).
    connect(m_factory, &PageFactory::batch_summary, this, [this](const QString &line) {
        if (auto *profile = qobject_cast<ProfilePage *>(page(QStringLiteral("profile"))))
            profile->add_history(line);
    });
}

void MainWindow::_check_drift_at_start()
{
    // Off the interface thread; the History page, once opened, checks again itself.
    if (!m_engine->journal().is_open())
        return;
    TweakEngine *engine = m_engine.get();
    // The newest restore point is read once, now, so that a change later need not wait for Windows.
    if (m_config && m_config->get_bool(setting_keys::AutoRestorePoint, true))
        ui::run_in_background<int>(&m_pool, this, [engine] { return int(engine->learn_restore_points()); }, [](int) {});
    // What the keep-applied task put back since the last start, told once.
    const qint64 seen = m_config ? m_config->get_int(QStringLiteral("keep_seen_run"), 0) : 0;
    ui::run_in_background<KeepNews>(
        &m_pool, this, [engine, seen] { return KeepNews::since(engine->journal(), seen); },
        [this](KeepNews news) {
            if (news.newest == 0)
                return;
            if (m_config)
                m_config->set(QStringLiteral("keep_seen_run"), news.newest);
            if (news.values > 0)
                notify_action(
                    i18n::t(QStringLiteral("keep_toast")).replace(QStringLiteral("{count}"), QString::number(news.values)),
                    QStringLiteral("success"), i18n::t(QStringLiteral("hist_title")),
                    [this] { on_bottom_nav(QStringLiteral("history")); });
        });
    ui::run_in_background<int>(
        &m_pool, this, [engine] { return int(engine->check_drift().size()); },
        [this](int count) {
            if (!built_page(QStringLiteral("history"))) // else the page has told its own check
                _warn_drift(count);
        });
}

void MainWindow::_warn_drift(int count)
{
    if (count > 0)
        notify_action(i18n::t(QStringLiteral("pages_drift")).replace(QStringLiteral("{count}"), QString::number(count)),
                      QStringLiteral("warning"), i18n::t(QStringLiteral("hist_title")),
                      [this] { on_bottom_nav(QStringLiteral("history")); });
}

QList<QWidget *> MainWindow::_chrome_parts() const
{
    // The toasts' banners come and go, but their looks are their own.
    return {m_top_bar, m_sidebar, m_bottom_nav, m_profile_chip, m_notifications->container()};
}

void MainWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_theming->background());
}

bool MainWindow::event(QEvent *event)
{
    // A dialog of the window's own takes the sheet the window's parts carry.
    if (event->type() == QEvent::ChildPolished) {
        auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child());
        if (child && child->isWindow())
            m_theming->style_dialog(child);
    }
    return QMainWindow::event(event);
}

void MainWindow::_restore_geometry()
{
    resize(window_fit::restored_size(*m_config, window_fit::primary_available()));
}

void MainWindow::set_admin_offer_made(bool made)
{
    m_admin_offer_made = made;
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_admin_check_due) {
        m_admin_check_due = false;
        // Once the window is on screen, so that the offer is centred on it.
        QTimer::singleShot(0, this, [this] { _check_admin(); });
    }
}

void MainWindow::_check_admin()
{
    if (m_admin_offer_made || !m_config->get_bool(QStringLiteral("check_admin_on_start"), true) || admin::is_admin())
        return;
    m_admin_offer_made = true; // one offer per start
    try {
        show_admin_dialog(this, resume_arguments::for_restart(m_current_page_id), m_theme->colors());
    } catch (...) {
        notify(i18n::t(QStringLiteral("running_as_user")),
                QStringLiteral("warning"));
    }
}

void MainWindow::_elevate()
{
    if (admin::is_admin())
        return;
    const QStringList restart = resume_arguments::for_restart(m_current_page_id);
    try {
        show_admin_dialog(this, restart, m_theme->colors());
    } catch (...) {
        admin::request_admin(restart, true);
    }
}

void MainWindow::restart_elevated(const QString &page_id)
{
    if (admin::is_admin())
        return;
    if (!admin::request_admin(resume_arguments::for_restart(page_id), true))
        notify(i18n::t(QStringLiteral("pages_elevation_declined")), QStringLiteral("warning"));
}

std::optional<QString> MainWindow::user_picture(const UserRecord &user)
{
    std::optional<QString> url;
    ignore_failure("a record whose address cannot be made falls back to the rules below",
                   [&] { url = user.avatar_url(); });
    if (url && !url->isEmpty())
        return url;
    // The Discord rule without its discriminator fallback.
    if (user.avatar && !user.avatar->isEmpty()) {
        const QString ext = user.avatar->startsWith(QLatin1String("a_")) ? QStringLiteral("gif") : QStringLiteral("png");
        return DiscordUser::CDN_BASE + QStringLiteral("/avatars/%1/%2.%3?size=256").arg(user.id, *user.avatar, ext);
    }
    if (!user.id.isEmpty()) {
        bool ok = false;
        const qulonglong id = user.id.toULongLong(&ok, 10);
        if (ok)
            return DiscordUser::CDN_BASE + QStringLiteral("/embed/avatars/%1.png").arg((id >> 22) % 6);
    }
    return std::nullopt;
}

void MainWindow::set_user_profile(const UserPtr &user)
{
    if (!user)
        return;
    try {
        QString name = user->display_name();
        if (name.isEmpty())
            name = user->username;
        const QString username = user->username;
        const QString address = user_picture(*user).value_or(QString());
        m_sidebar->set_user(name, username, address);
        m_profile_chip->set_user(name, username, address);
        m_engine->set_user(name);
        ignore_failure("the profile page refreshes itself when it is shown", [&] {
            if (auto *profile = qobject_cast<ProfilePage *>(built_page(QStringLiteral("profile"))))
                profile->refresh();
        });
        position_bottom_nav(false);
        logger().info("Profile set: %s (@%s)", name, username);
    } catch (const std::exception &e) {
        logger().warning("Could not set profile: %s", QString::fromUtf8(e.what()));
    }
}

void MainWindow::switch_page(const QString &pageId)
{
    QWidget *target = page(pageId);
    if (!target)
        return;
    ignore_failure("the bar only marks the page; the switch goes on", [&] {
        m_bottom_nav->set_active(pageId);
    });
    for (QWidget *built : std::as_const(m_pages))
        built->setGraphicsEffect(nullptr);
    stack->setGraphicsEffect(nullptr);
    m_theming->style_page(target); // it may have been out of sight at the last theme switch

    const bool animate = m_config->get_bool(QStringLiteral("animations_enabled"), true)
                         && m_config->get_bool(QStringLiteral("page_animations"), true);
    if (animate) {
        try {
            auto *effect = new QGraphicsOpacityEffect(target);
            effect->setOpacity(0.0);
            target->setGraphicsEffect(effect);
            stack->setCurrentWidget(target);
            auto *anim = new QPropertyAnimation(effect, "opacity", this);
            anim->setDuration(std::max(180, int(std::floor(320 * m_theming->intensity()))));
            anim->setStartValue(0.0);
            anim->setEndValue(1.0);
            anim->setEasingCurve(QEasingCurve::OutCubic);
            QPointer<QWidget> page(target);
            QPointer<QGraphicsOpacityEffect> ended(effect);
            connect(anim, &QPropertyAnimation::finished, this, [page, ended] {
                if (page && ended && page->graphicsEffect() == ended)
                    page->setGraphicsEffect(nullptr);
            });
            m_page_anim = anim;
            anim->start(QAbstractAnimation::DeleteWhenStopped);
        } catch (...) {
            stack->setCurrentWidget(target);
        }
    } else {
        stack->setCurrentWidget(target);
    }

    ignore_failure("the profile page refreshes itself when it is shown", [&] {
        if (pageId == QLatin1String("dashboard")) {
            if (auto *dashboard = qobject_cast<DashboardPage *>(target))
                dashboard->refresh();
        } else if (pageId == QLatin1String("profile")) {
            if (auto *profile = qobject_cast<ProfilePage *>(target))
                profile->refresh();
        } else if (pageId == QLatin1String("history")) {
            if (auto *history = qobject_cast<HistoryPage *>(target))
                history->refresh();
        }
    });
    m_current_page_id = pageId;

    m_chrome->set_lifted(pageId == QLatin1String("tweaks"));
}

void MainWindow::on_bottom_nav(const QString &pageId)
{
    ignore_failure("the side bar only marks the page; the switch goes on", [&] {
        m_sidebar->set_active(pageId);
    });
    switch_page(pageId);
}

void MainWindow::position_bottom_nav(bool animate)
{
    m_chrome->place(animate);
}

int MainWindow::chrome_room() const
{
    return m_chrome->room();
}

bool MainWindow::chrome_lifted() const
{
    return m_chrome->lifted();
}

const QList<QPointer<QPropertyAnimation>> &MainWindow::position_animations() const
{
    return m_chrome->animations();
}

const QString &MainWindow::theme_sheet() const
{
    return m_theming->sheet();
}

QWidget *MainWindow::theme_overlay() const
{
    return m_theming->overlay();
}

QPropertyAnimation *MainWindow::theme_fade_in() const
{
    return m_theming->fade_in();
}

QPropertyAnimation *MainWindow::theme_fade_out() const
{
    return m_theming->fade_out();
}

void MainWindow::on_theme_changed(const QString &themeId, const QString &accent)
{
    m_theming->change_theme(themeId, accent);
}

int MainWindow::toast_duration(const QString &level) const
{
    const int seconds = std::clamp(m_config->get_int(QStringLiteral("notification_duration_sec"), 4), 2, 15);
    return level == QLatin1String("success") ? seconds * 1000 : seconds * 800;
}

void MainWindow::notify(const QString &message, const QString &level)
{
    ignore_failure("a toast that cannot show must not break the action it reports", [&] {
        m_chrome->place_toasts();
        m_notifications->show(message, level, toast_duration(level));
    });
}

void MainWindow::notify_action(const QString &message, const QString &level, const QString &action_text,
                                std::function<void()> action)
{
    ignore_failure("a toast that cannot show must not break the action it reports", [&] {
        m_chrome->place_toasts();
        m_notifications->show(message, level, toast_duration(level), action_text, std::move(action));
    });
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    position_bottom_nav(false);
    m_theming->fit_overlay();
    if (m_notifications)
        m_notifications->reposition();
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
