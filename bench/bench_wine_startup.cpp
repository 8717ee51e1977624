// Start-up of the Windows program under Wine beside the Linux program.
//
// Two milestones, each written by the program to $TOVIK_STARTUP_REPORT: the
// login page on screen (a fresh program root), and the main window shown with
// every tweak card in its state (settings that skip the login and welcome
// pages). Wall time from process start. Under Wine the first run in a fresh
// prefix is reported apart (cold); the others give the median (warm).
//
// Usage: bench_wine_startup [runs]   (needs a display: run under xvfb-run;
// the Windows program comes from scripts/build-windows.sh, or $TOVIK_WINDOWS_BIN)

#include "../tests/e2e/wine/wine_session.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#ifndef TOVIK_WINDOWS_BIN
#define TOVIK_WINDOWS_BIN ""
#endif

namespace {

const char *SkipPages = R"({"show_login": false, "show_welcome": false, "check_admin_on_start": false})";

// Starts the program with start(), waits for the report file, stops it; ms or -1.
double timeToReport(const std::function<void(QProcess &)> &start, const QString &report, bool endsItself,
                    int limitMs = 180000)
{
    QFile::remove(report);
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    start(process);
    double ms = -1;
    while (clock.elapsed() < limitMs) {
        if (QFile::exists(report)) {
            ms = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
        if (process.state() == QProcess::NotRunning && !process.waitForStarted(0))
            break;
        QThread::usleep(1000);
    }
    if (!process.waitForFinished(ms >= 0 && endsItself ? 15000 : 0)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return ms;
}

void writeSettings(const QString &root, const char *json)
{
    QDir(root).mkpath(QStringLiteral("config"));
    QFile settings(QDir(root).filePath(QStringLiteral("config/settings.json")));
    QFile::remove(settings.fileName());
    if (json && settings.open(QIODevice::WriteOnly))
        settings.write(json);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

struct Figures
{
    double loginCold = -1, mainCold = -1;
    std::vector<double> login, main;
};

Figures linuxFigures(const QString &program, int runs)
{
    Figures f;
    for (int i = 0; i < runs; ++i) {
        for (const bool toMain : {false, true}) {
            QTemporaryDir root;
            const QString binDir = QFileInfo(program).absolutePath();
            QFile::copy(program, root.filePath(QStringLiteral("toviks-optimizer")));
            QFile::link(QDir(binDir).filePath(QStringLiteral("assets")), root.filePath(QStringLiteral("assets")));
            QFile::link(QDir(binDir).filePath(QStringLiteral("tools")), root.filePath(QStringLiteral("tools")));
            writeSettings(root.path(), toMain ? SkipPages : nullptr);
            const QString report = root.filePath(QStringLiteral("ready"));
            const double ms = timeToReport(
                [&](QProcess &p) {
                    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                    env.insert(QStringLiteral("TOVIK_SIM_DIR"), root.filePath(QStringLiteral("sim")));
                    env.insert(QStringLiteral("TOVIK_STARTUP_REPORT"), report);
                    env.insert(QStringLiteral("TOVIK_EXIT_WHEN_READY"), QStringLiteral("1"));
                    p.setProcessEnvironment(env);
                    p.start(root.filePath(QStringLiteral("toviks-optimizer")), {});
                },
                report, toMain);
            (toMain ? f.main : f.login).push_back(ms);
        }
    }
    return f;
}

Figures wineFigures(const QString &wine64, const QString &windowsBin, int runs, QString *error)
{
    Figures f;
    WineSession wine(wine64, windowsBin);
    QElapsedTimer clock;
    clock.start();
    if (!wine.prepare(error))
        return f;
    std::printf("Wine prefix created in %.1f s\n", clock.elapsed() / 1000.0);
    const QString report = QDir(wine.root()).filePath(QStringLiteral("ready"));
    for (int i = 0; i <= runs; ++i) {
        for (const bool toMain : {false, true}) {
            writeSettings(wine.root(), toMain ? SkipPages : nullptr);
            QFile::remove(QDir(wine.root()).filePath(QStringLiteral("config/session.json")));
            const double ms = timeToReport(
                [&](QProcess &p) {
                    QProcessEnvironment extra;
                    extra.insert(QStringLiteral("TOVIK_STARTUP_REPORT"), WineSession::windows_path(report));
                    extra.insert(QStringLiteral("TOVIK_EXIT_WHEN_READY"), QStringLiteral("1"));
                    wine.start(p, QStringLiteral("toviks-optimizer.exe"), {}, extra);
                },
                report, toMain);
            if (i == 0)
                (toMain ? f.mainCold : f.loginCold) = ms;
            else
                (toMain ? f.main : f.login).push_back(ms);
        }
    }
    return f;
}

void printRow(const char *what, double login, double main)
{
    const auto cell = [](double ms) { return ms < 0 ? QStringLiteral("failed") : QString::number(ms, 'f', 0) + " ms"; };
    std::printf("%-24s %14s %14s\n", what, qPrintable(cell(login)), qPrintable(cell(main)));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc >= 2 ? std::max(1, QByteArray(argv[1]).toInt()) : 3;
    const QString linuxProgram =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/toviks-optimizer"));
    QString windowsBin = qEnvironmentVariable("TOVIK_WINDOWS_BIN", QStringLiteral(TOVIK_WINDOWS_BIN));
    QString wine64 = qEnvironmentVariable("TOVIK_WINE64");
    if (wine64.isEmpty())
        wine64 = QFile::exists(QStringLiteral("/usr/lib/wine/wine64")) ? QStringLiteral("/usr/lib/wine/wine64")
                                                                      : QStringLiteral("wine64");
    if (!QFile::exists(QDir(windowsBin).filePath(QStringLiteral("toviks-optimizer.exe")))) {
        std::fprintf(stderr, "no Windows program in '%s': run scripts/build-windows.sh\n", qPrintable(windowsBin));
        return 1;
    }

    const Figures lin = linuxFigures(linuxProgram, runs);
    QString error;
    const Figures win = wineFigures(wine64, windowsBin, runs, &error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "Wine: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("start-up, median of %d runs  %14s %14s\n", runs, "login page", "main window");
    printRow("Linux (simulated machine)", median(lin.login), median(lin.main));
    printRow("Wine, warm", median(win.login), median(win.main));
    printRow("Wine, cold (first run)", win.loginCold, win.mainCold);
    return 0;
}
