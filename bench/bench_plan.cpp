// What seeing a plan first costs: the plan of the whole catalog and of the
// Quick Optimize set on the simulated machine, against the raw registry reads
// it makes; and the command-line tool's run time for its commonest commands.

#include "catalog/tweak_catalog.h"
#include "core/engine/quick_optimize.h"
#include "core/engine/tweak_engine.h"
#include "core/plan/change_planner.h"
#include "core/tweaks/registry_tweak.h"
#include "platform/program_root.h"
#include "platform/registry_backend.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

template <typename F>
double median_ms(int rounds, F &&work)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    platform::set_program_root(root.path());
    qputenv("TOVIK_SIM_DIR", QDir(root.path()).filePath("sim").toUtf8());

    TweakEngine engine(nullptr, [] { return false; });
    engine.register_many(get_all_tweaks());
    QStringList all;
    int values = 0;
    for (const TweakPtr &tweak : engine.get_all()) {
        all << tweak->meta.id;
        if (const auto *reg = dynamic_cast<const RegistryTweak *>(tweak.get()))
            values += reg->values_to_set.size();
    }
    const ChangePlanner planner(engine);
    planner.plan(all); // the machine is made from its seed on first use

    const double whole = median_ms(20, [&] { planner.plan(all); });
    const ChangePlanner journal = ChangePlanner::with_journal(engine);
    const double withJournal = median_ms(20, [&] { journal.plan(all); });
    const QStringList quick = quick_optimize_ids(engine.get_all(), 18);
    const double quickMs = median_ms(50, [&] { planner.plan(quick); });
    const double raw = median_ms(20, [&] {
        for (const TweakPtr &tweak : engine.get_all())
            if (const auto *reg = dynamic_cast<const RegistryTweak *>(tweak.get()))
                for (const RegistryValue &v : reg->values_to_set)
                    platform::registry().read(v.hive, v.path, v.name);
    });
    std::printf("plan of the whole catalog (%d tweaks, %d values): %.1f ms (raw reads alone %.1f ms)\n",
                int(all.size()), values, whole, raw);
    std::printf("the same with the journal's originals looked up: %.1f ms\n", withJournal);
    std::printf("plan of Quick Optimize (%d tweaks): %.2f ms\n", int(quick.size()), quickMs);

    // The tool, started as a user would, on the same machine.
    const QString bin = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
    const QString cli = root.filePath(QStringLiteral("toviks-cli"));
    if (!QFile::copy(bin + QStringLiteral("/toviks-cli"), cli) || !QFile::link(bin + QStringLiteral("/tools"), root.filePath("tools"))) {
        std::printf("toviks-cli not found beside the benchmarks; tool figures skipped\n");
        return 0;
    }
    for (const QStringList &args : {QStringList{"--version"}, QStringList{"list", "--json"}, QStringList{"status", "--json"},
                                    QStringList{"preview", "--preset", "Recommended", "--json"}}) {
        const double ms = median_ms(5, [&] {
            QProcess process;
            process.start(cli, args);
            process.waitForFinished(60000);
        });
        std::printf("toviks-cli %s: %.0f ms\n", qPrintable(args.join(u' ')), ms);
    }
    return 0;
}
