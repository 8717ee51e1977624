#include "core/logger.h"
#include "support/test_root.h"

#include <QDate>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QThread>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

namespace {

// Sends standard output into a file until finish() (the console handler writes to stdout).
class StdoutCapture
{
public:
    StdoutCapture()
    {
        m_file.open();
        std::fflush(stdout);
        m_saved = ::dup(STDOUT_FILENO);
        ::dup2(m_file.handle(), STDOUT_FILENO);
    }
    ~StdoutCapture() { restore(); }

    QString finish()
    {
        restore();
        QFile f(m_file.fileName());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stdout);
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void touch(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("old\n");
}

const QString Stamp = QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d");

} // namespace

class TestLogger final : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_root = std::make_unique<TestRoot>(); }
    void cleanup() { m_root.reset(); }

    void lineFormatAndOutputs_data();
    void lineFormatAndOutputs();
    void twoLoggersWriteEachRecordOnce();
    void messageFormatting_data();
    void messageFormatting();
    void exceptionTraceFollowsRecord();
    void outsideTextCannotForgeARecord();
    void dayFileIsAppendedAcrossRuns();
    void clearLogsCountsAndLoggingGoesOn();
    void unusableLogFolderIsReported();
    void threadsWriteWholeLines();

private:
    std::unique_ptr<TestRoot> m_root;
};

void TestLogger::lineFormatAndOutputs_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("padded");
    QTest::addColumn<bool>("onConsole");
    QTest::newRow("debug to file only") << int(LogLevel::Debug) << "DEBUG   " << false;
    QTest::newRow("info padded by four") << int(LogLevel::Info) << "INFO    " << true;
    QTest::newRow("warning") << int(LogLevel::Warning) << "WARNING " << true;
    QTest::newRow("error") << int(LogLevel::Error) << "ERROR   " << true;
    QTest::newRow("critical fills the width") << int(LogLevel::Critical) << "CRITICAL" << true;
}

void TestLogger::lineFormatAndOutputs()
{
    QFETCH(int, level);
    QFETCH(QString, padded);
    QFETCH(bool, onConsole);
    StdoutCapture console;
    get_logger("Config").log(LogLevel(level), "Settings saved.");
    const QString shown = console.finish();

    const QRegularExpression line("^" + Stamp + " \\| " + padded + " \\| Config \\| Settings saved\\.\\n$");
    QVERIFY2(line.match(readFile(get_log_path())).hasMatch(), qPrintable(readFile(get_log_path())));
    if (onConsole)
        QVERIFY2(line.match(shown).hasMatch(), qPrintable(shown));
    else
        QCOMPARE(shown, QString());
}

void TestLogger::twoLoggersWriteEachRecordOnce()
{
    QCOMPARE(&get_logger("Config"), &get_logger("Config"));
    QCOMPARE(get_logger().name(), QString("ZedodiVodorurov"));
    StdoutCapture console;
    get_logger("Config").info("from %s", "config");
    get_logger("Main").info("from %s", "main");
    get_logger("Config").info("again");
    const QString shown = console.finish();
    const QString file = readFile(get_log_path());
    for (const QString &text : {shown, file}) {
        QCOMPARE(text.count("| Config | from config\n"), 1);
        QCOMPARE(text.count("| Main | from main\n"), 1);
        QCOMPARE(text.count("| Config | again\n"), 1);
        QCOMPARE(text.count('\n'), 3);
    }
}

void TestLogger::messageFormatting_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("string and int") << "%s has %d" << QVariantList{"Ana", 5} << "Ana has 5";
    QTest::newRow("precision") << "%.2f s" << QVariantList{3.14159} << "3.14 s";
    QTest::newRow("int from %i") << "%i" << QVariantList{qint64(-7)} << "-7";
    QTest::newRow("literal percent") << "100%% done %s" << QVariantList{"now"} << "100% done now";
    QTest::newRow("percent in argument not rescanned") << "%s|%s" << QVariantList{"%s", "b"} << "%s|b";
    QTest::newRow("missing argument keeps placeholder") << "%s and %s" << QVariantList{"a"} << "a and %s";
    QTest::newRow("bool, null and list") << "%s %s %s"
                                         << QVariantList{true, QVariant(), QStringList{"a", "b"}}
                                         << "True None [a, b]";
    QTest::newRow("unicode") << "%s" << QVariantList{QString::fromUtf8("Zoë 🚀")} << QString::fromUtf8("Zoë 🚀");
}

void TestLogger::messageFormatting()
{
    QFETCH(QString, format);
    QFETCH(QVariantList, args);
    QFETCH(QString, message);
    QCOMPARE(Logger::format_message(format.toUtf8().constData(), args), message);
}

