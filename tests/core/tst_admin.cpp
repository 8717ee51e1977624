#include "core/admin.h"
#include "core/logger.h"
#include "platform/program_root.h"
#include "platform/simulated/simulated_machine.h"
#include "platform/windows_arguments.h"
#include "support/test_root.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>
#include <QtTest>

using platform::sim::SimulatedMachine;

namespace {

// Child modes: this test program started again by the code under test.
constexpr const char *EchoEnv = "TOVIK_TEST_ECHO_ARGS"; // write arguments and elevation to this file
constexpr const char *ExitEnv = "TOVIK_TEST_REQUEST_AND_EXIT"; // program root for request_admin with the real exit

int echoArguments(const QString &path)
{
    QJsonArray arguments;
    for (const QString &argument : QCoreApplication::arguments().mid(1))
        arguments.append(argument);
    QJsonObject record{{"arguments", arguments}, {"elevated", qEnvironmentVariable("TOVIK_SIM_ELEVATED")}};
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    file.write(QJsonDocument(record).toJson());
    return file.commit() ? 0 : 2;
}

int requestAndExit()
{
    admin::request_admin(QStringList{"after exit"});
    return 3; // not reached when the process ends at once
}

} // namespace

class TestAdmin final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void alreadyElevatedDoesNothing_data();
    void alreadyElevatedDoesNothing();
    void declinedPromptKeepsRunning();
    void acceptedPromptPassesArguments_data();
    void acceptedPromptPassesArguments();
    void acceptedWithoutExitKeepsRunning();
    void elevateIfNeededLogsReason_data();
    void elevateIfNeededLogsReason();
    void unreadableMachineIsNotAdmin();
    void elevatedStartReceivesArgumentsUnchanged();
    void acceptedPromptEndsProcessWithZero();

private:
    QString log() const
    {
        QFile f(get_log_path());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    std::unique_ptr<TestRoot> m_root;
    QList<int> m_exits;
};

void TestAdmin::init()
{
    m_root = std::make_unique<TestRoot>();
    qunsetenv("TOVIK_SIM_ELEVATED");
    SimulatedMachine::set_setting("elevation_launch", "record");
    m_exits.clear();
    admin::set_exit_hook([this](int code) { m_exits << code; });
}

void TestAdmin::cleanup()
{
    admin::set_exit_hook({});
    qunsetenv("TOVIK_SIM_ELEVATED");
    m_root.reset();
}

void TestAdmin::alreadyElevatedDoesNothing_data()
{
    QTest::addColumn<bool>("byMachine");
    QTest::newRow("machine runs everything elevated") << true;
    QTest::newRow("process started elevated") << false;
}

void TestAdmin::alreadyElevatedDoesNothing()
{
    QFETCH(bool, byMachine);
    if (byMachine)
        SimulatedMachine::set_setting("elevated", "1");
    else
        qputenv("TOVIK_SIM_ELEVATED", "1");
    QVERIFY(admin::is_admin());
    QVERIFY(admin::request_admin(QStringList{"x"}));
    QVERIFY(admin::elevate_if_needed("apply"));
    QCOMPARE(admin::get_admin_status_message(), QString("Running with Administrator privileges"));
    QCOMPARE(SimulatedMachine::setting("last_runas_file"), QString());
    QVERIFY(m_exits.isEmpty());
    QVERIFY(!log().contains("| Admin |"));
}

void TestAdmin::declinedPromptKeepsRunning()
{
    SimulatedMachine::set_setting("uac_response", "decline");
    QVERIFY(!admin::is_admin());
    QCOMPARE(admin::get_admin_status_message(), QString("Running without Administrator privileges"));
    QVERIFY(!admin::request_admin());
    QVERIFY(m_exits.isEmpty());
    QVERIFY(log().contains("| WARNING  | Admin | UAC elevation cancelled or failed (code 5).\n"));
    QVERIFY(!log().contains("Elevation requested"));
}

