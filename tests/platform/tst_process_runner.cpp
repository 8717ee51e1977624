#include "platform/process_runner.h"
#include "platform/simulated/simulated_machine.h"
#include "platform/simulated/simulated_system.h"
#include "support/test_root.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using platform::ProcessResult;
using platform::run_tool;
using platform::sim::SimulatedMachine;
using platform::sim::SimulatedSystem;

class TestProcessRunner final : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_root = std::make_unique<TestRoot>(); }
    void cleanup()
    {
        m_root.reset();
        qunsetenv("TOVIK_TOOLS_DIR");
        qunsetenv("TOVIK_SIM_ELEVATED");
    }

    void finishedToolGivesExitCodeAndOutput();
    void failingToolGivesItsExitCodeAndErrorText();
    void missingToolNeverFallsBackToPath_data();
    void missingToolNeverFallsBackToPath();
    void hangingToolIsKilledAtTheLimit_data();
    void hangingToolIsKilledAtTheLimit();
    void slowStartWithinTheLimitStillFinishes();
    void undecodableBytesBecomeReplacementCharacters();
    void silentToolGivesEmptyOutput();
    void argumentsReachTheToolUnchanged();
    void childWorksOnTheSameMachineWithTheCallersElevation();
    void runsFromManyThreadsAtOnce();
    void backgroundChecksRunTheirToolsNicer();

private:
    std::unique_ptr<TestRoot> m_root;
};

void TestProcessRunner::finishedToolGivesExitCodeAndOutput()
{
    const ProcessResult r = run_tool("sc", {"qc", "DiagTrack"}, 30000);
    QCOMPARE(r.outcome, ProcessResult::Outcome::Finished);
    QCOMPARE(r.exit_code, 0);
    QVERIFY(r.ok());
    QVERIFY2(r.output.contains("SERVICE_NAME: DiagTrack"), qPrintable(r.output));
    QVERIFY(r.error_text.isEmpty());
}

void TestProcessRunner::failingToolGivesItsExitCodeAndErrorText()
{
    SimulatedMachine::set_setting("tool_exit_code.sc", "3");
    const ProcessResult r = run_tool("sc", {"qc", "DiagTrack"}, 30000);
    QCOMPARE(r.outcome, ProcessResult::Outcome::Finished);
    QCOMPARE(r.exit_code, 3);
    QVERIFY(!r.ok());
    QVERIFY(r.output.isEmpty());
    QVERIFY(r.error_output.contains("simulated failure"));
    QVERIFY(r.error_text.isEmpty());

    // Only that tool fails.
    QVERIFY(run_tool("netsh", {"interface", "show", "interface"}, 30000).ok());

    // A tool that fails without a word (as Wine's sc does) still leaves a text.
    SimulatedMachine::set_setting("tool_exit_code.sc", "0");
    SimulatedMachine::set_setting("tool_silent.sc", "1");
    const ProcessResult silent = run_tool("sc", {"qc", "NoSuchService"}, 30000);
    QVERIFY(!silent.ok());
    QVERIFY(silent.output.isEmpty() && silent.error_output.isEmpty());
    QCOMPARE(silent.error_text, QString("The command 'sc qc NoSuchService' ended with exit code %1 and printed nothing.")
                                    .arg(silent.exit_code));
}

void TestProcessRunner::missingToolNeverFallsBackToPath_data()
{
    QTest::addColumn<QString>("tool");
    QTest::newRow("catalog tool absent from the tools folder") << "sc";
    QTest::newRow("not one of the Windows tools") << "sh";
}

