#include "core/tweaks/service_tweak.h"
#include "platform/process_runner.h"
#include "platform/simulated/simulated_machine.h"
#include "platform/simulated/simulated_services.h"
#include "platform/simulated/simulated_system.h"
#include "support/test_root.h"

#include <QTemporaryDir>
#include <QtTest>

using platform::sim::SimulatedMachine;
using platform::sim::SimulatedService;
using platform::sim::SimulatedServices;
using platform::sim::SimulatedSystem;

Q_DECLARE_METATYPE(TweakStatus)

namespace {

ServiceTweak tweak(const QString &service, const QString &startType = "disabled", const QString &state = "stopped",
                   bool restart = false)
{
    TweakMeta meta{"svc_" + service.toLower(), "Service " + service, "d", "Services", "w", "y", "b", "p",
                   true, restart, true, true};
    return ServiceTweak(meta, service, startType, state);
}

int start_type(const QString &service)
{
    return SimulatedServices::find(service)->start_type;
}

// The sc calls after the first n, without the program name.
QList<QStringList> sc_calls()
{
    QList<QStringList> calls;
    for (QStringList call : SimulatedSystem::tool_calls()) {
        if (call.takeFirst() == "sc")
            calls.append(call);
    }
    return calls;
}

} // namespace

class TestServiceTweak final : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_root = std::make_unique<TestRoot>();
        SimulatedMachine::set_setting("elevated", "1");
    }
    void cleanup()
    {
        m_root.reset();
        qunsetenv("TOVIK_TOOLS_DIR");
    }

    void stateFollowsTheQueriedStartType_data();
    void stateFollowsTheQueriedStartType();
    void valuesHoldTheNameAndTheStartType();
    void applySetsTheStartTypeThenStopsOrStarts_data();
    void applySetsTheStartTypeThenStopsOrStarts();
    void applyReportsAFailedConfigurationButStillStops();
    void restoreGoesBackToTheSavedOrWindowsStartType_data();
    void restoreGoesBackToTheSavedOrWindowsStartType();
    void startTypeNotKeptIsAFailure();
    void brokenToolGivesFailuresNamingTheCommand_data();
    void brokenToolGivesFailuresNamingTheCommand();

private:
    std::unique_ptr<TestRoot> m_root;
};

void TestServiceTweak::stateFollowsTheQueriedStartType_data()
{
    QTest::addColumn<QString>("desired");
    QTest::addColumn<QString>("service");
    QTest::addColumn<int>("startType");
    QTest::addColumn<TweakStatus>("state");
    QTest::newRow("disabled wanted, disabled") << "disabled" << "Fax" << 4 << TweakStatus::APPLIED;
    QTest::newRow("disabled wanted, manual") << "disabled" << "Fax" << 3 << TweakStatus::DEFAULT;
    QTest::newRow("auto wanted, auto") << "auto" << "Fax" << 2 << TweakStatus::APPLIED;
    QTest::newRow("auto wanted, disabled") << "auto" << "Fax" << 4 << TweakStatus::DEFAULT;
    QTest::newRow("manual is never applied") << "manual" << "Fax" << 3 << TweakStatus::DEFAULT;
    QTest::newRow("unknown service") << "disabled" << "NoSuchService" << -1 << TweakStatus::UNKNOWN;
}

void TestServiceTweak::stateFollowsTheQueriedStartType()
{
    QFETCH(QString, desired);
    QFETCH(QString, service);
    QFETCH(int, startType);
    QFETCH(TweakStatus, state);
    if (startType >= 0)
        QVERIFY(SimulatedServices::set_start_type(service, startType));
    QCOMPARE(tweak(service, desired).get_current_state(), state);
}

void TestServiceTweak::valuesHoldTheNameAndTheStartType()
{
    QCOMPARE(tweak("SysMain").get_current_values(), (RawValues{{"service", "SysMain"}, {"start_type", "auto"}}));
    QVERIFY(SimulatedServices::set_start_type("WSearch", 2, true));
    QCOMPARE(tweak("WSearch").get_current_values(), (RawValues{{"service", "WSearch"}, {"start_type", "delayed-auto"}}));
    QCOMPARE(tweak("NoSuchService").get_current_values(),
             (RawValues{{"service", "NoSuchService"}, {"start_type", "unknown"}}));
}

