#include "platform/process_runner.h"
#include "platform/registry_backend.h"
#include "platform/simulated/simulated_machine.h"
#include "platform/simulated/simulated_network.h"
#include "platform/simulated/simulated_services.h"
#include "platform/simulated/simulated_system.h"
#include "support/test_root.h"

#include <QUuid>
#include <QtTest>

using platform::ProcessResult;
using platform::sim::SimulatedAdapter;
using platform::sim::SimulatedMachine;
using platform::sim::SimulatedNetwork;
using platform::sim::SimulatedServices;
using platform::sim::SimulatedSystem;

namespace {

ProcessResult tool(const QString &name, const QStringList &arguments)
{
    return platform::run_tool(name, arguments, 30000);
}

ProcessResult ps(const QString &script)
{
    return tool("powershell", {"-NoProfile", "-Command", script});
}

QString start_line(const QString &service)
{
    const QString out = tool("sc", {"qc", service}).output;
    for (const QString &line : out.split("\r\n")) {
        if (line.trimmed().startsWith("START_TYPE"))
            return line.section(':', 1).trimmed();
    }
    return {};
}

} // namespace

class TestSimulatedTools final : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_root = std::make_unique<TestRoot>();
        SimulatedMachine::set_setting("elevated", "1");
    }
    void cleanup() { m_root.reset(); }

    void scQueryShowsTheServiceInWindowsFormat();
    void scConfigSetsTheStartTypeInTheRegistry_data();
    void scConfigSetsTheStartTypeInTheRegistry();
    void scSeesStartTypesWrittenToTheRegistry();
    void scRefusals_data();
    void scRefusals();
    void scStopAndStartFollowTheServiceState();
    void netshListsEveryAdapterInItsTable();
    void netshSetsAndAddsDnsServers();
    void netshShowsDnsServers();
    void netshRefusals_data();
    void netshRefusals();
    void ipconfigFlushesTheResolverCache();
    void powershellQueries();
    void powershellPlainStatements_data();
    void powershellPlainStatements();
    void unknownScriptFailsWithAnErrorText();
    void powercfgFollowsWindows();
    void delayAndFailureSettingsCanTargetOneTool();

private:
    std::unique_ptr<TestRoot> m_root;
};

void TestSimulatedTools::scQueryShowsTheServiceInWindowsFormat()
{
    const ProcessResult r = tool("sc", {"qc", "diagtrack"});
    QVERIFY(r.ok());
    const QStringList lines = r.output.split("\r\n");
    QCOMPARE(lines.value(0), "[SC] QueryServiceConfig SUCCESS");
    QCOMPARE(lines.value(2), "SERVICE_NAME: DiagTrack");
    QVERIFY(lines.contains("        DISPLAY_NAME       : Connected User Experiences and Telemetry"));
    QVERIFY(QRegularExpression("^[0-4]   [A-Z_]+").match(start_line("DiagTrack")).hasMatch());
}

void TestSimulatedTools::scConfigSetsTheStartTypeInTheRegistry_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("startLine");
    QTest::addColumn<int>("registryStart");
    QTest::newRow("start=disabled as one argument") << QStringList{"start=disabled"} << "4   DISABLED" << 4;
    QTest::newRow("start= and value as sc spells it") << QStringList{"start=", "demand"} << "3   DEMAND_START" << 3;
    QTest::newRow("auto") << QStringList{"start=auto"} << "2   AUTO_START" << 2;
    QTest::newRow("delayed auto") << QStringList{"start=delayed-auto"} << "2   AUTO_START  (DELAYED)" << 2;
}

void TestSimulatedTools::scConfigSetsTheStartTypeInTheRegistry()
{
    QFETCH(QStringList, options);
    QFETCH(QString, startLine);
    QFETCH(int, registryStart);
    const ProcessResult r = tool("sc", QStringList{"config", "XblGameSave"} + options);
    QVERIFY2(r.ok(), qPrintable(r.output));
    QCOMPARE(r.output.trimmed(), "[SC] ChangeServiceConfig SUCCESS");
    QCOMPARE(start_line("XblGameSave"), startLine);
    const auto value = platform::registry().read("HKLM", "SYSTEM\\CurrentControlSet\\Services\\XblGameSave", "Start");
    QVERIFY(value);
    QCOMPARE(value->data.toInt(), registryStart);
}