void TestProcessRunner::missingToolNeverFallsBackToPath()
{
    QFETCH(QString, tool);
    // An empty tools folder, and a program of that name first on the PATH.
    QTemporaryDir tools;
    QTemporaryDir onPath;
    QFile fake(QDir(onPath.path()).filePath(tool));
    QVERIFY(fake.open(QIODevice::WriteOnly));
    fake.write("#!/bin/sh\necho from-path\n");
    fake.close();
    fake.setPermissions(fake.permissions() | QFileDevice::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", onPath.path().toUtf8() + ':' + oldPath);
    qputenv("TOVIK_TOOLS_DIR", tools.path().toUtf8());

    const ProcessResult r = run_tool(tool, {"qc", "DiagTrack"}, 30000);
    qputenv("PATH", oldPath);
    QCOMPARE(r.outcome, ProcessResult::Outcome::FailedToStart);
    QVERIFY(!r.ok());
    QVERIFY(!r.output.contains("from-path"));
    QVERIFY2(r.error_text.contains("'" + tool + " qc DiagTrack'"), qPrintable(r.error_text));
    QVERIFY(r.error_text.contains("could not be started"));
}

void TestProcessRunner::hangingToolIsKilledAtTheLimit_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("limitText");
    QTest::newRow("hangs, caller's own short limit") << "tool_hang.powershell" << "1" << 400 << "0.4 s";
    QTest::newRow("hangs, every tool") << "tool_hang" << "1" << 400 << "0.4 s";
    QTest::newRow("starts slower than the limit") << "tool_delay_ms" << "20000" << 400 << "0.4 s";
    // On compressed machine time the text still names the caller's limit.
    QTest::newRow("hangs, machine caps a 60 s limit") << "tool_hang" << "1" << 60000 << "60 s";
}

void TestProcessRunner::hangingToolIsKilledAtTheLimit()
{
    QFETCH(QString, setting);
    QFETCH(QString, value);
    QFETCH(int, limit);
    QFETCH(QString, limitText);
    SimulatedMachine::set_setting(setting, value);
    SimulatedMachine::set_setting("tool_time_limit_ms", "400");

    const ProcessResult r = run_tool("powershell", {"-NoProfile", "-Command", "Write-Output 'x'"}, limit);
    QCOMPARE(r.outcome, ProcessResult::Outcome::TimedOut);
    QVERIFY(!r.ok());
    QVERIFY2(r.error_text.contains("'powershell -NoProfile -Command \"Write-Output 'x'\"'"), qPrintable(r.error_text));
    QVERIFY2(r.error_text.contains("within " + limitText), qPrintable(r.error_text));
}

void TestProcessRunner::slowStartWithinTheLimitStillFinishes()
{
    SimulatedMachine::set_setting("tool_delay_ms.sc", "300");
    const ProcessResult r = run_tool("sc", {"qc", "SysMain"}, 30000);
    QVERIFY(r.ok());
    QVERIFY(r.output.contains("SERVICE_NAME: SysMain"));
}

void TestProcessRunner::undecodableBytesBecomeReplacementCharacters()
{
    SimulatedMachine::set_setting("tool_garbled", "1");
    const ProcessResult r = run_tool("powershell", {"-NoProfile", "-Command", "Write-Output 'caf\u00e9'; [Console]::Error.WriteLine('warn')"}, 30000);
    QVERIFY(r.ok());
    QVERIFY2(r.output.startsWith(QString(QChar::ReplacementCharacter)), qPrintable(r.output));
    QVERIFY(r.output.contains(QString::fromUtf8("caf\u00e9\r\n")));
    QVERIFY(r.output.contains(QString(QChar::ReplacementCharacter) + "("));
    QVERIFY(r.error_output.startsWith(QString(QChar::ReplacementCharacter) + "warn"));
}

void TestProcessRunner::silentToolGivesEmptyOutput()
{
    SimulatedMachine::set_setting("tool_silent.ipconfig", "1");
    SimulatedMachine::set_setting("elevated", "1");
    const ProcessResult r = run_tool("ipconfig", {"/flushdns"}, 30000);
    QVERIFY(r.ok());
    QVERIFY(r.output.isEmpty());
    QVERIFY(r.error_output.isEmpty());
}

