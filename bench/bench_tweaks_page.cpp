// Builds the tweaks page offscreen with the whole catalog on a fresh simulated
// machine whose command-line tools take 500 ms per process, and prints how long
// the interface thread was blocked at most and how long until every card shows
// its state; then the same for one apply and one restore of a PowerShell tweak.

#include "catalog/tweak_catalog.h"
#include "core/config_manager.h"
#include "core/engine/tweak_engine.h"
#include "platform/program_root.h"
#include "platform/simulated/simulated_machine.h"
#include "ui/background_task.h"
#include "ui/pages/tweaks_page.h"
#include "ui/state_check_policy.h"
#include "ui/widgets/tweak_card.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Ticks every millisecond on the interface thread; the longest gap between two
// ticks is the longest time the thread could not handle an event.
class StallMonitor
{
public:
    StallMonitor()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    double longest_ms()
    {
        m_timer.stop();
        return m_longest / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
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
    return std::any_of(page.card_order.cbegin(), page.card_order.cend(),
                       [](const TweakCard *c) { return c->is_checking(); });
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

    StallMonitor monitor;
    QElapsedTimer total;
    total.start();
    TweaksPage page(&engine, &config);
    page.resize(1280, 800);
    const double build_ms = total.nsecsElapsed() / 1e6;
    monitor.start();
    page.show();
    run_until([&page] { return page.is_populated() && !any_checking(page); });
    const double states_ms = total.nsecsElapsed() / 1e6;
    const double load_stall = monitor.longest_ms();
    std::printf("page construction: %.1f ms\n", build_ms);
    std::printf("every card made and showing its state after: %.1f ms\n", states_ms);
    std::printf("longest interface stall meanwhile: %.1f ms\n", load_stall);

    // What a user does one event at a time: each step, then the event loop.
    run_until([] { return false; }, 300);
    const std::vector<std::pair<const char *, std::function<void()>>> steps = {
        {"click on \"Gaming\" (5 cards):", [&] { page._cat_buttons.value("Gaming")->click(); }},
        {"click on \"All\" (every card shown again):", [&] { page._cat_buttons.value("All")->click(); }},
        {"search keystroke \"d\":", [&] { page.search_edit->setText("d"); }},
        {"search keystroke \"dn\":", [&] { page.search_edit->setText("dn"); }},
        {"search keystroke \"dns\":", [&] { page.search_edit->setText("dns"); }},
        {"clearing the search (every card again):", [&] { page.search_edit->clear(); }},
    };
    for (const auto &step : steps) {
        monitor.start();
        step.second();
        run_until([] { return false; }, 100);
        std::printf("  %-44s longest stall %.1f ms\n", step.first, monitor.longest_ms());
    }

    // One PowerShell tweak applied and restored through its switch.
    TweakCard *card = nullptr;
    for (TweakCard *c : page.card_order) {
        if (state_check_starts_process(*c->tweak()) && c->meta().reversible && !c->is_selected()) {
            card = c;
            break;
        }
    }
    if (!card) {
        std::printf("no process-backed reversible tweak to apply\n");
        return 0;
    }
    monitor.start();
    QElapsedTimer op;
    op.start();
    card->toggle->click();
    run_until([&] { return !page.is_busy() && !card->is_checking(); });
    std::printf("apply of '%s' until its card shows '%s': %.1f ms, longest stall %.1f ms\n", qPrintable(card->meta().id),
                qPrintable(card->state_text()), op.nsecsElapsed() / 1e6, monitor.longest_ms());

    monitor.start();
    op.restart();
    card->toggle->click();
    run_until([&] { return !page.is_busy() && !card->is_checking(); });
    std::printf("restore until its card shows '%s': %.1f ms, longest stall %.1f ms\n", qPrintable(card->state_text()),
                op.nsecsElapsed() / 1e6, monitor.longest_ms());

    ui::state_check_pool()->waitForDone();
    return 0;
}