void TestSimulatedTools::scSeesStartTypesWrittenToTheRegistry()
{
    QVERIFY(platform::registry().write("HKLM", "SYSTEM\\CurrentControlSet\\Services\\SysMain", "Start",
                                       {platform::RegDword, QVariant(qulonglong(4))}));
    QCOMPARE(start_line("SysMain"), "4   DISABLED");
}

void TestSimulatedTools::scRefusals_data()
{
    QTest::addColumn<bool>("elevated");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("text");
    QTest::newRow("unknown service") << true << QStringList{"qc", "NoSuchSvc"}
                                     << "[SC] OpenService FAILED 1060:\r\n\r\nThe specified service does not exist as an installed service.";
    QTest::newRow("change without rights") << false << QStringList{"config", "Fax", "start=disabled"}
                                           << "[SC] OpenService FAILED 5:\r\n\r\nAccess is denied.";
    QTest::newRow("stop without rights") << false << QStringList{"stop", "Spooler"} << "Access is denied.";
    QTest::newRow("unknown start value") << true << QStringList{"config", "Fax", "start=sometimes"} << "USAGE:";
    QTest::newRow("unknown command") << true << QStringList{"pause", "Fax"} << "ERROR:  Unrecognized command";
}

void TestSimulatedTools::scRefusals()
{
    QFETCH(bool, elevated);
    QFETCH(QStringList, arguments);
    QFETCH(QString, text);
    SimulatedMachine::set_setting("elevated", elevated ? "1" : "0");
    const QString before = start_line("Fax");
    const ProcessResult r = tool("sc", arguments);
    QCOMPARE(r.outcome, ProcessResult::Outcome::Finished);
    QVERIFY(r.exit_code != 0);
    QVERIFY2(r.output.contains(text), qPrintable(r.output));
    QCOMPARE(start_line("Fax"), before);
    QVERIFY(SimulatedServices::find("Spooler")->running);
}

void TestSimulatedTools::scStopAndStartFollowTheServiceState()
{
    QVERIFY(SimulatedServices::find("Spooler")->running);
    ProcessResult r = tool("sc", {"stop", "Spooler"});
    QVERIFY(r.ok());
    QVERIFY(r.output.contains("STATE              : 3  STOP_PENDING"));
    QVERIFY(!SimulatedServices::find("Spooler")->running);

    r = tool("sc", {"stop", "Spooler"});
    QVERIFY(!r.ok());
    QVERIFY(r.output.contains("FAILED 1062:"));

    QVERIFY(tool("sc", {"config", "Spooler", "start=disabled"}).ok());
    r = tool("sc", {"start", "Spooler"});
    QVERIFY(!r.ok());
    QVERIFY(r.output.contains("[SC] StartService FAILED 1058:"));

    QVERIFY(tool("sc", {"config", "Spooler", "start=demand"}).ok());
    QVERIFY(tool("sc", {"start", "Spooler"}).ok());
    QVERIFY(SimulatedServices::find("Spooler")->running);
}

void TestSimulatedTools::netshListsEveryAdapterInItsTable()
{
    QVERIFY(SimulatedNetwork::add_adapter({"Wi-Fi 2", false, false, "Dedicated", true, {}}));
    const ProcessResult r = tool("netsh", {"interface", "show", "interface"});
    QVERIFY(r.ok());
    const QStringList expected{
        "",
        "Admin State    State          Type             Interface Name",
        "-------------------------------------------------------------------------",
        "Enabled        Connected      Dedicated        Ethernet",
        "Enabled        Disconnected   Dedicated        Wi-Fi",
        "Enabled        Connected      Dedicated        vEthernet (Default Switch)",
        "Disabled       Disconnected   Dedicated        Wi-Fi 2",
        "",
        "",
    };
    QCOMPARE(r.output.split("\r\n"), expected);
}