void TestServiceTweak::applySetsTheStartTypeThenStopsOrStarts_data()
{
    QTest::addColumn<QString>("desired");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("restart");
    QTest::addColumn<QString>("startArgument");
    QTest::addColumn<int>("startType");
    QTest::addColumn<bool>("running");
    QTest::newRow("disable and stop") << "disabled" << "stopped" << true << "start=disabled" << 4 << false;
    QTest::newRow("manual and start") << "manual" << "running" << false << "start=demand" << 3 << true;
    QTest::newRow("auto and start") << "auto" << "running" << false << "start=auto" << 2 << true;
    QTest::newRow("unknown start type means disabled") << "sometimes" << "stopped" << false << "start=disabled" << 4 << false;
}

void TestServiceTweak::applySetsTheStartTypeThenStopsOrStarts()
{
    QFETCH(QString, desired);
    QFETCH(QString, state);
    QFETCH(bool, restart);
    QFETCH(QString, startArgument);
    QFETCH(int, startType);
    QFETCH(bool, running);
    // Spooler starts automatic and running; stop it first where the tweak starts it.
    if (running)
        QVERIFY(SimulatedServices::set_running("Spooler", false));
    const int firstCall = SimulatedSystem::tool_calls().size();

    const TweakResult r = tweak("Spooler", desired, state, restart).apply();
    QVERIFY2(r.success, qPrintable(r.message));
    QCOMPARE(r.message, "Service 'Spooler' configured successfully.");
    QCOMPARE(r.details, QString());
    QCOMPARE(r.requires_restart, restart);
    QCOMPARE(r.original_values, (RawValues{{"service", "Spooler"}, {"start_type", "auto"}}));
    // The start type is read back before the service is stopped or started.
    QCOMPARE(sc_calls().mid(firstCall), (QList<QStringList>{{"qc", "Spooler"},
                                                           {"config", "Spooler", startArgument},
                                                           {"qc", "Spooler"},
                                                           {running ? "start" : "stop", "Spooler"}}));
    QCOMPARE(start_type("Spooler"), startType);
    QCOMPARE(SimulatedServices::find("Spooler")->running, running);
}

void TestServiceTweak::applyReportsAFailedConfigurationButStillStops()
{
    // Without rights sc refuses both steps; the stop is still asked for.
    SimulatedMachine::set_setting("elevated", "0");
    const TweakResult r = tweak("Spooler").apply();
    QVERIFY(!r.success);
    QCOMPARE(r.message, "Failed to configure service: [SC] OpenService FAILED 5:\r\n\r\nAccess is denied.");
    QVERIFY(!r.requires_restart);
    QCOMPARE(raw_value(r.original_values, "service"), QVariant("Spooler"));
    QCOMPARE(sc_calls().last(), (QStringList{"stop", "Spooler"}));
    QCOMPARE(start_type("Spooler"), 2);
}

void TestServiceTweak::restoreGoesBackToTheSavedOrWindowsStartType_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QVariant>("given"); // RawValues, or nothing
    QTest::addColumn<QString>("sc");
    QTest::addColumn<int>("startType");
    QTest::addColumn<QString>("label");
    const auto values = [](const QString &service, const QString &query) {
        return QVariant::fromValue(RawValues{{"service", service}, {"query", query}});
    };
    QTest::newRow("saved automatic start")
        << "Fax" << values("Fax", "[SC] QueryServiceConfig SUCCESS\r\n        START_TYPE         : 2   AUTO_START")
        << "auto" << 2 << "Automatic";
    QTest::newRow("saved delayed start")
        << "Fax" << values("Fax", "        START_TYPE         : 2   AUTO_START  (DELAYED)\r\n        ERROR_CONTROL      : 1   NORMAL")
        << "delayed-auto" << 2 << "Automatic (Delayed Start)";
    QTest::newRow("saved start type entry")
        << "WSearch" << QVariant::fromValue(RawValues{{"service", "WSearch"}, {"start_type", "disabled"}})
        << "disabled" << 4 << "Disabled";
    QTest::newRow("no backup: Windows' delayed start for search")
        << "WSearch" << QVariant() << "delayed-auto" << 2 << "Automatic (Delayed Start)";
    QTest::newRow("no backup: Remote Registry stays disabled") << "RemoteRegistry" << QVariant() << "disabled" << 4 << "Disabled";
    QTest::newRow("unreadable backup: Windows' own") << "DiagTrack" << values("DiagTrack", "unknown") << "auto" << 2 << "Automatic";
    QTest::newRow("service without a known default: manual") << "Themes" << QVariant() << "demand" << 3 << "Manual";
}

