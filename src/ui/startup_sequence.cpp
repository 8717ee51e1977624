#include "ui/startup_sequence.h"

#include "auth/session_manager.h"
#include "core/config_manager.h"
#include "core/greeting.h"
#include "core/i18n.h"
#include "core/ignore_failure.h"
#include "core/json_file.h"
#include "core/instance_lock.h"
#include "core/logger.h"
#include "core/program_paths.h"
#include "core/program_version.h"
#include "core/restore/restore_point_manager.h"
#include "core/system/machine_state.h"
#include "ui/background_task.h"
#include "ui/instance_channel.h"
#include "ui/main_window.h"
#include "ui/pages/login_page.h"
#include "ui/pages/tweaks_page.h"
#include "ui/pages/welcome_page.h"
#include "ui/keyboard_activation.h"
#include "ui/resume_arguments.h"
#include "ui/startup_report.h"
#include "ui/theme_manager.h"
#include "ui/ui_probe.h"
#include "ui/window_fit.h"
#include "ui/widgets/tweak_card.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>
#include <exception>
#include <optional>

namespace {

Logger &logger()
{
    return get_logger(QStringLiteral("Main"));
}

void printLine(const QString &line)
{
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

QLabel *centredLabel(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText); // the greeting carries the user's name
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Another start holds this program root. It is asked to show its window; this
// start then has nothing to do and answers the exit code. A holder that is
// closing (the restart as Administrator) lets go of the lock instead: then
// nothing is answered and this start goes on.
std::optional<int> hand_over_to_holder(InstanceLock &lock, const QString &channel)
{
    const qint64 holder = lock.holder_pid();
    lock.let_holder_come_forward();
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (lock.try_lock(0))
            return std::nullopt;
        if (InstanceChannel::ask_to_show(channel, 1000)) {
            logger().info("TOVIK'S OPTIMIZER already runs on this folder (process %d); brought its window to the front",
                          holder);
            return 0;
        }
        QThread::msleep(100);
    }
    // A holder without a window: the command-line tool at work.
    logger().warning("Another process (%d) holds %s and did not answer; not starting a second time", holder,
                     QDir::toNativeSeparators(lock.lock_path));
    QMessageBox box(QMessageBox::Information, QStringLiteral("TOVIK'S OPTIMIZER"),
                    QStringLiteral("TOVIK'S OPTIMIZER is already at work on this folder (process %1). "
                                   "Try again when it has finished.")
                        .arg(holder));
    box.setTextFormat(Qt::PlainText);
    QTimer::singleShot(15000, &box, &QMessageBox::accept);
    box.exec();
    return 0;
}

// The window cannot start: it says which folder and what to do, in the
// language the settings choose when they can be read.
void show_data_folder_problem(const ProgramPaths::Problem &problem)
{
    try {
        const QString settings = QDir(ProgramPaths::user_data()).filePath(QStringLiteral("config/settings.json"));
        if (QFileInfo::exists(settings)) {
            const nlohmann::ordered_json file = json_file::read(settings);
            if (file.is_object() && file.contains("language") && file["language"].is_string())
                i18n::set_language(QString::fromStdString(file["language"].get<std::string>()));
        }
    } catch (const std::exception &) {
    }
    using Kind = ProgramPaths::Problem::Kind;
    const QString key = problem.kind == Kind::Portable ? QStringLiteral("data_folder_portable")
                        : problem.kind == Kind::User   ? QStringLiteral("data_folder_user")
                                                       : QStringLiteral("data_folder_machine");
    const QString text = i18n::t(key, {{QStringLiteral("folder"), problem.folder},
                                       {QStringLiteral("marker"), ProgramPaths::portable_marker()}});
    QMessageBox box(QMessageBox::Critical, QStringLiteral("TOVIK'S OPTIMIZER"), text);
    box.setTextFormat(Qt::PlainText);
    box.setDetailedText(problem.reason);
    box.exec();
}

} // namespace