void TestAdmin::acceptedPromptPassesArguments_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("parameters");
    const QStringList own = QCoreApplication::arguments().mid(1);
    QTest::newRow("absent: this process's arguments") << QStringList() << platform::join_windows_arguments(own);
    QTest::newRow("second with a space stays one") << QStringList{"--page", "Program Files"}
                                                   << R"("--page" "Program Files")";
    QTest::newRow("one extra only") << QStringList{"tweaks"} << R"("tweaks")";
    QTest::newRow("quote and trailing backslash escaped") << QStringList{R"(say "hi")", R"(C:\dir\)"}
                                                          << R"("say \"hi\"" "C:\dir\\")";
}

void TestAdmin::acceptedPromptPassesArguments()
{
    QFETCH(QStringList, extra);
    QFETCH(QString, parameters);
    const bool ok = extra.isEmpty() ? admin::request_admin() : admin::request_admin(extra);
    QVERIFY(ok);
    QCOMPARE(m_exits, QList<int>{0});
    QCOMPARE(SimulatedMachine::setting("last_runas_file"), QCoreApplication::applicationFilePath());
    QCOMPARE(SimulatedMachine::setting("last_runas_parameters"), parameters);
    QVERIFY(log().contains("| INFO     | Admin | Elevation requested. Closing non-admin process.\n"));
}

void TestAdmin::acceptedWithoutExitKeepsRunning()
{
    QVERIFY(admin::request_admin(QStringList{"a"}, false));
    QVERIFY(m_exits.isEmpty());
    QVERIFY(log().contains("Elevation requested. Closing non-admin process."));
}

void TestAdmin::elevateIfNeededLogsReason_data()
{
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("logged");
    QTest::newRow("given") << "apply tweaks" << "apply tweaks";
    QTest::newRow("empty") << "" << "system modification";
}

void TestAdmin::elevateIfNeededLogsReason()
{
    QFETCH(QString, reason);
    QFETCH(QString, logged);
    SimulatedMachine::set_setting("uac_response", "decline");
    QVERIFY(!admin::elevate_if_needed(reason));
    QVERIFY(log().contains("| INFO     | Admin | Administrator privileges required. Reason: " + logged + "\n"));
    QVERIFY(log().contains("UAC elevation cancelled or failed (code 5)."));
}

void TestAdmin::unreadableMachineIsNotAdmin()
{
    // A file where the machine's folder should be: the question cannot be answered.
    QFile blocker(m_root->file("blocked"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("TOVIK_SIM_DIR", m_root->file("blocked").toUtf8());
    QVERIFY(!admin::is_admin());
    QCOMPARE(admin::get_admin_status_message(), QString("Running without Administrator privileges"));
    QVERIFY(log().contains("| WARNING  | Admin | Failed to check admin status: "));
}

void TestAdmin::elevatedStartReceivesArgumentsUnchanged()
{
    SimulatedMachine::set_setting("elevation_launch", "start");
    const QString echo = m_root->file("echo.json");
    qputenv(EchoEnv, echo.toUtf8());
    const QStringList arguments{"Program Files", R"(say "hi")", R"(C:\dir\)", "", QString::fromUtf8("Zoë 🚀")};
    const bool ok = admin::request_admin(arguments, false);
    qunsetenv(EchoEnv);
    QVERIFY(ok);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(echo), 30000);
    QFile f(echo);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QJsonObject record = QJsonDocument::fromJson(f.readAll()).object();
    QCOMPARE(record.value("arguments").toVariant().toStringList(), arguments);
    QCOMPARE(record.value("elevated").toString(), QString("1"));
}

void TestAdmin::acceptedPromptEndsProcessWithZero()
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(ExitEnv, m_root->file("child"));
    environment.insert("TOVIK_SIM_DIR", m_root->sim_dir());
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QVERIFY(child.readAllStandardOutput().contains("| INFO     | Admin | Elevation requested. Closing non-admin process."));
    QCOMPARE(SimulatedMachine::setting("last_runas_parameters"), QString(R"("after exit")"));
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString echo = qEnvironmentVariable(EchoEnv);
    if (!echo.isEmpty())
        return echoArguments(echo);
    const QString exitRoot = qEnvironmentVariable(ExitEnv);
    if (!exitRoot.isEmpty()) {
        platform::set_program_root(exitRoot); // the machine is the parent's, from TOVIK_SIM_DIR
        return requestAndExit();
    }
    TestAdmin test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_admin.moc"
