// Builds the tweaks page offscreen with the whole catalog on a fresh simulated
// machine whose command-line tools take 500 ms per process, and prints how long
// the interface thread was blocked at most while building the page and until
// every tweak's state is known, then while filtering, searching, clearing the
// search, scrolling from the first card to the last, coming back to the page
// after a theme switch and scrolling back to the first card, and for the whole
// window's theme switch
// (from Settings after the start, and with every page open), scrolling the
// window's own tweaks page to its end and opening each page after the switch; then the same for one apply and one restore of a PowerShell
// tweak. The last line is the longest of the stalls: "longest-stall N ms".
//
// To see what a stall is made of: BENCH_TRACE_STALLS=20 prints every gap over
// 20 ms with its CLOCK_MONOTONIC span, for the samples of
//   perf record -k CLOCK_MONOTONIC --call-graph dwarf bench/bench_tweaks_page

#include "catalog/tweak_catalog.h"
#include "core/config_manager.h"
#include "core/engine/tweak_engine.h"
#include "platform/program_root.h"
#include "platform/simulated/simulated_machine.h"
#include "ui/background_task.h"
#include "ui/main_window.h"
#include "ui/pages/tweaks_page.h"
#include "ui/pages/card_grid.h"
#include "ui/pages/tweaks_header.h"
#include "ui/pages/category_list.h"
#include "ui/state_check_policy.h"
#include "ui/theme_contrast.h"
#include "ui/theme_manager.h"
#include "ui/widgets/tweak_card.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The processor time this thread has had, in nanoseconds.
qint64 thread_cpu_ns()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Ticks every millisecond on the interface thread; the longest gap between two
// ticks is the longest time the thread could not handle an event. How much of
// that gap the thread spent on the processor tells its own work from time the
// machine gave to others (a busy or shared machine).
class StallMonitor
{
public:
    StallMonitor()
    {
        // BENCH_TRACE_STALLS=<ms> prints every longer gap with its CLOCK_MONOTONIC
        // span, to be matched with `perf record -k CLOCK_MONOTONIC`.
        m_trace_ns = qint64(qEnvironmentVariableIntValue("BENCH_TRACE_STALLS")) * 1000000;
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            const qint64 cpu = thread_cpu_ns();
            if (now - m_last > m_longest) {
                m_longest = now - m_last;
                m_longest_cpu = cpu - m_last_cpu;
            }
            if (m_trace_ns > 0 && now - m_last > m_trace_ns) {
                timespec end{};
                clock_gettime(CLOCK_MONOTONIC, &end);
                const qint64 end_ns = qint64(end.tv_sec) * 1000000000 + end.tv_nsec;
                std::fprintf(stderr, "stall %.1f ms, monotonic %lld..%lld\n", (now - m_last) / 1e6,
                             (long long)(end_ns - (now - m_last)), (long long)end_ns);
            }
            m_last = now;
            m_last_cpu = cpu;
        });
    }
    void start()
    {
        if (m_trace_ns > 0) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::fprintf(stderr, "step from monotonic %lld\n", qint64(now.tv_sec) * 1000000000LL + now.tv_nsec);
        }
        m_longest = 0;
        m_longest_cpu = 0;
        m_clock.start();
        m_last = 0;
        m_last_cpu = thread_cpu_ns();
        m_timer.start();
    }
    double longest_ms()
    {
        m_timer.stop();
        return m_longest / 1e6;
    }
    /// Of the longest stall until the last longest_ms(), the part on the processor.
    double longest_cpu_ms() const { return m_longest_cpu / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_last_cpu = 0;
    qint64 m_longest = 0;
    qint64 m_longest_cpu = 0;
    qint64 m_trace_ns = 0;
};

// Runs the event loop until done() holds; answers the milliseconds it took.
double run_until(const std::function<bool()> &done, int limit_ms = 300000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < limit_ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return t.nsecsElapsed() / 1e6;
}

bool any_checking(const TweaksPage &page)
{
    return std::any_of(page.made_cards().cbegin(), page.made_cards().cend(),
                       [](const TweakCard *c) { return c->is_checking(); });
}

// Every tweak's state known: asked of the page when it can say so (its cards
// may not all exist), else every card made and none checking.
bool states_known(TweaksPage &page)
{
    bool known = false;
    if (QMetaObject::invokeMethod(&page, "all_states_known", Qt::DirectConnection, Q_RETURN_ARG(bool, known)))
        return known;
    return page.is_populated() && !any_checking(page);
}

