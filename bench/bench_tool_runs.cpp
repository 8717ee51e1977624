// How long one state query through a simulated tool takes: the process start,
// the tool's work on the simulated machine and the wait, as run_tool sees it.
#include "platform/process_runner.h"
#include "platform/program_root.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

void measure(const char *label, const QString &tool, const QStringList &arguments, int runs)
{
    QList<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        const platform::ProcessResult r = platform::run_tool(tool, arguments, 60000);
        ms.append(clock.nsecsElapsed() / 1e6);
        if (!r.ok()) {
            std::printf("%s: failed: %s\n", label, qPrintable(r.error_text + r.output + r.error_output));
            return;
        }
    }
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms)
        sum += v;
    std::printf("%-36s runs %3d  median %6.2f ms  p90 %6.2f ms  mean %6.2f ms\n", label, runs, ms[runs / 2],
                ms[runs * 9 / 10], sum / runs);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    platform::set_program_root(root.path());
    qputenv("TOVIK_SIM_DIR", QDir(root.path()).filePath(QStringLiteral("sim")).toUtf8());

    constexpr int Runs = 100;
    measure("first run (seeds a new machine)", QStringLiteral("sc"), {QStringLiteral("qc"), QStringLiteral("Fax")}, 1);
    measure("sc qc", QStringLiteral("sc"), {QStringLiteral("qc"), QStringLiteral("DiagTrack")}, Runs);
    measure("powershell state check", QStringLiteral("powershell"),
            {QStringLiteral("-NoProfile"), QStringLiteral("-ExecutionPolicy"), QStringLiteral("Bypass"),
             QStringLiteral("-Command"),
             QStringLiteral("if((Get-MMAgent).MemoryCompression -eq $false){'APPLIED'}else{'DEFAULT'}")},
            Runs);
    measure("netsh interface show interface", QStringLiteral("netsh"),
            {QStringLiteral("interface"), QStringLiteral("show"), QStringLiteral("interface")}, Runs);
    return 0;
}