QStringList StartupSequence::load_fonts(const QString &fontsDir)
{
    QStringList families;
    QDir dir(fontsDir);
    if (!dir.exists())
        return families;
    QStringList files;
    for (const QFileInfo &info : dir.entryInfoList({QStringLiteral("*.ttf")}, QDir::Files))
        files << info.absoluteFilePath();
    for (const QFileInfo &info : dir.entryInfoList({QStringLiteral("*.otf")}, QDir::Files))
        files << info.absoluteFilePath();
    files.sort();
    for (const QString &path : std::as_const(files)) {
        try {
            const int id = QFontDatabase::addApplicationFont(path);
            if (id >= 0) {
                const QStringList names = QFontDatabase::applicationFontFamilies(id);
                families << names;
                printLine(QStringLiteral("[Fonts] Loaded %1 -> [%2]")
                              .arg(QFileInfo(path).fileName(), names.join(QStringLiteral(", "))));
            } else {
                printLine(QStringLiteral("[Fonts] Failed to load ") + path);
            }
        } catch (const std::exception &e) {
            printLine(QStringLiteral("[Fonts] Error loading %1: %2").arg(path, QString::fromUtf8(e.what())));
        }
    }
    return families;
}

QString StartupSequence::find_window_icon(const QString &assetsDir)
{
    for (const char *name : {"icon.ico", "logo.ico", "logo.png", "icon.png"}) {
        const QFileInfo info(QDir(assetsDir).filePath(QString::fromLatin1(name)));
        if (info.isFile() && info.size() > 64)
            return info.absoluteFilePath();
    }
    return {};
}

StartupSequence::StartupSequence(ConfigManager *config, SessionManager *session, ThemeManager *theme, QObject *parent)
    : QObject(parent), m_config(config), m_session(session), m_theme(theme)
{
}

StartupSequence::~StartupSequence()
{
    delete m_main;
    delete m_shell;
}

QWidget *StartupSequence::buildLoadingPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("WelcomeWindow"));
    auto *layout = new QVBoxLayout(page);
    layout->setAlignment(Qt::AlignCenter);
    layout->addWidget(centredLabel(QStringLiteral("TOVIK'S OPTIMIZER"), QStringLiteral("SectionTitle"), page));
    layout->addSpacing(12);
    QLabel *message = centredLabel(i18n::t(QStringLiteral("loading_message")), QStringLiteral("SectionSubtitle"), page);
    message->setWordWrap(true);
    layout->addWidget(message);
    return page;
}

QWidget *StartupSequence::buildWaitPage(const QString &displayName)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("WelcomeWindow"));
    auto *layout = new QVBoxLayout(page);
    layout->setAlignment(Qt::AlignCenter);
    layout->setContentsMargins(48, 48, 48, 48);
    layout->addWidget(centredLabel(QStringLiteral("TOVIK'S OPTIMIZER"), QStringLiteral("SectionTitle"), page));
    layout->addSpacing(8);
    QLabel *greetingLabel = centredLabel(greeting::line(displayName, returning()), QStringLiteral("SectionSubtitle"), page);
    greetingLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(greetingLabel);
    if (!m_config->get_bool(QStringLiteral("show_loading_message"), true))
        return page; // the user asked for the greeting alone
    layout->addSpacing(16);
    QLabel *message = centredLabel(i18n::t(QStringLiteral("wait_message")), QStringLiteral("SectionSubtitle"), page);
    message->setWordWrap(true);
    message->setStyleSheet(QStringLiteral("color: #A1A1AA; font-size: 14px;"));
    layout->addWidget(message);
    return page;
}

UserPtr StartupSequence::sessionUser() const
{
    return m_session ? m_session->user() : UserPtr();
}

QString StartupSequence::sessionDisplayName() const
{
    const UserPtr user = sessionUser();
    return user ? user->display_name() : QString();
}

bool StartupSequence::returning() const
{
    return m_returning;
}

void StartupSequence::showInShell(QWidget *page)
{
    m_shell->addWidget(page);
    m_shell->setCurrentWidget(page);
    if (m_shell->isHidden())
        m_shell->show();
}

void StartupSequence::replaceShellPages(QWidget *page)
{
    while (m_shell->count() > 0) {
        QWidget *old = m_shell->widget(0);
        m_shell->removeWidget(old);
        old->deleteLater();
    }
    showInShell(page);
}