// The first process-backed reversible tweak's card that is off.
TweakCard *process_card(TweaksPage &page, const QList<TweakPtr> &tweaks)
{
    for (const TweakPtr &t : tweaks) {
        if (!state_check_starts_process(*t) || !t->meta.reversible)
            continue;
        TweakCard *c = nullptr;
        if (!QMetaObject::invokeMethod(&page, "card", Qt::DirectConnection, Q_RETURN_ARG(TweakCard *, c),
                                       Q_ARG(QString, t->meta.id)))
            c = page.made_card(t->meta.id);
        if (c && !c->is_selected())
            return c;
    }
    return nullptr;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir root;
    platform::set_program_root(root.path());
    qputenv(platform::sim::SimulatedMachine::DirEnv, QDir(root.path()).filePath("sim").toUtf8());
    if (qEnvironmentVariableIsEmpty("TOVIK_TOOLS_DIR"))
        qputenv("TOVIK_TOOLS_DIR", QDir(platform::executable_dir()).filePath("../bin/tools").toUtf8());
    const int delay = qEnvironmentVariableIntValue("BENCH_TOOL_DELAY_MS") ? qEnvironmentVariableIntValue("BENCH_TOOL_DELAY_MS") : 500;
    platform::sim::SimulatedMachine::set_setting("tool_delay_ms", QString::number(delay));
    platform::sim::SimulatedMachine::set_setting("elevated", "1");

    ConfigManager config;
    TweakEngine engine;
    engine.register_many(get_all_tweaks());
    const auto tweaks = engine.get_all();
    const int slow = std::count_if(tweaks.cbegin(), tweaks.cend(),
                                   [](const TweakPtr &t) { return state_check_starts_process(*t); });
    std::printf("catalog: %d tweaks, %d with process-backed state checks; tools take %d ms per process\n",
                int(tweaks.size()), slow, delay);

    // As the program starts: the theme's sheet is the application's, and the
    // loading and greeting pages have shown text, a field and buttons (fonts
    // found, styles made) before the window and its pages are built.
    ThemeManager theme;
    app.setStyleSheet(theme.build_stylesheet());
    {
        QWidget greeting;
        auto *layout = new QVBoxLayout(&greeting);
        layout->addWidget(new QLabel(QStringLiteral("Welcome back"), &greeting));
        layout->addWidget(new QLineEdit(&greeting));
        layout->addWidget(new QPushButton(QStringLiteral("Continue"), &greeting));
        greeting.show();
        run_until([] { return false; }, 100);
    }
    StallMonitor monitor;
    double longest = 0;
    double longest_cpu = 0; // of the longest stall, the part on the processor
    const auto count = [&](double stall, double cpu) {
        if (stall > longest) {
            longest = stall;
            longest_cpu = cpu;
        }
    };
    QElapsedTimer total;
    monitor.start();
    total.start();
    TweaksPage page(&engine, &config);
    page.resize(1280, 800);
    const double build_ms = total.nsecsElapsed() / 1e6;
    // As the program does it: the window is built while the greeting shows,
    // and shown a later turn of the event loop.
    run_until([] { return false; }, 20);
    QElapsedTimer shown;
    shown.start();
    page.show();
    const double show_ms = shown.nsecsElapsed() / 1e6;
    run_until([&page] { return states_known(page); });
    const double states_ms = total.nsecsElapsed() / 1e6;
    const double load_stall = monitor.longest_ms();
    count(load_stall, monitor.longest_cpu_ms());
    std::printf("page construction: %.1f ms, first show: %.1f ms\n", build_ms, show_ms);
    std::printf("every tweak's state known after: %.1f ms (%d cards made)\n", states_ms, int(page.made_cards().size()));
    std::printf("longest interface stall while building the page: %.1f ms\n", load_stall);

    // What a user does one event at a time: each step, then the event loop.
    run_until([] { return false; }, 300);
    const std::vector<std::pair<const char *, std::function<void()>>> steps = {
        {"click on \"Gaming\" (5 cards):", [&] { page.categories()->button("Gaming")->click(); }},
        {"click on \"All\" (every card shown again):", [&] { page.categories()->button("All")->click(); }},
        {"search keystroke \"d\":", [&] { page.header()->search()->setText("d"); }},
        {"search keystroke \"dn\":", [&] { page.header()->search()->setText("dn"); }},
        {"search keystroke \"dns\":", [&] { page.header()->search()->setText("dns"); }},
        {"clearing the search (every card again):", [&] { page.header()->search()->clear(); }},
    };
    for (const auto &step : steps) {
        monitor.start();
        step.second();
        run_until([] { return false; }, 100);
        const double stall = monitor.longest_ms();
        count(stall, monitor.longest_cpu_ms());
        std::printf("  %-44s longest stall %.1f ms\n", step.first, stall);
    }

    // Themes as the window switches them: themes are chosen on the Settings
    // page, and the tweaks page, out of sight, takes the new sheet in a turn
    // of its own, then its colours mended in the next; later it shows again.
    const auto switch_themes = [&](const char *when) {
        for (const char *id : {"light", "dark"}) {
            page.hide();
            theme.set_theme(QString::fromLatin1(id));
            run_until([] { return false; }, 100);
            monitor.start();
            QElapsedTimer parts;
            parts.start();
            page.setStyleSheet(theme.build_stylesheet());
            const double sheet_ms = parts.nsecsElapsed() / 1e6;
            run_until([] { return false; }, 5);
            parts.restart();
            theme_contrast::apply(&page, theme);
            const double mend_ms = parts.nsecsElapsed() / 1e6;
            run_until([] { return false; }, 5);
            page.show();
            run_until([] { return false; }, 100);
            const double stall = monitor.longest_ms();
            count(stall, monitor.longest_cpu_ms());
            std::printf("  %-44s longest stall %.1f ms (sheet %.1f ms, colours %.1f ms; %d cards)\n",
                        qPrintable(QStringLiteral("back from the %1 theme, %2:").arg(id, when)), stall, sheet_ms, mend_ms,
                        int(page.made_cards().size()));
        }
    };
    switch_themes("at the top");

    // A user's scroll from the first card to the last: a screen per frame
    // until the end stays put. Answers the frames it took, or 0 without a grid.
    const auto grid_of = [](const TweaksPage &of) -> QScrollArea * {
        for (QScrollArea *area : of.findChildren<QScrollArea *>()) {
            if (area->widget() == of.grid()->list_widget())
                return area;
        }
        return nullptr;
    };
    const auto scroll_to_end = [&](const TweaksPage &of) {
        QScrollArea *area = grid_of(of);
        if (!area)
            return 0;
        QScrollBar *bar = area->verticalScrollBar();
        QElapsedTimer still;
        still.start();
        int frames = 0;
        while (still.elapsed() < 300 && frames < 5000) {
            const int before = bar->maximum();
            bar->setValue(bar->value() + std::max(1, bar->pageStep()));
            run_until([] { return false; }, 16);
            ++frames;
            if (bar->value() < bar->maximum() || bar->maximum() != before)
                still.restart();
        }
        return frames;
    };
    QScrollArea *grid = grid_of(page);
    if (grid) {
        monitor.start();
        const int frames = scroll_to_end(page);
        const double stall = monitor.longest_ms();
        count(stall, monitor.longest_cpu_ms());
        std::printf("  %-44s longest stall %.1f ms (%d frames, %d cards made)\n", "scrolling from the first card to the last:",
                    stall, frames, int(page.made_cards().size()));
    }

    switch_themes("at the end");

    // And back up a screen per frame until the top stays put: the first card
    // must show at the top again.
    if (grid) {
        QScrollBar *bar = grid->verticalScrollBar();
        monitor.start();
        int frames = 0;
        for (QElapsedTimer still; frames < 5000; ++frames) {
            bar->setValue(bar->value() - std::max(1, bar->pageStep()));
            run_until([] { return false; }, 16);
            if (bar->value() > 0)
                still.invalidate();
            else if (!still.isValid())
                still.start();
            else if (still.elapsed() >= 300)
                break;
        }
        const double stall = monitor.longest_ms();
        count(stall, monitor.longest_cpu_ms());
        const QList<TweakCard *> shown = page.visible_cards();
        const bool first = !shown.isEmpty() && shown.first()->meta().id == tweaks.first()->meta.id;
        std::printf("  %-44s longest stall %.1f ms (%d frames; the first card shown %s, at y %d)\n",
                    "scrolling back from the last card to the first:", stall, frames,
                    first ? "is the catalog's first" : "is NOT the catalog's first", shown.isEmpty() ? -1 : shown.first()->y());
    }

    // The whole window switching themes, as the Settings page asks it to:
    // first from Settings soon after the start (the pages a start builds, and
    // Settings), then once every page has been opened (a page is built when
    // first opened).
    {
        ConfigManager windowConfig;
        windowConfig.set("animations_enabled", false); // the switch itself, not its fade
        windowConfig.set("check_admin_on_start", false);
        MainWindow window(&windowConfig);
        window.resize(1280, 800);
        window.show();
        if (auto *windowTweaks = qobject_cast<TweaksPage *>(window.page("tweaks")))
            run_until([windowTweaks] { return states_known(*windowTweaks); });
        const auto switch_window_themes = [&](const char *when) {
            run_until([] { return false; }, 300);
            const int widgets = int(window.findChildren<QWidget *>().size());
            for (const char *id : {"light", "dark"}) {
                monitor.start();
                window.on_theme_changed(QString::fromLatin1(id), "#3B82F6");
                run_until([] { return false; }, 100);
                const double stall = monitor.longest_ms();
                count(stall, monitor.longest_cpu_ms());
                std::printf("  %-44s longest stall %.1f ms (%d widgets)\n",
                            qPrintable(QStringLiteral("the window to the %1 theme, %2:").arg(id, when)), stall, widgets);
            }
        };
        window.on_bottom_nav("settings");
        switch_window_themes("from Settings");
        for (const QString &id : MainWindow::PAGE_IDS()) {
            window.on_bottom_nav(id);
            run_until([] { return false; }, 200);
        }
        // The same scroll in the window, over its background.
        if (auto *windowTweaks = qobject_cast<TweaksPage *>(window.page("tweaks"))) {
            window.on_bottom_nav("tweaks");
            run_until([] { return false; }, 200);
            monitor.start();
            const int frames = scroll_to_end(*windowTweaks);
            const double stall = monitor.longest_ms();
            count(stall, monitor.longest_cpu_ms());
            std::printf("  %-44s longest stall %.1f ms (%d frames)\n", "scrolling the window's tweaks page to its end:",
                        stall, frames);
        }
        window.on_bottom_nav("settings");
        switch_window_themes("every page open");
        // The pages out of sight took the new sheet in the turns after the
        // switch: each is only shown as it is opened.
        double slowest = 0;
        double slowest_cpu = 0;
        QString slowestId;
        for (const QString &id : MainWindow::PAGE_IDS()) {
            monitor.start();
            window.on_bottom_nav(id);
            run_until([] { return false; }, 200);
            if (monitor.longest_ms() > slowest) {
                slowest = monitor.longest_ms();
                slowest_cpu = monitor.longest_cpu_ms();
                slowestId = id;
            }
        }
        count(slowest, slowest_cpu);
        std::printf("  %-44s longest stall %.1f ms (%s)\n", "opening each page after the switch:", slowest,
                    qPrintable(slowestId));
    }

    // One PowerShell tweak applied and restored through its switch.
    TweakCard *card = process_card(page, tweaks);
    if (!card) {
        std::printf("no process-backed reversible tweak to apply\n");
        std::printf("the longest stall's time on the interface thread's processor: %.1f ms\n", longest_cpu);
    std::printf("longest-stall %.1f ms\n", longest);
        return 0;
    }
    monitor.start();
    QElapsedTimer op;
    op.start();
    card->switch_box()->click();
    run_until([&] { return !page.is_busy() && !card->is_checking(); });
    std::printf("apply of '%s' until its card shows '%s': %.1f ms, longest stall %.1f ms\n", qPrintable(card->meta().id),
                qPrintable(card->state_text()), op.nsecsElapsed() / 1e6, monitor.longest_ms());

    monitor.start();
    op.restart();
    card->switch_box()->click();
    run_until([&] { return !page.is_busy() && !card->is_checking(); });
    std::printf("restore until its card shows '%s': %.1f ms, longest stall %.1f ms\n", qPrintable(card->state_text()),
                op.nsecsElapsed() / 1e6, monitor.longest_ms());

    ui::state_check_pool()->waitForDone();
    std::printf("the longest stall's time on the interface thread's processor: %.1f ms\n", longest_cpu);
    std::printf("longest-stall %.1f ms\n", longest);
    return 0;
}