void TestSimulatedTools::netshSetsAndAddsDnsServers()
{
    const QString name = "name=vEthernet (Default Switch)";
    QVERIFY(tool("netsh", {"interface", "ip", "set", "dns", name, "static", "1.1.1.1", "primary"}).ok());
    QVERIFY(tool("netsh", {"interface", "ip", "add", "dns", name, "1.0.0.1", "index=2"}).ok());
    auto adapter = SimulatedNetwork::find("vEthernet (Default Switch)");
    QVERIFY(!adapter->dns_from_dhcp);
    QCOMPARE(adapter->dns_servers, (QStringList{"1.1.1.1", "1.0.0.1"}));

    // A new primary replaces the whole list, as netsh does.
    QVERIFY(tool("netsh", {"interface", "ip", "set", "dns", name, "static", "9.9.9.9", "primary"}).ok());
    QCOMPARE(SimulatedNetwork::find("vEthernet (Default Switch)")->dns_servers, QStringList{"9.9.9.9"});

    QVERIFY(tool("netsh", {"interface", "ip", "set", "dns", name, "source=dhcp"}).ok());
    adapter = SimulatedNetwork::find("vEthernet (Default Switch)");
    QVERIFY(adapter->dns_from_dhcp);
    QVERIFY(adapter->dns_servers.isEmpty());
}

void TestSimulatedTools::netshShowsDnsServers()
{
    const QStringList show{"interface", "ip", "show", "dnsservers", "name=Ethernet"};
    ProcessResult r = tool("netsh", show);
    QVERIFY(r.ok());
    QCOMPARE(r.output.split("\r\n"), QStringList({"", "Configuration for interface \"Ethernet\"",
                                                  "    DNS servers configured through DHCP:  192.168.1.1",
                                                  "    Register with which suffix:           Primary only", "", ""}));

    QVERIFY(tool("netsh", {"interface", "ip", "set", "dns", "name=Ethernet", "static", "1.1.1.1", "primary"}).ok());
    QVERIFY(tool("netsh", {"interface", "ip", "add", "dns", "name=Ethernet", "1.0.0.1", "index=2"}).ok());
    QVERIFY(SimulatedMachine::set_setting("display_language", "de"));
    r = tool("netsh", show);
    QCOMPARE(r.output.split("\r\n"),
             QStringList({"", QString::fromUtf8("Konfiguration für Schnittstelle \"Ethernet\""),
                          "    Statisch konfigurierte DNS-Server:    1.1.1.1",
                          "                                          1.0.0.1",
                          QString::fromUtf8("    Mit folgendem Suffix registrieren:    Nur primär"), "", ""}));

    // An adapter that does not keep what netsh sets: netsh still answers success.
    QVERIFY(SimulatedMachine::set_setting("netsh_ignores_dns", "ethernet"));
    QVERIFY(tool("netsh", {"interface", "ip", "set", "dns", "name=Ethernet", "source=dhcp"}).ok());
    QVERIFY(tool("netsh", {"interface", "ip", "add", "dns", "name=Ethernet", "8.8.8.8", "index=3"}).ok());
    QCOMPARE(SimulatedNetwork::find("Ethernet")->dns_servers, QStringList({"1.1.1.1", "1.0.0.1"}));
    QVERIFY(tool("netsh", {"interface", "ip", "set", "dns", "name=Wi-Fi", "static", "9.9.9.9", "primary"}).ok());
    QCOMPARE(SimulatedNetwork::find("Wi-Fi")->dns_servers, QStringList{"9.9.9.9"});

    QCOMPARE(tool("netsh", {"interface", "ip", "show", "dnsservers", "name=Nope"}).exit_code, 1);
}

void TestSimulatedTools::netshRefusals_data()
{
    QTest::addColumn<bool>("elevated");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("text");
    QTest::newRow("unknown adapter") << true << QStringList{"interface", "ip", "set", "dns", "name=Nope", "static", "1.1.1.1", "primary"}
                                     << "The filename, directory name, or volume label syntax is incorrect.";
    QTest::newRow("without rights") << false << QStringList{"interface", "ip", "set", "dns", "name=Ethernet", "source=dhcp"}
                                    << "The requested operation requires elevation (Run as administrator).";
    QTest::newRow("bad address") << true << QStringList{"interface", "ip", "set", "dns", "name=Ethernet", "static", "1.1.1", "primary"}
                                 << "1.1.1 is not an acceptable value for addr.";
    QTest::newRow("unknown command") << true << QStringList{"wlan", "show", "profiles"}
                                     << "The following command was not found: wlan show profiles.";
}

