// Every speed aim of a change in one run: starts the benchmarks beside it
// (each measures its own floor in the same run), passes their output through,
// and ends with one line per aim, its figure, its floor and whether it holds:
//   - one registry tweak and one PowerShell tweak from the click to Applied,
//     with 500 ms tools, and the tool processes each started (bench_changes);
//   - "toviks-cli status" against the window's every-state time (bench_changes);
//   - a batch of 300 registry tweaks against its raw writes, read-backs and
//     files (bench_engine);
//   - start-up, as it is and pinned to two cores with taskset -c 0,1
//     (bench_startup, which needs a display).
//
// Usage: xvfb-run -a build/bench/bench_aims [startup runs]

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace {

struct Aim
{
    QString what;
    QString figure;
    QString aim;
    std::optional<bool> holds; // nothing: a figure printed for reference (start-up's ratios)
};

QString run(const QString &program, const QStringList &arguments, int limit_ms = 900000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(limit_ms)) {
        process.kill();
        process.waitForFinished();
    }
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    std::fputs(out.toUtf8().constData(), stdout);
    std::fflush(stdout);
    return out;
}

QRegularExpressionMatch find(const QString &text, const QString &pattern)
{
    return QRegularExpression(pattern, QRegularExpression::MultilineOption).match(text);
}

// A switch's line: "<what> <ms> ms  <n> tool process(es)  applied  floor <ms> ms ...".
Aim switch_aim(const QString &out, const QString &what, double limit_ms, int tools)
{
    const QRegularExpressionMatch m = find(
        out, QRegularExpression::escape(what) + QStringLiteral(R"(\s+([\d.]+) ms\s+(\d+) tool process\(es\)\s+(\S+)\s+floor\s+([\d.]+) ms)"));
    if (!m.hasMatch())
        return {what, QStringLiteral("no figure"), {}, false};
    const double ms = m.captured(1).toDouble();
    const int started = m.captured(2).toInt();
    const bool applied = m.captured(3) == QLatin1String("applied");
    return {what,
            QStringLiteral("%1 ms, %2 tool process(es)%3 (floor %4 ms)")
                .arg(ms, 0, 'f', 1)
                .arg(started)
                .arg(applied ? QString() : QStringLiteral(", NOT APPLIED"))
                .arg(m.captured(4)),
            QStringLiteral("<= %1 tools, <= %2 ms").arg(tools).arg(limit_ms), applied && ms <= limit_ms && started <= tools};
}

QList<Aim> startup_aims(const QString &out, const QString &how)
{
    const QRegularExpressionMatch m = find(
        out, QStringLiteral(R"(^first-screen ([\d.]+)x, all-states ([\d.]+)x, memory ([\d.]+)x, longest-stall (-?[\d.]+) ms)"));
    if (!m.hasMatch())
        return {{QStringLiteral("start-up") + how, QStringLiteral("no figure (is there a display?)"), {}, false}};
    const double stall = m.captured(4).toDouble();
    return {{QStringLiteral("start-up") + how,
             QStringLiteral("first screen %1x, all states %2x, memory %3x the floor")
                 .arg(m.captured(1), m.captured(2), m.captured(3)),
             QString(), std::nullopt},
            {QStringLiteral("longest stall") + how, QStringLiteral("%1 ms").arg(stall), QStringLiteral("<= 50 ms"),
             stall >= 0 && stall <= 50}};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QDir here(QCoreApplication::applicationDirPath());
    const QString startupRuns = argc >= 2 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("3");
    QList<Aim> aims;

    const QString changes = run(here.filePath(QStringLiteral("bench_changes")), {});
    aims.append(switch_aim(changes, QStringLiteral("registry tweak: click to Applied"), 150, 0));
    aims.append(switch_aim(changes, QStringLiteral("PowerShell tweak: click to Applied"), 1500, 2));
    const QRegularExpressionMatch window = find(changes, QStringLiteral(R"(window: every state known\s+([\d.]+) ms)"));
    const QRegularExpressionMatch status = find(changes, QStringLiteral(R"(toviks-cli status\s+(-?[\d.]+) ms)"));
    if (window.hasMatch() && status.hasMatch() && status.captured(1).toDouble() > 0) {
        const double ratio = status.captured(1).toDouble() / window.captured(1).toDouble();
        aims.append({QStringLiteral("toviks-cli status"),
                     QStringLiteral("%1 ms, %2x the window's %3 ms").arg(status.captured(1)).arg(ratio, 0, 'f', 2).arg(window.captured(1)),
                     QStringLiteral("<= 1.2x"), ratio <= 1.2});
    } else {
        aims.append({QStringLiteral("toviks-cli status"), QStringLiteral("no figure"), QStringLiteral("<= 1.2x"), false});
    }

    const QString engine = run(here.filePath(QStringLiteral("bench_engine")), {});
    const QRegularExpressionMatch batch = find(engine, QStringLiteral(R"(median of the rounds' ratios ([\d.]+)x)"));
    const QRegularExpressionMatch medians = find(
        engine, QStringLiteral(R"(batch apply with backups.*engine\s+([\d.]+) ms\s+raw\s+([\d.]+) ms)"));
    if (batch.hasMatch()) {
        aims.append({QStringLiteral("300-tweak batch"),
                     QStringLiteral("%1x its raw writes, read-backs and files (medians: %2 ms against %3 ms)")
                         .arg(batch.captured(1), medians.captured(1), medians.captured(2)),
                     QStringLiteral("<= 2x"), batch.captured(1).toDouble() <= 2.0});
    } else {
        aims.append({QStringLiteral("300-tweak batch"), QStringLiteral("no figure"), QStringLiteral("<= 2x"), false});
    }

    const QString startup = here.filePath(QStringLiteral("bench_startup"));
    aims.append(startup_aims(run(startup, {startupRuns}), QString()));
    const QString taskset = QStandardPaths::findExecutable(QStringLiteral("taskset"));
    if (taskset.isEmpty())
        aims.append({QStringLiteral("start-up on two cores"), QStringLiteral("taskset is not installed"), {}, false});
    else
        aims.append(startup_aims(run(taskset, {QStringLiteral("-c"), QStringLiteral("0,1"), startup, startupRuns}),
                                 QStringLiteral(" on two cores (taskset -c 0,1)")));

    std::printf("\n== bench_aims: every aim, each against its floor measured in this run ==\n");
    bool all = true;
    for (const Aim &a : aims) {
        const char *verdict = !a.holds ? "      " : *a.holds ? "holds " : "MISSED";
        all = all && a.holds.value_or(true);
        std::printf("%s  %-46s %s%s\n", verdict, qPrintable(a.what), qPrintable(a.figure),
                    a.aim.isEmpty() ? "" : qPrintable(QStringLiteral("  (aim: ") + a.aim + u')'));
    }
    std::printf("%s\n", all ? "every aim holds" : "some aim is missed");
    return all ? 0 : 1;
}