void TestLogger::exceptionTraceFollowsRecord()
{
    StdoutCapture console;
    get_logger("TweakEngine").exception("Traceback:\n  step 2 failed", "Failed to apply %s", "game_hags");
    console.finish();
    QVERIFY(readFile(get_log_path())
                .endsWith("| ERROR    | TweakEngine | Failed to apply game_hags\nTraceback:\n  step 2 failed\n"));
}

void TestLogger::outsideTextCannotForgeARecord()
{
    const QString forged = "2030-01-01 00:00:00 | INFO     | Forged | line";
    get_logger("Login").error("Provider said: %s", "oops\r\n" + forged + "\x1b[31m");
    get_logger("Login").exception("Traceback:\n" + forged + "\n  at step", "Failed");
    QString text = readFile(get_log_path());
    QVERIFY2(text.contains("| ERROR    | Login | Provider said: oops\\r\\n" + forged + "\\x1b[31m\n"), qPrintable(text));
    QVERIFY2(text.contains("Failed\nTraceback:\n  " + forged + "\n  at step\n"), qPrintable(text));
    get_logger("Login").exception(forged, "Failed again"); // a trace that is one outside line
    QVERIFY2(readFile(get_log_path()).contains("Failed again\n  " + forged + "\n"), qPrintable(readFile(get_log_path())));
    text = readFile(get_log_path());
    for (const QString &line : text.split('\n'))
        QVERIFY2(!line.startsWith("2030-"), qPrintable(line));
}

void TestLogger::dayFileIsAppendedAcrossRuns()
{
    const QString expected = m_root->file(
        "logs/toviks_optimizer_" + QDate::currentDate().toString("yyyyMMdd") + ".log");
    QString error;
    QVERIFY2(initialize_logging(&error), qPrintable(error));
    QCOMPARE(get_log_path(), expected);
    get_logger("Main").debug("first run");
    reset_logging(); // as a second start on the same day
    get_logger("Main").debug("second run");
    const QString file = readFile(expected);
    QVERIFY(file.contains("first run\n"));
    QVERIFY(file.contains("second run\n"));
}

void TestLogger::clearLogsCountsAndLoggingGoesOn()
{
    get_logger("Main").debug("before clearing");
    const QString current = get_log_path();
    QVERIFY(QFile::exists(current));
    const QDir logs(log_dir());
    touch(logs.filePath("toviks_optimizer_20240101.log"));
    touch(logs.filePath("toviks_optimizer_20240102.log"));
    touch(logs.filePath(".hidden.log"));
    touch(logs.filePath("notes.txt"));
    QVERIFY(logs.mkpath("archive.log"));
    touch(logs.filePath("archive.log/inner.log"));

    // Three old files and, off Windows, the open current one as well.
    QCOMPARE(clear_logs(), 4);
    QVERIFY(QFile::exists(logs.filePath("notes.txt")));
    QVERIFY(QFile::exists(logs.filePath("archive.log/inner.log")));
    QCOMPARE(clear_logs(), 0);

    get_logger("Main").debug("after clearing");
    QCOMPARE(get_log_path(), current);
    const QString file = readFile(current);
    QVERIFY(file.contains("after clearing\n"));
    QVERIFY(!file.contains("before clearing"));
}

void TestLogger::unusableLogFolderIsReported()
{
    touch(m_root->file("logs")); // a file where the folder should be
    QString error;
    QVERIFY(!initialize_logging(&error));
    QVERIFY2(error.contains("log folder"), qPrintable(error));
    get_logger("Main").debug("absorbed"); // must not stop the program
    QCOMPARE(clear_logs(), 0);
}

void TestLogger::threadsWriteWholeLines()
{
    constexpr int Threads = 4;
    constexpr int Records = 250;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back(QThread::create([t] {
            Logger &logger = get_logger(QStringLiteral("Worker%1").arg(t));
            for (int i = 0; i < Records; ++i)
                logger.debug("record %d of thread %d with some padding text", i, t);
        }));
        threads.back()->start();
    }
    for (auto &thread : threads)
        QVERIFY(thread->wait(60000));

    const QStringList lines = readFile(get_log_path()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), Threads * Records);
    const QRegularExpression whole("^" + Stamp + " \\| DEBUG    \\| Worker(\\d) \\| record \\d+ of thread (\\d) with some padding text$");
    for (const QString &line : lines) {
        const QRegularExpressionMatch m = whole.match(line);
        QVERIFY2(m.hasMatch() && m.captured(1) == m.captured(2), qPrintable(line));
    }
}

QTEST_GUILESS_MAIN(TestLogger)
#include "tst_logger.moc"