void TestSimulatedTools::netshRefusals()
{
    QFETCH(bool, elevated);
    QFETCH(QStringList, arguments);
    QFETCH(QString, text);
    SimulatedMachine::set_setting("elevated", elevated ? "1" : "0");
    const ProcessResult r = tool("netsh", arguments);
    QVERIFY(r.exit_code != 0);
    QCOMPARE(r.output.trimmed(), text);
    QVERIFY(SimulatedNetwork::find("Ethernet")->dns_from_dhcp);
}

void TestSimulatedTools::ipconfigFlushesTheResolverCache()
{
    ProcessResult r = tool("ipconfig", {"/flushdns"});
    QVERIFY(r.ok());
    QVERIFY(r.output.contains("Successfully flushed the DNS Resolver Cache."));
    QCOMPARE(SimulatedNetwork::dns_flush_count(), 1);

    SimulatedMachine::set_setting("elevated", "0");
    r = tool("ipconfig", {"/flushdns"});
    QVERIFY(!r.ok());
    QCOMPARE(SimulatedNetwork::dns_flush_count(), 1);
}

void TestSimulatedTools::powershellQueries()
{
    QVERIFY(SimulatedSystem::set_video_controllers({{"Radeon RX 7600", "31.0.1"}, {"Intel(R) UHD Graphics 770", "31.0.2"}}));
    ProcessResult r = ps("(Get-CimInstance Win32_VideoController).Name");
    QVERIFY(r.ok());
    QCOMPARE(r.output, "Radeon RX 7600\r\nIntel(R) UHD Graphics 770\r\n");

    r = ps("Get-NetAdapter | Where-Object {$_.Status -eq 'Up'} | Select-Object -ExpandProperty Name");
    QVERIFY(r.ok());
    QCOMPARE(r.output, "Ethernet\r\nvEthernet (Default Switch)\r\n");

    r = ps("(Get-ComputerRestorePoint -ErrorAction SilentlyContinue | Measure-Object).Count -ge 0");
    QVERIFY(r.ok());
    QCOMPARE(r.output.trimmed(), "True");
}

void TestSimulatedTools::powershellPlainStatements_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("errorOutput");
    QTest::newRow("prints, then exits with a code") << "Write-Output 'APPLIED'; exit 1" << 1 << "APPLIED\r\n" << "";
    QTest::newRow("error stream only, exit 0") << "[Console]::Error.WriteLine('only here')" << 0 << "" << "only here\r\n";
    QTest::newRow("Write-Error last fails") << "Write-Output \"a\"; Write-Error 'bad'" << 1 << "a\r\n" << "bad\r\n";
    QTest::newRow("nothing at all") << "" << 0 << "" << "";
    QTest::newRow("quotes and semicolons inside strings") << "'it''s; fine'; \"`\"q`\";\"" << 0 << "it's; fine\r\n\"q\";\r\n" << "";
    const QString missing = "The power scheme, subgroup or setting specified does not exist.\r\n";
    QTest::newRow("a failed native command fails the script")
        << "powercfg /setactive 11111111-2222-3333-4444-555555555555" << 1 << missing << "";
    QTest::newRow("branches on the exit code")
        << "powercfg /setactive 11111111-2222-3333-4444-555555555555\nif ($LASTEXITCODE -ne 0) { 'failed' } else { 'ok' }"
        << 0 << missing + "failed\r\n" << "";
    QTest::newRow("captured output, elseif and else")
        << "$a=powercfg /getactivescheme; if($a -match 'Saver'){'saver'}elseif($a -match \"Balanced\"){'balanced'}else{'none'}"
        << 0 << "balanced\r\n" << "";
    QTest::newRow("Out-Null drops the output only") << "powercfg /list | Out-Null; Write-Output $LASTEXITCODE" << 0 << "0\r\n" << "";
    QTest::newRow("exit inside a block ends the script") << "if (1 -eq 1) { 'a'; exit 3 }; 'b'" << 3 << "a\r\n" << "";
}