void TestServiceTweak::restoreGoesBackToTheSavedOrWindowsStartType()
{
    QFETCH(QString, service);
    QFETCH(QVariant, given);
    QFETCH(QString, sc);
    QFETCH(int, startType);
    QFETCH(QString, label);
    QVERIFY(SimulatedServices::set_start_type(service, 4 - (startType == 4)));
    const std::optional<RawValues> values = given.isValid() ? std::optional(given.value<RawValues>()) : std::nullopt;
    const TweakResult r = tweak(service, "disabled").restore(values);
    QVERIFY2(r.success, qPrintable(r.message));
    QCOMPARE(r.message, "Service '" + service + "' set back to " + label + ".");
    QCOMPARE(start_type(service), startType);
    QCOMPARE(SimulatedServices::find(service)->delayed_auto, sc == "delayed-auto");
    const QList<QStringList> calls = sc_calls();
    QCOMPARE(calls.mid(calls.size() - 2), (QList<QStringList>{{"config", service, "start=" + sc}, {"qc", service}}));
}

void TestServiceTweak::startTypeNotKeptIsAFailure()
{
    // The service manager answers success, and the start type stays as it was.
    QVERIFY(SimulatedServices::set_start_type("Fax", 3));
    SimulatedMachine::set_setting("ignored_writes_key", "HKLM\\SYSTEM\\CurrentControlSet\\Services\\Fax");
    QVERIFY(platform::run_tool("sc", {"config", "Fax", "start=disabled"}, 30000).ok());
    const TweakResult applied = tweak("Fax").apply();
    QVERIFY(!applied.success);
    QCOMPARE(applied.message,
             "Failed to configure service: Windows did not keep the start type: it reads demand, not disabled.");
    QVERIFY(SimulatedServices::set_start_type("Fax", 3));
    const TweakResult restored = tweak("Fax").restore(RawValues{{"service", "Fax"}, {"start_type", "auto"}});
    QVERIFY(!restored.success);
    QCOMPARE(restored.message, "Could not restore service: Windows did not keep the start type: it reads demand, not auto.");
    QCOMPARE(start_type("Fax"), 3);
}

void TestServiceTweak::brokenToolGivesFailuresNamingTheCommand_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("applyMessage");
    QTest::addColumn<QString>("restoreMessage");
    QTest::newRow("unknown service")
        << ""
        << "Failed to configure service: [SC] OpenService FAILED 1060:\r\n\r\nThe specified service does not exist as an installed service."
        << "Could not restore service: [SC] OpenService FAILED 1060:\r\n\r\nThe specified service does not exist as an installed service.";
    QTest::newRow("sc hangs")
        << "tool_hang"
        << "Failed to configure service: The command 'sc config NoSuchService start=disabled' did not finish within 30 s and was stopped."
        << "Could not restore service: The command 'sc config NoSuchService start=demand' did not finish within 30 s and was stopped.";
    QTest::newRow("sc prints nothing and fails")
        << "tool_exit_code" << "Failed to configure service: sc: simulated failure (exit code 9)"
        << "Could not restore service: sc: simulated failure (exit code 9)";
    QTest::newRow("sc missing")
        << "no_tools"
        << "Failed to configure service: The command 'sc config NoSuchService start=disabled' could not be started: the program was not found."
        << "Could not restore service: The command 'sc config NoSuchService start=demand' could not be started: the program was not found.";
}

void TestServiceTweak::brokenToolGivesFailuresNamingTheCommand()
{
    QFETCH(QString, setting);
    QFETCH(QString, applyMessage);
    QFETCH(QString, restoreMessage);
    QTemporaryDir empty;
    if (setting == "no_tools")
        qputenv("TOVIK_TOOLS_DIR", empty.path().toUtf8());
    else if (setting == "tool_exit_code")
        SimulatedMachine::set_setting("tool_exit_code", "9");
    if (setting == "tool_hang") {
        SimulatedMachine::set_setting("tool_hang", "1");
        SimulatedMachine::set_setting("tool_time_limit_ms", "300");
    }

    const ServiceTweak t = tweak("NoSuchService");
    QCOMPARE(t.get_current_state(), TweakStatus::UNKNOWN);
    const TweakResult applied = t.apply();
    QVERIFY(!applied.success);
    QCOMPARE(applied.message, applyMessage);
    QCOMPARE(applied.original_values, (RawValues{{"service", "NoSuchService"}, {"start_type", "unknown"}}));
    const TweakResult restored = t.restore(std::nullopt);
    QVERIFY(!restored.success);
    QCOMPARE(restored.message, restoreMessage);
}

QTEST_GUILESS_MAIN(TestServiceTweak)
#include "tst_service_tweak.moc"