void TestProcessRunner::argumentsReachTheToolUnchanged()
{
    // Shell syntax of both worlds, spaces and quotes stay inside their argument.
    const QStringList arguments{"interface", "ip", "set", "dns", "name=Wi-Fi 2 \"x\" 'y'",
                                "$(Get-Item) ; & | > %PATH% `$HOME", "", "\u00fc\u20ac"};
    run_tool("netsh", arguments, 30000);
    const QList<QStringList> calls = SimulatedSystem::tool_calls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first(), QStringList{"netsh"} + arguments);
}

void TestProcessRunner::childWorksOnTheSameMachineWithTheCallersElevation()
{
    const QStringList config{"config", "Fax", "start=disabled"};
    const ProcessResult refused = run_tool("sc", config, 30000);
    QVERIFY(!refused.ok());
    QVERIFY(refused.output.contains("Access is denied."));

    qputenv("TOVIK_SIM_ELEVATED", "1");
    QVERIFY(run_tool("sc", config, 30000).ok());
    qunsetenv("TOVIK_SIM_ELEVATED");
    QVERIFY(run_tool("sc", {"qc", "Fax"}, 30000).output.contains("START_TYPE         : 4   DISABLED"));
}

void TestProcessRunner::runsFromManyThreadsAtOnce()
{
    constexpr int Threads = 8;
    QList<ProcessResult> results(Threads);
    QList<QThread *> threads;
    const QStringList services{"DiagTrack", "SysMain", "WSearch", "Fax", "Spooler", "Dnscache", "BITS", "Themes"};
    for (int i = 0; i < Threads; ++i) {
        threads.append(QThread::create([&results, &services, i] {
            results[i] = run_tool("sc", {"qc", services[i]}, 30000);
        }));
        threads.last()->start();
    }
    for (QThread *t : threads) {
        QVERIFY(t->wait(60000));
        delete t;
    }
    for (int i = 0; i < Threads; ++i) {
        QVERIFY2(results[i].ok(), qPrintable(results[i].error_text + results[i].output));
        QVERIFY(results[i].output.contains("SERVICE_NAME: " + services[i]));
    }
}

namespace {

// The nice value in a process's /proc stat line (its 19th field).
int nice_in(const QString &statLine)
{
    const QString afterName = statLine.mid(statLine.lastIndexOf(QLatin1Char(')')) + 2);
    return afterName.split(QLatin1Char(' ')).value(16).toInt();
}

} // namespace

void TestProcessRunner::backgroundChecksRunTheirToolsNicer()
{
    QFile own(QStringLiteral("/proc/self/stat"));
    if (!own.open(QIODevice::ReadOnly))
        QSKIP("no /proc to read a process's priority from");
    const int programNice = nice_in(QString::fromLatin1(own.readAll()));
    QTemporaryDir tools;
    QFile tool(QDir(tools.path()).filePath("sc"));
    QVERIFY(tool.open(QIODevice::WriteOnly));
    tool.write("#!/bin/sh\ncat /proc/self/stat\n");
    tool.close();
    tool.setPermissions(tool.permissions() | QFileDevice::ExeOwner);
    qputenv("TOVIK_TOOLS_DIR", tools.path().toUtf8());

    const auto toolNice = [] {
        const ProcessResult r = run_tool("sc", {"query"}, 30000);
        return r.ok() ? nice_in(r.output.trimmed()) : -100;
    };
    QCOMPARE(toolNice(), programNice);
    {
        const platform::BackgroundTools background;
        QVERIFY(platform::BackgroundTools::active());
        QVERIFY(toolNice() > programNice);
        {
            const platform::BackgroundTools nested;
        }
        QVERIFY(platform::BackgroundTools::active()); // the outer scope still holds
    }
    QVERIFY(!platform::BackgroundTools::active());
    QCOMPARE(toolNice(), programNice);
}

QTEST_GUILESS_MAIN(TestProcessRunner)
#include "tst_process_runner.moc"