void TestSimulatedTools::powershellPlainStatements()
{
    QFETCH(QString, script);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, errorOutput);
    const ProcessResult r = tool("powershell", {"-NoProfile", "-ExecutionPolicy", "Bypass", "-Command", script});
    QCOMPARE(r.exit_code, exitCode);
    QCOMPARE(r.output, output);
    QCOMPARE(r.error_output, errorOutput);
}

void TestSimulatedTools::unknownScriptFailsWithAnErrorText()
{
    const ProcessResult r = ps("Remove-Item C:\\Windows -Recurse");
    QCOMPARE(r.outcome, ProcessResult::Outcome::Finished);
    QVERIFY(r.exit_code != 0);
    QVERIFY(r.output.isEmpty());
    QVERIFY2(r.error_output.contains("The term 'Remove-Item' is not recognized"), qPrintable(r.error_output));
}

void TestSimulatedTools::powercfgFollowsWindows()
{
    // powercfg as the catalog's scripts run it: a native command inside PowerShell.
    const auto powercfg = [](const QStringList &arguments) { return ps("powercfg " + arguments.join(' ')); };
    const QString high = "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c";
    const QString saver = "a1841308-3541-4fab-bc81-f71556f20b4a";
    // A copy without a destination gets an identifier of its own.
    ProcessResult r = powercfg({"-duplicatescheme", high});
    QVERIFY(r.ok());
    QVERIFY2(r.output.startsWith("Power Scheme GUID: ") && r.output.trimmed().endsWith("(High performance)"), qPrintable(r.output));
    const QString copy = r.output.section(' ', 3, 3);
    QVERIFY(copy != high && !QUuid::fromString(copy).isNull());
    QCOMPARE(SimulatedSystem::power_schemes().size(), 4);
    QVERIFY(powercfg({"/setactive", copy}).ok());
    QCOMPARE(powercfg({"/getactivescheme"}).output, "Power Scheme GUID: " + copy + "  (High performance)\r\n");
    QVERIFY(powercfg({"/list"}).output.contains(copy + "  (High performance) *\r\n"));

    // No second scheme under an identifier in use; a missing scheme cannot be activated.
    r = powercfg({"/duplicatescheme", saver, high});
    QCOMPARE(r.exit_code, 1);
    QVERIFY(r.output.contains("already exists"));
    QVERIFY(SimulatedSystem::remove_power_scheme(high));
    r = powercfg({"/setactive", high});
    QCOMPARE(r.exit_code, 1);
    QCOMPARE(r.output, "The power scheme, subgroup or setting specified does not exist.\r\n");
    QCOMPARE(SimulatedSystem::active_power_scheme(), copy);
    QCOMPARE(powercfg({"/setactive", "not-a-guid"}).output, "Invalid Parameters -- try \"/?\" for help\r\n");

    // The hidden built-in plan can be copied back under its own identifier, unless the image lacks it.
    SimulatedMachine::set_setting("power_templates", "0");
    QCOMPARE(powercfg({"-duplicatescheme", high, high}).exit_code, 1);
    SimulatedMachine::set_setting("power_templates", "1");
    QVERIFY(powercfg({"-duplicatescheme", high, high}).ok());
    QVERIFY(SimulatedSystem::has_power_scheme(high));

    // A script with one statement the simulation does not know runs none of it.
    r = ps("powercfg /setactive " + saver + "; Remove-Item C:\\Windows");
    QVERIFY(r.exit_code != 0);
    QCOMPARE(SimulatedSystem::active_power_scheme(), copy);
}

void TestSimulatedTools::delayAndFailureSettingsCanTargetOneTool()
{
    SimulatedMachine::set_setting("tool_exit_code.netsh", "7");
    SimulatedMachine::set_setting("tool_delay_ms.powershell", "150");
    const ProcessResult failed = tool("netsh", {"interface", "ip", "set", "dns", "name=Ethernet", "static", "1.1.1.1", "primary"});
    QCOMPARE(failed.exit_code, 7);
    QVERIFY(SimulatedNetwork::find("Ethernet")->dns_from_dhcp); // nothing changed
    QVERIFY(ps("'late'").ok());
    QVERIFY(tool("sc", {"qc", "Fax"}).ok());
    QCOMPARE(SimulatedSystem::tool_calls().size(), 3);
}

QTEST_GUILESS_MAIN(TestSimulatedTools)
#include "tst_simulated_tools.moc"
