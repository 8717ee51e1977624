// Walks the start-up on a fresh simulated machine once per theme and saves
// pictures of the login, welcome and wait pages, the main window on each of
// its seven pages at 1280 x 800, the toasts, every dialog (tweak information,
// confirmation, warning, progress, logs, colour, administrator) and an open
// combo box, into the folder given first. Dark and Light also get the seven
// pages at 900 x 600 and 1920 x 1080. Further arguments name the themes
// (default: all twelve).

#include "auth/local_user.h"
#include "auth/session_manager.h"
#include "core/config_manager.h"
#include "core/engine/tweak_engine.h"
#include "core/i18n.h"
#include "core/logger.h"
#include "platform/program_root.h"
#include "platform/simulated/simulated_machine.h"
#include "support/screen_shot.h"
#include "ui/background_task.h"
#include "ui/main_window.h"
#include "ui/pages/login_page.h"
#include "ui/pages/profile_page.h"
#include "ui/pages/progress_dialog.h"
#include "ui/pages/settings_page.h"
#include "ui/pages/tweaks_page.h"
#include "ui/pages/welcome_page.h"
#include "ui/startup_sequence.h"
#include "ui/theme_manager.h"
#include "ui/themes.h"
#include "ui/widgets/admin_dialog.h"
#include "ui/widgets/modern_button.h"
#include "ui/widgets/themed_message_box.h"
#include "ui/widgets/tweak_card.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPainter>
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

// The window as the screen shows it, taken before a window of its own (a
// dialog, a pop-up) opens over it.
QPixmap window_shot(QWidget *window)
{
    wait_ms(150);
    QPixmap shot = window->screen()->grabWindow(window->winId());
    return shot.isNull() || shot.width() < 10 ? window->grab() : shot;
}

// The dialog or pop-up drawn by Qt over the window's picture where it sits, so
// the rounded corners of a frameless dialog show the page behind, as they do
// with a compositor.
void save_over(QPixmap shot, QWidget *window, QWidget *top, const QDir &out, const QString &name)
{
    wait_ms(150);
    {
        QPainter p(&shot);
        p.drawPixmap(window->mapFromGlobal(top->mapToGlobal(QPoint(0, 0))), top->grab());
    }
    const QString path = out.filePath(name + QStringLiteral(".png"));
    std::printf("%s %s\n", shot.save(path) ? "saved" : "FAILED", qPrintable(path));
}

// Opens a modal dialog through open(), pictures it over the window once it is
// up, and closes it unanswered.
void shoot_modal(QWidget *window, const QDir &out, const QString &name, const std::function<void()> &open)
{
    const QPixmap base = window_shot(window);
    bool done = false;
    QTimer::singleShot(700, window, [&] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            save_over(base, window, dialog, out, name);
            dialog->reject();
        }
        done = true;
    });
    open();
    wait_for([&] { return done; }, 3000);
}

void shoot_dialogs(MainWindow *window, const QDir &out, const QString &tag)
{
    window->switch_page("tweaks");
    wait_ms(300);
    auto *tweaks = qobject_cast<TweaksPage *>(window->page("tweaks"));
    if (tweaks && !tweaks->made_cards().isEmpty()) {
        const QString id = tweaks->made_cards().first()->meta().id;
        shoot_modal(window, out, "dialog_information" + tag, [&] { tweaks->show_info(id); });
    }
    shoot_modal(window, out, "dialog_warning" + tag, [&] {
        ThemedMessageBox::warn(window, QStringLiteral("No Selection"), QStringLiteral("Select at least one tweak."));
    });
    if (tweaks) {
        const QPixmap base = window_shot(window);
        ProgressDialog progress(tweaks);
        progress.show();
        progress.update_progress(QStringLiteral("Applying: Enable Windows Game Mode"), 3, 5);
        wait_ms(400);
        save_over(base, window, &progress, out, "dialog_progress" + tag);
        progress.hide();
    }
    window->switch_page("settings");
    wait_ms(400);
    if (auto *settings = qobject_cast<SettingsPage *>(window->page("settings"))) {
        shoot_modal(window, out, "dialog_confirm" + tag, [&] { settings->reset_button()->click(); });
        shoot_modal(window, out, "dialog_logs" + tag, [&] { settings->clear_logs_button()->click(); });
        shoot_modal(window, out, "dialog_colour" + tag, [&] { settings->accent_button()->click(); });
        const QPixmap base = window_shot(window);
        settings->theme_combo()->showPopup();
        wait_ms(400);
        save_over(base, window, settings->theme_combo()->view()->window(), out, "combo_popup" + tag);
        settings->theme_combo()->hidePopup();
    }
    shoot_modal(window, out, "dialog_admin" + tag, [&] { show_admin_dialog(window, {}, window->theme()->colors()); });
}

const QStringList &PageIds()
{
    static const QStringList ids = {QStringLiteral("dashboard"),   QStringLiteral("tweaks"),
                                    QStringLiteral("network"),     QStringLiteral("history"),
                                    QStringLiteral("information"), QStringLiteral("profile"),
                                    QStringLiteral("settings")};
    return ids;
}

void shoot_pages(MainWindow *window, const QDir &out, const QString &suffix)
{
    for (const QString &id : PageIds()) {
        window->switch_page(id);
        wait_ms(id == QLatin1String("tweaks") ? 3000 : 900);
        save_window_shot(window, out, id + suffix);
    }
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
        shoot_pages(window, out, tag);
        window->notify(QStringLiteral("Settings saved."), QStringLiteral("success"));
        window->notify(QStringLiteral("Running as standard user — some tweaks need Administrator."),
                        QStringLiteral("warning"));
        wait_ms(400);
        save_window_shot(window, out, "toasts" + tag);
        wait_ms(4500); // the toasts leave before the dialogs
        shoot_dialogs(window, out, tag);
        if (themeId == QLatin1String("dark") || themeId == QLatin1String("light")) {
            for (const QSize size : {QSize(900, 600), QSize(1920, 1080)}) {
                window->resize(size);
                wait_ms(600);
                shoot_pages(window, out, QStringLiteral("%1_%2x%3").arg(tag).arg(size.width()).arg(size.height()));
            }
            window->resize(1280, 800);
        }
        window->close();
        wait_ms(300);
    }
    ui::machine_work_pool()->waitForDone();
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
    if (themes.isEmpty()) {
        for (const auto &entry : THEMES())
            themes << entry.first;
    }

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
