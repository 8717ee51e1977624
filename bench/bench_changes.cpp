// What one change costs with tools as slow as a real PowerShell start
// (500 ms): a single switch of a registry tweak and of a PowerShell tweak,
// through the engine as the window runs it, from the click until the state the
// card then shows is known, with the number of tool processes each started,
// each against the floor of the same work done without the safety steps; and
// "toviks-cli status" (the real program) against every state asked the way
// the window asks them, in the same run.

#include "catalog/tweak_catalog.h"
#include "bench_tweaks.h"
#include "core/change/change_service.h"
#include "core/engine/tweak_engine.h"
#include "core/engine/tweak_steps.h"
#include "core/tweaks/background_state.h"
#include "core/tweaks/powershell_tweak.h"
#include "core/tweaks/registry_tweak.h"
#include "core/tweaks/state_checks.h"
#include "platform/process_runner.h"
#include "platform/registry_backend.h"
#include "platform/simulated/simulated_machine.h"
#include "platform/simulated/simulated_system.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

#include <cstdio>

using platform::sim::SimulatedMachine;
using platform::sim::SimulatedSystem;

namespace {

constexpr int ToolDelayMs = 500;

struct Figure
{
    double ms = 0;
    qsizetype tools = 0;
    bool applied = false;
};

// The switch as the window runs it (the change service's check, run and
// read-back), and the state its card shows afterwards: the one the run read
// back, or the card's own check when the run read none.
Figure switch_on(TweakEngine &engine, const QString &id)
{
    const qsizetype before = SimulatedSystem::tool_calls().size();
    QElapsedTimer clock;
    clock.start();
    ChangeService service(engine);
    const ChangeResult result = service.run(service.check({id}), {RunKind::Switch, true, true});
    const ChangeOutcome outcome = result.outcomes.value(0);
    const QString state = outcome.state_after ? status_text(*outcome.state_after) : TweakSteps::state_of(*engine.get(id));
    Figure f;
    f.ms = clock.nsecsElapsed() / 1e6;
    f.tools = SimulatedSystem::tool_calls().size() - before;
    f.applied = outcome.applied && state == QLatin1String("applied");
    return f;
}

void print(const char *what, const Figure &f, double floorMs, const char *aim)
{
    std::printf("%-34s %9.1f ms  %2lld tool process(es)  %s  floor %8.1f ms  (%.2fx)  aim: %s\n", what, f.ms,
                static_cast<long long>(f.tools), f.applied ? "applied" : "NOT APPLIED", floorMs, f.ms / floorMs, aim);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    BenchRoot root;
    SimulatedMachine::set_setting(QStringLiteral("elevated"), QStringLiteral("1"));
    // A restore point of the last 24 hours, made by Windows itself.
    SimulatedSystem::add_restore_point(QStringLiteral("Windows Update"), QStringLiteral("APPLICATION_INSTALL"));
    SimulatedMachine::set_setting(QStringLiteral("tool_delay_ms"), QString::number(ToolDelayMs));

    TweakEngine engine;
    engine.register_many(get_all_tweaks());
    const QString registryId = QStringLiteral("ui_show_ext");
    const QString scriptId = QStringLiteral("perf_disable_mem_compression");
    if (!engine.get(registryId) || !engine.get(scriptId)) {
        std::printf("the catalog lacks %s or %s\n", qPrintable(registryId), qPrintable(scriptId));
        return 1;
    }

    // What the window does once, in the background, after it starts.
    QElapsedTimer clock;
    clock.start();
    qsizetype before = SimulatedSystem::tool_calls().size();
    engine.learn_restore_points();
    const double learnMs = clock.nsecsElapsed() / 1e6;
    const qsizetype learnTools = SimulatedSystem::tool_calls().size() - before;

    // Floors: the registry tweak's raw writes and reads; one tool run of the script.
    const auto &reg = static_cast<const RegistryTweak &>(*engine.get(registryId));
    clock.restart();
    for (const RegistryValue &v : reg.values_to_set) {
        const platform::RegistryData now = *platform::registry().read(v.hive, v.path, v.name);
        platform::registry().write(v.hive, v.path, v.name, now);
        platform::registry().read(v.hive, v.path, v.name);
    }
    const double registryFloor = clock.nsecsElapsed() / 1e6;
    const auto &script = static_cast<const PowerShellTweak &>(*engine.get(scriptId));
    clock.restart();
    PowerShellTweak::run_ps(script.state_check_script);
    const double toolFloor = clock.nsecsElapsed() / 1e6;

    const Figure registry = switch_on(engine, registryId);
    const Figure powershell = switch_on(engine, scriptId);

    std::printf("\n== bench_changes: one switch, tools slowed to %d ms a process ==\n", ToolDelayMs);
    std::printf("%-34s %9.1f ms  %2lld tool process(es)  (once, in the background after start-up)\n",
                "newest restore point read", learnMs, static_cast<long long>(learnTools));
    print("registry tweak: click to Applied", registry, registryFloor, "0 tools, <= 150 ms");
    print("PowerShell tweak: click to Applied", powershell, toolFloor, "<= 2 tools, <= 1500 ms");

    // Every state, as the window asks them: the PowerShell checks together in
    // one task, every other check on its own, on a pool of at least eight threads.
    const QList<TweakPtr> all = engine.get_all();
    before = SimulatedSystem::tool_calls().size();
    clock.restart();
    {
        QThreadPool pool;
        pool.setMaxThreadCount(std::max(8, QThread::idealThreadCount()));
        QList<TweakPtr> scripts;
        for (const TweakPtr &tweak : all) {
            if (checked_by_script(*tweak)) {
                scripts.append(tweak);
                continue;
            }
            pool.start([tweak] {
                try {
                    background_state_of(*tweak);
                } catch (...) {
                }
            });
        }
        pool.start([scripts] { script_states(scripts); });
        pool.waitForDone();
    }
    const double windowMs = clock.nsecsElapsed() / 1e6;
    const qsizetype windowTools = SimulatedSystem::tool_calls().size() - before;

    // The real toviks-cli, beside this machine's program root.
    const QString bin = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin"));
    const QString cli = QDir(root.path()).filePath(QStringLiteral("toviks-cli"));
    QFile::copy(QDir(bin).filePath(QStringLiteral("toviks-cli")), cli);
    QFile::link(QDir(bin).filePath(QStringLiteral("tools")), QDir(root.path()).filePath(QStringLiteral("tools")));
    const auto run_cli = [&](const QStringList &arguments, qsizetype *tools) {
        const qsizetype was = SimulatedSystem::tool_calls().size();
        QProcess process;
        QElapsedTimer timer;
        timer.start();
        process.start(cli, arguments);
        process.waitForFinished(120000);
        const double ms = timer.nsecsElapsed() / 1e6;
        *tools = SimulatedSystem::tool_calls().size() - was;
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 ? ms : -1.0;
    };
    qsizetype statusTools = 0;
    const double statusMs = run_cli({QStringLiteral("status")}, &statusTools);
    qsizetype applyTools = 0;
    const double applyMs = run_cli({QStringLiteral("apply"), QStringLiteral("ui_show_extensions"), QStringLiteral("--yes")},
                                   &applyTools);

    std::printf("%-34s %9.1f ms  %2lld tool process(es)  (%d tweaks)\n", "window: every state known", windowMs,
                static_cast<long long>(windowTools), int(all.size()));
    std::printf("%-34s %9.1f ms  %2lld tool process(es)  %.2fx the window  aim: <= 1.2x\n", "toviks-cli status", statusMs,
                static_cast<long long>(statusTools), statusMs / windowMs);
    std::printf("%-34s %9.1f ms  %2lld tool process(es)  (a new process: the newest point is read once)\n",
                "toviks-cli apply (registry tweak)", applyMs, static_cast<long long>(applyTools));
    return 0;
}
