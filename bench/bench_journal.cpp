// What the change journal costs: a batch of registry tweaks applied through the
// engine (value backups, journal rows, every write read back) against the
// batch as it was before the journal (value backups, writes not read back),
// in alternating rounds of the same run; and how restoring from backups
// grows with the backup folder (5,000 old files against 10).

#include "core/engine/tweak_engine.h"
#include "bench_tweaks.h"
#include "core/tweaks/registry_tweak.h"
#include "platform/program_root.h"
#include "platform/registry_backend.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Tweaks = 300;
constexpr int Rounds = 7;
constexpr int Restored = 230;

QStringList idsOf(const QList<TweakPtr> &tweaks)
{
    QStringList ids;
    for (const TweakPtr &t : tweaks)
        ids.append(t->meta.id);
    return ids;
}

// The batch before the journal: backup, then the raw writes.
void batchWithBackupsOnly(TweakEngine &engine, const QList<TweakPtr> &tweaks)
{
    for (const TweakPtr &t : tweaks) {
        engine.backup().create_backup(t->meta.id, t->get_current_values(), t->meta.description);
        for (const RegistryValue &v : static_cast<const RegistryTweak &>(*t).values_to_set)
            platform::registry().write(v.hive, v.path, v.name, {v.type, v.value});
    }
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Restores `Restored` tweaks that only backups know, with `old` other backups in the folder.
double restoreFromBackups(int old)
{
    BenchRoot root;
    TweakEngine engine(nullptr, [] { return false; });
    const QList<TweakPtr> tweaks = make_bench_tweaks(Tweaks, QStringLiteral("r")).mid(0, Restored);
    engine.register_many(tweaks);
    // Old files of other tweaks, written plainly (they only have to be there).
    QDir().mkpath(engine.backup().backup_dir);
    for (int i = 0; i < old; ++i) {
        const QString id = QStringLiteral("old_tweak_%1").arg(i % 400);
        QFile file(QDir(engine.backup().backup_dir)
                       .filePath(QStringLiteral("%1_20240101_%2.json").arg(id).arg(100000 + i / 400)));
        if (file.open(QIODevice::WriteOnly))
            file.write(BackupManager::serialize(id, "2024-01-01T10:00:00", "old", {{"HKCU\\Software\\Old\\V", i}}));
    }
    for (const TweakPtr &t : tweaks) {
        engine.backup().create_backup(t->meta.id, t->get_current_values(), t->meta.description);
        t->apply(); // behind the journal's back: an apply of an older version
    }
    // A fresh engine, as after a restart: nothing of the folder is known yet.
    TweakEngine fresh(nullptr, [] { return false; });
    fresh.register_many(tweaks);
    QElapsedTimer timer;
    timer.start();
    int ok = 0;
    for (const TweakPtr &t : tweaks)
        ok += fresh.restore_tweak(t->meta.id).success;
    const double ms = timer.nsecsElapsed() / 1e6;
    if (ok != Restored)
        std::printf("warning: %d of %d restored\n", ok, Restored);
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    BenchRoot root;

    TweakEngine engine(nullptr, [] { return false; });
    const QList<TweakPtr> journaled = make_bench_tweaks(Tweaks, QStringLiteral("j"));
    const QList<TweakPtr> plain = make_bench_tweaks(Tweaks, QStringLiteral("p"));
    engine.register_many(journaled);
    engine.register_many(plain);
    const QStringList ids = idsOf(journaled);
    platform::registry().read("HKCU", "Software", "warm-up");

    std::vector<double> journalMs;
    std::vector<double> plainMs;
    int ok = 0;
    QElapsedTimer timer;
    for (int round = 0; round < Rounds; ++round) {
        timer.start();
        for (const TweakResult &r : engine.apply_tweaks(ids, false, true))
            ok += r.success;
        journalMs.push_back(timer.nsecsElapsed() / 1e6);
        timer.start();
        batchWithBackupsOnly(engine, plain);
        plainMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double withJournal = median(journalMs);
    const double before = median(plainMs);
    // The machine's load drifts; a ratio within one round sees the same load on both sides.
    std::vector<double> roundRatios;
    for (size_t i = 0; i < journalMs.size(); ++i)
        roundRatios.push_back(journalMs[i] / plainMs[i]);

    std::vector<double> few;
    std::vector<double> many;
    for (int round = 0; round < 3; ++round) {
        few.push_back(restoreFromBackups(10));
        many.push_back(restoreFromBackups(5000));
    }
    const double restore10 = median(few);
    const double restore5000 = median(many);

    std::printf("\n== bench_journal: %d registry tweaks, %d rounds (medians) ==\n", Tweaks, Rounds);
    std::printf("batch applies that succeeded: %d of %d\n", ok, Tweaks * Rounds);
    std::printf("batch with journal + read-back %9.2f ms   batch with backups only %9.2f ms   ratio %.2fx"
                " (median of the rounds' own ratios %.2fx)\n",
                withJournal, before, withJournal / before, median(roundRatios));
    std::printf("restore of %d tweaks from backups (3 rounds): with 10 old files %9.2f ms, with 5000 %9.2f ms   ratio %.2fx\n",
                Restored, restore10, restore5000, restore5000 / restore10);
    return 0;
}
