// Start-up cost of the program against a fair floor.
//
// Runs build/bin/toviks-optimizer on a fresh program root and simulated
// machine until every tweak's state is known, and one second beyond; the
// program reports when the first screen of tweak cards showed their states,
// when every state was known, and how many widgets that first screen holds. The floor is this benchmark
// started with --floor N: the same 450 ms of waits the start-up sequence
// prescribes (100 ms on the loading page, 350 ms on the greeting), then one
// window holding N plain widgets. Prints both and their ratios, then the
// longest interface stall bench_tweaks_page reports, and ends with one line:
//   first-screen 1.42x, all-states 1.87x, memory 1.31x, longest-stall 38 ms
//
// Usage: bench_startup [runs] [program]   (needs a display: run under xvfb-run)
//   BENCH_FLOOR_WIDGETS=N fixes the floor's widget count (for a program that
//   does not report its first screen).

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QProcess>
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
#include <functional>
#include <utility>
#include <cstdio>
#include <vector>

extern char **environ;

namespace {

// Both programs run on this long once ready, so that work a program leaves
// for idle moments (the cards a screen ahead) counts towards its peak memory.
constexpr int SettleMs = 1000;

qint64 monotonicMs()
{
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

struct Run
{
    double ms = 0;          // until the report appeared
    double firstScreenMs = 0;
    double allStatesMs = 0;
    int widgets = 0;
    long peakKiB = 0;
    bool ok = false;
};

// The report's "key value" lines; a report without them (an older program
// writes "ready N") counts its appearance as both moments.
void readReport(const QString &path, qint64 spawnedAt, Run &run)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    run.firstScreenMs = run.allStatesMs = run.ms;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        if (words.size() != 2)
            continue;
        const qint64 value = words.at(1).toLongLong();
        if (words.at(0) == "first-screen")
            run.firstScreenMs = double(value - spawnedAt);
        else if (words.at(0) == "all-states")
            run.allStatesMs = double(value - spawnedAt);
        else if (words.at(0) == "widgets" || words.at(0) == "ready")
            run.widgets = int(value);
    }
}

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
    const qint64 spawnedAt = monotonicMs();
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
    readReport(reportPath, spawnedAt, run);
    return run;
}

// Calls done once, after the first paint of the widget it watches.
class PaintWatch : public QObject
{
public:
    PaintWatch(QObject *parent, std::function<void()> done) : QObject(parent), m_done(std::move(done)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_done)
            QTimer::singleShot(0, this, std::exchange(m_done, nullptr));
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_done;
};

int floorProgram(int argc, char *argv[], int widgets)
{
    QApplication app(argc, argv);
    QWidget window;
    // The start-up sequence's own waits come first, as in the program.
    QTimer::singleShot(100, &app, [&] {
        QTimer::singleShot(350, &app, [&] {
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
            // Ready once its widgets have been painted: on a busy machine the
            // display may not have asked for them yet when show() returns.
            content->installEventFilter(new PaintWatch(content, [] {
                QFile file(qEnvironmentVariable("TOVIK_STARTUP_REPORT"));
                if (file.open(QIODevice::WriteOnly))
                    file.write("ready\n");
                file.close();
                QTimer::singleShot(SettleMs, qApp, [] { QCoreApplication::exit(0); });
            }));
            window.show();
        });
    });
    return app.exec();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

// The longest stall bench_tweaks_page prints on its last line ("longest-stall N ms").
double tweaksPageStall(const QString &benchDir)
{
    QProcess bench;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    bench.setProcessEnvironment(env);
    bench.start(QDir(benchDir).filePath(QStringLiteral("bench_tweaks_page")), {});
    if (!bench.waitForFinished(600000))
        return -1;
    const QByteArray out = bench.readAllStandardOutput();
    std::fputs(out.constData(), stdout);
    const QList<QByteArray> lines = out.trimmed().split('\n');
    const QList<QByteArray> words = lines.isEmpty() ? QList<QByteArray>() : lines.last().split(' ');
    return words.size() >= 2 && words.at(0) == "longest-stall" ? words.at(1).toDouble() : -1;
}

int main(int argc, char *argv[])
{
    if (argc >= 3 && qstrcmp(argv[1], "--floor") == 0)
        return floorProgram(argc, argv, QByteArray(argv[2]).toInt());

    const int runs = argc >= 2 ? std::max(1, QByteArray(argv[1]).toInt()) : 3;
    QCoreApplication app(argc, argv);
    const QString benchDir = QCoreApplication::applicationDirPath();
    const QString program = argc >= 3 ? QString::fromLocal8Bit(argv[2])
                                      : QDir(benchDir).filePath(QStringLiteral("../bin/toviks-optimizer"));
    const QString self = QCoreApplication::applicationFilePath();
    if (!QFile::exists(program)) {
        std::fprintf(stderr, "program not found: %s\n", qPrintable(program));
        return 1;
    }

    int widgetCount = qEnvironmentVariableIntValue("BENCH_FLOOR_WIDGETS");
    std::vector<double> firstMs, allMs, floorMs, appMem, floorMem;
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
                                         QStringLiteral("TOVIK_EXIT_WHEN_READY=1"),
                                         QStringLiteral("TOVIK_EXIT_SETTLE_MS=%1").arg(SettleMs)},
                              report);
        if (!a.ok) {
            std::fprintf(stderr, "run %d: the program did not get ready\n", i);
            return 1;
        }
        if (widgetCount == 0)
            widgetCount = std::max(1, a.widgets);
        const Run f = measure(self, {QStringLiteral("--floor"), QString::number(widgetCount)},
                              {QStringLiteral("TOVIK_STARTUP_REPORT=") + report}, report);
        if (!f.ok) {
            std::fprintf(stderr, "run %d: the floor program did not get ready\n", i);
            return 1;
        }
        firstMs.push_back(a.firstScreenMs);
        allMs.push_back(a.allStatesMs);
        floorMs.push_back(f.ms);
        appMem.push_back(a.peakKiB / 1024.0);
        floorMem.push_back(f.peakKiB / 1024.0);
    }
    const double first = median(firstMs), all = median(allMs), fm = median(floorMs);
    const double amem = median(appMem), fmem = median(floorMem);
    std::printf("floor: %d widgets shown after the start-up waits (450 ms)\n", widgetCount);
    std::printf("first screen of cards in their state (median of %d): program %.0f ms, floor %.0f ms\n", runs, first, fm);
    std::printf("every state known (median of %d):                    program %.0f ms, floor %.0f ms\n", runs, all, fm);
    std::printf("peak memory (median of %d):                          program %.1f MiB, floor %.1f MiB\n", runs, amem, fmem);
    std::fflush(stdout);
    const double stall = tweaksPageStall(benchDir);
    std::printf("first-screen %.2fx, all-states %.2fx, memory %.2fx, longest-stall %.0f ms\n", first / fm, all / fm,
                amem / fmem, stall);
    return 0;
}
