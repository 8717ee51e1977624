// Bounded growth: the whole catalog applied and undone, round after round, on
// a fresh simulated machine. Prints the program folder's size at the end and
// the time of the last rounds against the first ones (with history and backup
// retention at its defaults, old runs and backups are pruned after every run).
//
// A round's wall time follows whatever else the machine runs at that moment,
// so the figure the aim is held to is the processor time the round cost (this
// process and the tools it started): work that grows with the folder grows it,
// another program's load does not. Medians of the first and last 10 rounds,
// with the wall-time ratio and the machine's load beside them.
//
//   bench_retention [ROUNDS]   (200 by default)

#include "bench_tweaks.h"
#include "catalog/tweak_catalog.h"
#include "core/engine/tweak_engine.h"
#include "core/logger.h"
#include "platform/simulated/simulated_machine.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

namespace {

qint64 folder_bytes(const QString &path)
{
    qint64 total = 0;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        total += QFileInfo(it.next()).size();
    return total;
}

qint64 count_files(const QString &path)
{
    qint64 n = 0;
    QDirIterator it(path, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::vector<double> head(const std::vector<double> &v, size_t n) { return {v.begin(), v.begin() + qMin(n, v.size())}; }
std::vector<double> tail(const std::vector<double> &v, size_t n) { return {v.end() - qMin(n, v.size()), v.end()}; }

// User and system time of this process and of the children it has waited for, in ms.
double processor_ms()
{
    double ms = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        if (getrusage(who, &usage) == 0)
            ms += (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
                  + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    }
    return ms;
}

// Rows per table of the journal, to show which of them still grows.
QString journal_rows(const QString &path)
{
    QStringList parts;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_rows"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery tables(db);
            tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
            while (tables.next()) {
                const QString table = tables.value(0).toString();
                QSqlQuery count(db);
                if (count.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)) && count.next())
                    parts.append(QStringLiteral("%1 %2").arg(table).arg(count.value(0).toLongLong()));
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_rows"));
    return parts.join(QStringLiteral(", "));
}

QByteArray load_average()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').mid(0, 3).join(' ') : QByteArray("unknown");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(10, QString::fromLocal8Bit(argv[1]).toInt()) : 200;
    BenchRoot root;
    set_console_logging(false);
    platform::sim::SimulatedMachine::set_setting(QStringLiteral("elevated"), QStringLiteral("1"));
    TweakEngine engine(nullptr, [] { return true; });
    engine.register_many(get_all_tweaks());
    QStringList ids;
    for (const TweakPtr &tweak : engine.get_all())
        ids << tweak->meta.id;

    std::printf("load average at the start: %s\n", load_average().constData());
    std::vector<double> times, cpu;
    QElapsedTimer timer;
    for (int round = 1; round <= rounds; ++round) {
        timer.start();
        const double started = processor_ms();
        engine.apply_tweaks(ids, false, true);
        const std::optional<qint64> run = engine.journal().last_undoable_run();
        if (run)
            engine.undo_run(*run, true);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(processor_ms() - started);
        if (round == 1 || round % 25 == 0) {
            std::printf("round %3d: %.0f ms wall, %.0f ms processor, folder %.1f MB; journal rows: %s\n", round,
                        times.back(), cpu.back(), folder_bytes(root.path()) / 1048576.0,
                        qPrintable(journal_rows(QDir(root.path()).filePath(QStringLiteral("journal/journal.db")))));
            std::fflush(stdout);
        }
    }
    constexpr size_t Edge = 10;
    const double size = folder_bytes(root.path()) / 1048576.0;
    std::printf("%d rounds of apply-all (%lld tweaks) and undo; load average at the end: %s\n", rounds,
                qlonglong(ids.size()), load_average().constData());
    std::printf("folder after the last round: %.1f MB (aim < 50 MB): journal %.1f MB, backups %.1f MB in %lld files, "
                "logs %.1f MB, machine %.1f MB\n",
                size, folder_bytes(QDir(root.path()).filePath("journal")) / 1048576.0,
                folder_bytes(QDir(root.path()).filePath("backups")) / 1048576.0,
                count_files(QDir(root.path()).filePath("backups")),
                folder_bytes(QDir(root.path()).filePath("logs")) / 1048576.0,
                folder_bytes(QDir(root.path()).filePath("sim")) / 1048576.0);
    const double cpu_ratio = median(tail(cpu, Edge)) / median(head(cpu, Edge));
    std::printf("round processor time: median of the first %zu %.0f ms, of the last %zu %.0f ms: last/first %.2fx "
                "(aim <= 1.2x)\n",
                Edge, median(head(cpu, Edge)), Edge, median(tail(cpu, Edge)), cpu_ratio);
    std::printf("round wall time: first %.0f ms, last %.0f ms; median of the first %zu %.0f ms, of the last %zu %.0f ms: "
                "last/first %.2fx (follows the machine's load)\n",
                times.front(), times.back(), Edge, median(head(times, Edge)), Edge, median(tail(times, Edge)),
                median(tail(times, Edge)) / median(head(times, Edge)));
    // Once the history holds its limit (100 runs: round 50 on), rounds should
    // cost the same from then on.
    if (rounds >= 120) {
        const std::vector<double> full(times.begin() + 100, times.begin() + 110);
        const std::vector<double> cpu_full(cpu.begin() + 100, cpu.begin() + 110);
        std::printf("with the history full (rounds 101-110): median %.0f ms wall, %.0f ms processor; the last %zu "
                    "against them: %.2fx wall, %.2fx processor\n",
                    median(full), median(cpu_full), Edge, median(tail(times, Edge)) / median(full),
                    median(tail(cpu, Edge)) / median(cpu_full));
    }
    std::printf("%s\n", size < 50 && cpu_ratio <= 1.2 ? "within both aims" : "OUTSIDE AN AIM");
    return 0;
}