void StartupSequence::start()
{
    // Read once: the welcome of this start marks the tutorial done, yet the
    // user is not "back" until the next start.
    m_returning = m_config->get_bool(QStringLiteral("tutorial_done"), false);
    m_shell = new QStackedWidget;
    m_shell->setObjectName(QStringLiteral("MainWindow"));
    m_shell->setWindowTitle(QStringLiteral("TOVIK'S OPTIMIZER"));
    m_shell->setMinimumSize(window_fit::MinimumSize);
    // The size the main window will have, so that nothing jumps when it takes over.
    const QRect available = window_fit::primary_available();
    m_shell->resize(window_fit::restored_size(*m_config, available));
    if (!available.isEmpty())
        m_shell->move(window_fit::centred(m_shell->size(), available).topLeft());

    if (!m_resume_page.isEmpty()) {
        // An elevated restart: login and welcome were seen before it.
        logger().info("Resuming on page %s after the restart", m_resume_page);
        m_admin_offered = true;
        // Its welcome was on screen; should the setting not be saved, the
        // welcome shows once more at the next start, which is harmless.
        ignore_failure("the welcome-seen mark", [this] { m_config->set(QStringLiteral("tutorial_done"), true); });
        showInShell(buildLoadingPage());
        QCoreApplication::processEvents();
        QTimer::singleShot(80, this, [this] { show_main(sessionDisplayName()); });
        return;
    }

    const bool showLogin = m_config->get_bool(QStringLiteral("show_login"), true);
    const UserPtr user = sessionUser();
    if (showLogin && !user) {
        // Route A: sign in first.
        auto *login = new LoginPage(*m_config, *m_session);
        connect(login, &LoginPage::login_success, this, [this](const UserPtr &signedIn) { after_login(signedIn); });
        connect(login, &LoginPage::skip_login, this, [this] { after_login(); });
        showInShell(login);
        login->start_intro();
        StartupReport::login_shown(login);
        return;
    }

    if (!(user && showLogin) && m_config->get_bool(QStringLiteral("show_welcome"), true)
        && !m_config->get_bool(QStringLiteral("tutorial_done"), false)) {
        // Route C: the welcome page first.
        WelcomePage *welcome = buildWelcomePage(sessionDisplayName());
        showInShell(welcome);
        welcome->start();
        return;
    }

    showInShell(buildLoadingPage());
    QCoreApplication::processEvents();
    if (user && showLogin) {
        // Route B: a restored session skips the login page.
        const QString name = user->display_name();
        logger().info("Restoring session for %s — skipping login", name.isEmpty() ? QStringLiteral("user") : name);
        QTimer::singleShot(80, this, [this, user] { after_login(user); });
        return;
    }
    const QString name = sessionDisplayName();
    // Route D: straight on.
    QTimer::singleShot(100, this, [this, name] { show_main(name); });
}

WelcomePage *StartupSequence::buildWelcomePage(const QString &name)
{
    auto *welcome = new WelcomePage(name, nullptr, returning());
    if (m_theme)
        welcome->follow_theme(m_theme->colors());
    connect(welcome, &WelcomePage::finished, this, &StartupSequence::on_welcome_finished);
    connect(welcome, &WelcomePage::admin_offered, this, [this] { m_admin_offered = true; });
    QPointer<WelcomePage> page(welcome);
    connect(welcome, &WelcomePage::create_restore, this, [page] {
        if (!page)
            return;
        // The main window does not exist yet: the page itself says how it went.
        page->set_restore_busy(true);
        page->show_message(i18n::t(QStringLiteral("pages_creating_restore")), true);
        ui::run_in_background<std::pair<bool, QString>>(
            ui::machine_work_pool(), page,
            [] { return RestorePointManager().create_restore_point(); },
            [page](std::pair<bool, QString> outcome) {
                page->set_restore_busy(false);
                page->show_message(outcome.second, outcome.first);
            });
    });
    return welcome;
}

