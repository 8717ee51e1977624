// Walks the start-up on a fresh simulated machine once per theme and saves
// pictures of the login, welcome and wait pages, the main window on each of
// its seven pages, and the administrator dialog, into the folder given first.
// Further arguments name the themes (default: dark, light, ocean, sunset).

#include "auth/local_user.h"
#include "auth/session_manager.h"
#include "core/config_manager.h"
#include "core/engine/tweak_engine.h"
#include "core/i18n.h"
#include "core/logger.h"
#include "platform/program_root.h"
#include "platform/simulated/simulated_machine.h"
#include "support/screen_shot.h"
#include "ui/main_window.h"
#include "ui/pages/login_page.h"
#include "ui/pages/profile_page.h"
#include "ui/pages/welcome_page.h"
#include "ui/startup_sequence.h"
#include "ui/theme_manager.h"
#include "ui/themes.h"
#include "ui/widgets/admin_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

bool wait_for(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// One fresh program root per theme: settings, session and machine start clean.
class Root
{
public:
    Root()
    {
        platform::set_program_root(m_dir.path());
        qputenv(platform::sim::SimulatedMachine::DirEnv, QDir(m_dir.path()).filePath("sim").toUtf8());
        reset_logging();
    }
    ~Root() { platform::set_program_root(QString()); }

private:
    QTemporaryDir m_dir;
};

void shoot_theme(const QString &themeId, const QDir &out, const QString &fontFamily, QApplication &app)
{
    Root root;
    const Palette *palette = find_theme(themeId);
    const QString accent = palette ? palette->value("default_accent", "#3B82F6") : QStringLiteral("#3B82F6");
    ConfigManager config;
    config.update({{"theme", themeId}, {"accent_color", accent}, {"show_login", true}, {"show_welcome", true}});
    SessionManager session;
    ThemeManager theme(themeId, accent, fontFamily);
    app.setStyleSheet(theme.build_stylesheet());
    const QString tag = QStringLiteral("_") + themeId;

    // Route A: the login page, then a local sign-in through to the welcome page.
    qputenv(platform::sim::SimulatedMachine::ElevatedEnv, "1");
    {
        StartupSequence sequence(&config, &session, &theme);
        sequence.start();
        QStackedWidget *shell = sequence.shell();
        wait_ms(1500);
        save_window_shot(shell, out, "login" + tag);
        auto user = std::make_shared<LocalUser>(QStringLiteral("Tovik"));
        session.save(user);
        sequence.after_login(user);
        auto *welcome = qobject_cast<WelcomePage *>(shell->currentWidget());
        wait_ms(1100);
        if (welcome)
            save_window_shot(shell, out, "welcome" + tag);
        if (welcome)
            emit welcome->finished(true);
        wait_for([&] { return sequence.opening(); }, 3000);
        save_window_shot(shell, out, "wait" + tag);
        wait_for([&] { return sequence.main_window() && sequence.main_window()->isVisible(); }, 30000);
        MainWindow *window = sequence.main_window();
        if (!window)
            return;
        window->resize(1280, 800);
        if (auto *profile = qobject_cast<ProfilePage *>(window->page("profile"))) {
            profile->add_history(QStringLiteral("Applied 3 tweak(s)"));
            profile->add_history(QStringLiteral("Applied 1 tweak(s), 1 failed"));
        }
        // A few runs for the history to show.
        TweakEngine *engine = window->engine();
        engine->apply_run({QStringLiteral("game_mode_enable")}, {RunKind::Switch, false, true});
        engine->apply_tweaks({QStringLiteral("x_disable_animations_win"), QStringLiteral("input_disable_mouse_accel")},
                             false, true);
        engine->restore_tweak(QStringLiteral("game_mode_enable"));
        wait_ms(2500); // the dashboard's facts and the cards' first states
        for (const QString &id : {QStringLiteral("dashboard"), QStringLiteral("tweaks"), QStringLiteral("network"),
                                  QStringLiteral("history"), QStringLiteral("information"), QStringLiteral("profile"),
                                  QStringLiteral("settings")}) {
            window->_switch_page(id);
            wait_ms(id == QLatin1String("tweaks") ? 3000 : 900);
            save_window_shot(window, out, id + tag);
        }
        window->_notify(QStringLiteral("Settings saved."), QStringLiteral("success"));
        window->_notify(QStringLiteral("Running as standard user — some tweaks need Administrator."),
                        QStringLiteral("warning"));
        wait_ms(400);
        save_window_shot(window, out, "toasts" + tag);
        window->close();
        wait_ms(300);
    }
    QThreadPool::globalInstance()->waitForDone();
    qunsetenv(platform::sim::SimulatedMachine::ElevatedEnv);
}

void shoot_admin_dialog(const QDir &out, const QString &language)
{
    Root root;
    i18n::set_language(language);
    QWidget host;
    host.setObjectName("MainWindow");
    host.resize(1100, 720);
    host.show();
    wait_ms(200);
    QTimer::singleShot(600, [&] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            save_window_shot(dialog, out, "admin_dialog_" + language);
            static_cast<QDialog *>(dialog)->reject();
        }
    });
    show_admin_dialog(&host);
    i18n::set_language("en");
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    QDir().mkpath(out.path());
    QStringList themes;
    for (int i = 2; i < argc; ++i)
        themes << QString::fromLocal8Bit(argv[i]);
    if (themes.isEmpty())
        themes = {"dark", "light", "ocean", "sunset"};

    const QStringList families =
        StartupSequence::load_fonts(QDir(platform::executable_dir()).filePath("assets/fonts"));
    const QString family = families.isEmpty() ? QString() : families.first();
    if (!family.isEmpty())
        QApplication::setFont(QFont(family, 10));

    for (const QString &theme : std::as_const(themes))
        shoot_theme(theme, out, family, app);
    shoot_admin_dialog(out, "en");
    shoot_admin_dialog(out, "de");
    return 0;
}
