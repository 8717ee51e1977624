// Builds the main window on a fresh simulated machine and saves pictures of
// the tweaks page (cards still checking, all tweaks, one category, a search), the progress dialog,
// a toast and the information page into the folder given as argument.

#include "core/config_manager.h"
#include "core/logger.h"
#include "platform/program_root.h"
#include "platform/simulated/simulated_machine.h"
#include "support/screen_shot.h"
#include "ui/background_task.h"
#include "ui/main_window.h"
#include "ui/pages/progress_dialog.h"
#include "ui/pages/tweaks_page.h"
#include "ui/pages/tweaks_header.h"
#include "ui/pages/category_list.h"
#include "ui/startup_sequence.h"
#include "ui/theme_manager.h"
#include "ui/widgets/tweak_card.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    QDir().mkpath(out.path());

    // A fresh program root beside the real program, so the tools and fonts are found.
    QTemporaryDir root;
    platform::set_program_root(root.path());
    qputenv(platform::sim::SimulatedMachine::DirEnv, QDir(root.path()).filePath("sim").toUtf8());
    QDir(root.path()).mkpath("assets");
    const QString fonts = QDir(platform::executable_dir()).filePath("assets/fonts");
    const QStringList families = StartupSequence::load_fonts(fonts);
    if (!families.isEmpty())
        QApplication::setFont(QFont(families.first(), 10));

    // Slow tools, so that the cards' "Checking…" can be seen.
    platform::sim::SimulatedMachine::set_setting("tool_delay_ms", "3000");
    ConfigManager config;
    config.set("check_admin_on_start", false);
    ThemeManager theme(config.get_text("theme", "dark"), config.get_text("accent_color", "#3B82F6"),
                       families.isEmpty() ? QString() : families.first());
    app.setStyleSheet(theme.build_stylesheet());

    MainWindow window(&config, nullptr, &theme);
    window.resize(1280, 800);
    window.show();
    auto *tweaks = qobject_cast<TweaksPage *>(window.page("tweaks"));
    window.switch_page("tweaks");

    const auto checking = [tweaks] {
        bool any = !tweaks->is_populated();
        for (TweakCard *card : tweaks->made_cards())
            any = any || card->is_checking();
        return any;
    };
    QElapsedTimer waited;
    waited.start();
    while (!tweaks->is_populated() && waited.elapsed() < 30000)
        wait_ms(20);
    tweaks->categories()->button("Power")->click();
    save_window_shot(&window, out, "tweaks_checking");
    tweaks->categories()->button("All")->click();
    while (checking() && waited.elapsed() < 120000)
        wait_ms(100);
    wait_ms(600);
    save_window_shot(&window, out, "tweaks_all");

    const QStringList categories = tweaks->categories()->keys();
    const QString category = categories.contains("Gaming") ? QStringLiteral("Gaming") : categories.value(1, "All");
    tweaks->categories()->button(category)->click();
    save_window_shot(&window, out, "tweaks_category");

    tweaks->select_category("All");
    tweaks->header()->search()->setText("dns");
    save_window_shot(&window, out, "tweaks_search");
    tweaks->header()->search()->clear();

    ProgressDialog dialog(tweaks);
    dialog.show();
    dialog.update_progress("Applying: Enable Windows Game Mode", 2, 5);
    save_window_shot(&dialog, out, "progress_dialog");
    dialog.hide();

    window.switch_page("information");
    wait_ms(500);
    save_window_shot(&window, out, "information");

    window.switch_page("tweaks");
    window.notify(QString::fromUtf8("✓  3 tweak(s) applied successfully."), "success");
    window.notify("Restart recommended for some tweaks.", "warning");
    wait_ms(400);
    save_window_shot(&window, out, "toast");

    ui::machine_work_pool()->waitForDone();
    return 0;
}