void StartupSequence::after_login(const UserPtr &user)
{
    const QString name = user ? user->display_name() : sessionDisplayName();
    if (m_config->get_bool(QStringLiteral("show_welcome"), true)) {
        WelcomePage *welcome = buildWelcomePage(name);
        replaceShellPages(welcome);
        welcome->start();
        return;
    }
    show_main(name);
}

void StartupSequence::on_welcome_finished(bool open_tweaks)
{
    // "Open tweaks" opens the tweaks page (a restart's own page comes first).
    if (open_tweaks && m_resume_page.isEmpty())
        m_resume_page = QStringLiteral("tweaks");
    // Unsaved, the welcome shows once more at the next start: harmless.
    ignore_failure("the welcome-seen mark", [this] { m_config->set(QStringLiteral("tutorial_done"), true); });
    QTimer::singleShot(30, this, [this] { show_main(sessionDisplayName()); });
}

void StartupSequence::bring_to_front()
{
    QWidget *window = m_main && (m_main->isVisible() || !m_shell) ? static_cast<QWidget *>(m_main) : m_shell;
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
    logger().info("A second start asked for the window; brought it to the front");
}

void StartupSequence::show_main(const QString &displayName)
{
    if (m_opening)
        return;
    m_opening = true;
    while (m_shell->count() > 0)
        m_shell->removeWidget(m_shell->widget(0)); // kept as hidden children of the shell
    showInShell(buildWaitPage(displayName));
    QCoreApplication::processEvents();
    // The window is built while the greeting shows, and opens when its time is up.
    QTimer::singleShot(0, this, [this] { _prepare(); });
    QTimer::singleShot(350, this, [this] { _open(); });
}

void StartupSequence::_prepare()
{
    if (m_main)
        return;
    try {
        m_main = new MainWindow(m_config, m_session, m_theme);
    } catch (...) {
        m_main = nullptr; // built again when it is due to open, which reports the failure
    }
}

void StartupSequence::_open()
{
    try {
        if (!m_main)
            m_main = new MainWindow(m_config, m_session, m_theme);
        m_main->set_admin_offer_made(m_admin_offered);
        if (const UserPtr user = sessionUser())
            m_main->set_user_profile(user);
        if (MainWindow::PAGE_IDS().contains(m_resume_page))
            m_main->on_bottom_nav(m_resume_page);
        // Where the shell was, at the size it already had: the window does not jump.
        if (m_shell->isVisible())
            m_main->setGeometry(m_shell->geometry());
        // The shell's work is done: its window, its pictures and its pages go
        // before the main window paints, rather than lingering hidden.
        m_shell->hide();
        delete m_shell;
        m_shell = nullptr;
        if (m_config->get_bool(QStringLiteral("start_minimized"), false))
            m_main->showMinimized();
        else
            m_main->show();
        m_main->raise();
        m_main->activateWindow();
        show_machine_problems();
        StartupReport::when_ready(this, m_main);
    } catch (const std::exception &e) {
        logger().exception(QString::fromUtf8(e.what()), "Failed to open main window");
        m_opening = false;
        QMessageBox::critical(m_shell, QStringLiteral("Startup Error"),
                              QStringLiteral("Could not open the main window:\n\n") + QString::fromUtf8(e.what()));
    } catch (...) {
        logger().exception(QStringLiteral("unknown failure"), "Failed to open main window");
        m_opening = false;
        QMessageBox::critical(m_shell, QStringLiteral("Startup Error"),
                              QStringLiteral("Could not open the main window:\n\nunknown failure"));
    }
}

