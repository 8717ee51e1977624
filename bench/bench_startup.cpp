// Start-up cost of the program against a bare Qt Widgets floor.
//
// Runs build/bin/toviks-optimizer on a fresh program root and simulated
// machine until its main window is shown with every tweak card in its state,
// then the same measurement for a bare program (this benchmark started with
// --floor N) that shows one window holding N plain widgets. Prints wall time
// from process start and peak resident memory for both, and their ratios.
//
// Usage: bench_startup [runs]   (needs a display: run under xvfb-run)

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

extern char **environ;

namespace {

struct Run
{
    double ms = 0;
    long peakKiB = 0;
    bool ok = false;
};

Run measure(const QString &program, const QStringList &args, const QStringList &extraEnv, const QString &reportPath)
{
    QFile::remove(reportPath);
    std::vector<QByteArray> argStore{program.toLocal8Bit()};
    for (const QString &a : args)
        argStore.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<QByteArray> envStore;
    for (char **e = environ; *e; ++e)
        envStore.emplace_back(*e);
    for (const QString &e : extraEnv)
        envStore.push_back(e.toLocal8Bit());
    std::vector<char *> envp;
    for (QByteArray &e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    Run run;
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0)
        return run;
    while (!QFile::exists(reportPath) && clock.elapsed() < 120000) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return run; // ended before it was ready
        QThread::usleep(500);
    }
    run.ms = double(clock.nsecsElapsed()) / 1e6;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.peakKiB = usage.ru_maxrss;
    run.ok = QFile::exists(reportPath);
    return run;
}

int floorProgram(int argc, char *argv[], int widgets)
{
    QApplication app(argc, argv);
    QWidget window;
    auto *scroll = new QScrollArea(&window);
    auto *content = new QWidget;
    auto *grid = new QGridLayout(content);
    for (int i = 0; i < widgets; ++i) {
        if (i % 2)
            grid->addWidget(new QLabel(QStringLiteral("Label %1").arg(i)), i / 4, i % 4);
        else
            grid->addWidget(new QPushButton(QStringLiteral("Button %1").arg(i)), i / 4, i % 4);
    }
    scroll->setWidget(content);
    auto *layout = new QGridLayout(&window);
    layout->addWidget(scroll);
    window.resize(1280, 800);
    window.show();
    QTimer::singleShot(0, &app, [] {
        QFile file(qEnvironmentVariable("TOVIK_STARTUP_REPORT"));
        if (file.open(QIODevice::WriteOnly))
            file.write("ready\n");
        file.close();
        QCoreApplication::exit(0);
    });
    return app.exec();
}

int readWidgetCount(const QString &report)
{
    QFile file(report);
    if (!file.open(QIODevice::ReadOnly))
        return 1000;
    const QList<QByteArray> words = file.readAll().split(' ');
    return words.size() > 1 ? std::max(1, words.at(1).trimmed().toInt()) : 1000;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 3 && qstrcmp(argv[1], "--floor") == 0)
        return floorProgram(argc, argv, QByteArray(argv[2]).toInt());

    const int runs = argc >= 2 ? std::max(1, QByteArray(argv[1]).toInt()) : 3;
    QCoreApplication app(argc, argv);
    const QString benchDir = QCoreApplication::applicationDirPath();
    const QString program = QDir(benchDir).filePath(QStringLiteral("../bin/toviks-optimizer"));
    const QString self = QCoreApplication::applicationFilePath();
    if (!QFile::exists(program)) {
        std::fprintf(stderr, "program not found: %s\n", qPrintable(program));
        return 1;
    }

    int widgetCount = 0;
    std::vector<double> appMs, floorMs, appMem, floorMem;
    for (int i = 0; i < runs; ++i) {
        // A fresh program root each run: a copy of the program beside links to
        // its assets and tools, settings that skip the sign-in and welcome
        // pages and the rights prompt, and a new simulated machine.
        QTemporaryDir root;
        const QString binDir = QFileInfo(program).absolutePath();
        const QString copy = root.filePath(QStringLiteral("toviks-optimizer"));
        QFile::copy(program, copy);
        QFile::link(QDir(binDir).filePath(QStringLiteral("assets")), root.filePath(QStringLiteral("assets")));
        QFile::link(QDir(binDir).filePath(QStringLiteral("tools")), root.filePath(QStringLiteral("tools")));
        QDir(root.path()).mkpath(QStringLiteral("config"));
        QFile settings(root.filePath(QStringLiteral("config/settings.json")));
        if (settings.open(QIODevice::WriteOnly))
            settings.write(R"({"show_login": false, "show_welcome": false, "check_admin_on_start": false})");
        settings.close();
        const QString report = root.filePath(QStringLiteral("ready"));

        const Run a = measure(copy, {}, {QStringLiteral("TOVIK_SIM_DIR=") + root.filePath(QStringLiteral("sim")),
                                         QStringLiteral("TOVIK_STARTUP_REPORT=") + report,
                                         QStringLiteral("TOVIK_EXIT_WHEN_READY=1")},
                              report);
        if (!a.ok) {
            std::fprintf(stderr, "run %d: the program did not get ready\n", i);
            return 1;
        }
        if (widgetCount == 0)
            widgetCount = readWidgetCount(report);
        const Run f = measure(self, {QStringLiteral("--floor"), QString::number(widgetCount)},
                              {QStringLiteral("TOVIK_STARTUP_REPORT=") + report}, report);
        if (!f.ok) {
            std::fprintf(stderr, "run %d: the floor program did not get ready\n", i);
            return 1;
        }
        appMs.push_back(a.ms);
        floorMs.push_back(f.ms);
        appMem.push_back(a.peakKiB / 1024.0);
        floorMem.push_back(f.peakKiB / 1024.0);
    }
    const double am = median(appMs), fm = median(floorMs), amem = median(appMem), fmem = median(floorMem);
    std::printf("start-up to ready (median of %d): program %.0f ms, floor %.0f ms, ratio %.2f\n", runs, am, fm, am / fm);
    std::printf("peak memory (median of %d):      program %.1f MiB, floor %.1f MiB, ratio %.2f\n", runs, amem, fmem, amem / fmem);
    std::printf("floor widgets: %d\n", widgetCount);
    return 0;
}