void StartupSequence::show_machine_problems()
{
    const QStringList problems = machine_state::problems_at_open();
    if (problems.isEmpty() || !m_main)
        return;
    // Not modal: the window works on the fresh machine meanwhile.
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Machine state"), problems.join(QStringLiteral("\n\n")),
                                QMessageBox::Ok, m_main);
    box->setObjectName(QStringLiteral("MachineProblems"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

int StartupSequence::run(int argc, char *argv[])
{
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    try {
        // A folder the program cannot write stops it here, with the folder
        // named and what to do, before anything half-starts.
        if (const std::optional<ProgramPaths::Problem> problem = ProgramPaths::prepare()) {
            std::fprintf(stderr, "%s\n", qPrintable(ProgramPaths::describe(*problem)));
            show_data_folder_problem(*problem);
            return 1;
        }
        QString logError;
        if (!initialize_logging(&logError))
            throw std::runtime_error(logError.toStdString());
        logger().info("Starting TOVIK'S OPTIMIZER");
        for (const QString &notice : ProgramPaths::notices())
            logger().warning("%s", notice); // the window shows it too, once it is open

        // One running program per folder: two would overwrite each other's
        // backups and settings.
        InstanceLock lock;
        const QString channelName = InstanceChannel::server_name(ProgramPaths::machine_data());
        InstanceChannel channel;
        bool locked = lock.try_lock(0);
        if (!locked && lock.holder_pid() != 0) {
            if (const std::optional<int> code = hand_over_to_holder(lock, channelName))
                return *code;
            locked = true;
        }
        if (locked) {
            QString channelError;
            if (!channel.listen(channelName, &channelError))
                logger().warning("Later starts cannot reach this one: %s", channelError);
            logger().info("Holding the instance lock %s", QDir::toNativeSeparators(lock.lock_path));
            // Let go as soon as the window closes: a restart as Administrator
            // must find the folder free.
            QObject::connect(&app, &QCoreApplication::aboutToQuit, &channel, [&lock, &channel] {
                channel.close();
                lock.unlock();
            });
        } else {
            // Never two windows on one folder: without its lock the window
            // says why and stops.
            const QString why = lock.failure_text();
            logger().error("Not starting: %s", why);
            const QString text = i18n::t(QStringLiteral("lock_not_started"), {{QStringLiteral("why"), why}});
            QMessageBox box(QMessageBox::Critical, QStringLiteral("TOVIK'S OPTIMIZER"), text);
            box.setTextFormat(Qt::PlainText);
            QTimer::singleShot(30000, &box, &QMessageBox::accept);
            box.exec();
            return 1;
        }

        QApplication::setApplicationName(QStringLiteral("TOVIK'S OPTIMIZER"));
        QApplication::setOrganizationName(QStringLiteral("Tovik"));
        QApplication::setApplicationVersion(QStringLiteral(TOVIK_PROGRAM_VERSION));

        const QDir root(ProgramPaths::root());
        const QStringList families = load_fonts(root.filePath(QStringLiteral("assets/fonts")));
        if (!families.isEmpty()) {
            QApplication::setFont(QFont(families.first(), 10));
        } else {
            QFont inter(QStringLiteral("Inter"), 10);
            QApplication::setFont(inter.exactMatch() ? inter : QFont(QStringLiteral("Segoe UI"), 10));
        }
        const QString icon = find_window_icon(root.filePath(QStringLiteral("assets")));
        if (!icon.isEmpty())
            QApplication::setWindowIcon(QIcon(icon));

        ConfigManager config;
        const QVariant language = config.get(QStringLiteral("language"));
        i18n::set_language(language.isNull() ? QString() : language.toString());

        SessionManager session;
        ThemeManager theme(config.get_text(QStringLiteral("theme"), QStringLiteral("dark")),
                           config.get_text(QStringLiteral("accent_color"), QStringLiteral("#3B82F6")),
                           families.isEmpty() ? QString() : families.first());
        app.setStyleSheet(theme.build_stylesheet(ThemeManager::StyleOptions::from(config)));
        KeyboardActivation::install();

        StartupSequence sequence(&config, &session, &theme);
        sequence.set_resume_page(resume_arguments::page_of(QCoreApplication::arguments().mid(1)));
        connect(&channel, &InstanceChannel::show_requested, &sequence, &StartupSequence::bring_to_front);
        UiProbe::install_if_requested(&sequence);
        sequence.start();
        return app.exec();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        // The reason is on standard error already; the box is a courtesy.
        ignore_failure("the error box", [&e] {
            QMessageBox::critical(nullptr, QStringLiteral("TOVIK'S OPTIMIZER — Error"), QString::fromUtf8(e.what()));
        });
        return 1;
    } catch (...) {
        std::fputs("unknown failure\n", stderr);
        return 1;
    }
}
