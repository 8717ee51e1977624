#include "core/dns/dns_changer.h"
#include "core/dns/dns_presets.h"
#include "platform/simulated/simulated_machine.h"
#include "platform/simulated/simulated_network.h"
#include "support/fake_tool_runner.h"
#include "support/test_root.h"

#include <QtTest>

using Result = platform::ProcessResult;

namespace {

const QString NetshTable = QStringLiteral(
    "\r\n"
    "Admin State    State          Type             Interface Name\r\n"
    "-------------------------------------------------------------------------\r\n"
    "Enabled        Connected      Dedicated        %1\r\n"
    "Enabled        Connected      Dedicated        %2\r\n"
    "Enabled        Disconnected   Dedicated        Ethernet 3\r\n");

const QStringList ShowInterface = {"netsh", "interface", "show", "interface"};
const QStringList PowerShellUp = {"powershell", "-NoProfile", "-Command",
                                  "Get-NetAdapter | Where-Object {$_.Status -eq 'Up'} | Select-Object -ExpandProperty Name"};
const QStringList Flush = {"ipconfig", "/flushdns"};

QStringList setStatic(const QString &name, const QString &address)
{
    return {"netsh", "interface", "ip", "set", "dns", "name=" + name, "static", address, "primary"};
}
QStringList addSecondary(const QString &name, const QString &address)
{
    return {"netsh", "interface", "ip", "add", "dns", "name=" + name, address, "index=2"};
}
QStringList setDhcp(const QString &name)
{
    return {"netsh", "interface", "ip", "set", "dns", "name=" + name, "source=dhcp"};
}

} // namespace

class TestDnsChanger final : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_root = std::make_unique<TestRoot>();
        m_tools = FakeToolRunner();
        setElevated(true);
    }
    void cleanup()
    {
        setElevated(false);
        m_root.reset();
    }

    void presetTable();
    void netshLines_data();
    void netshLines();
    void discoverySources();
    void unexpectedPowerShellAnswers_data();
    void unexpectedPowerShellAnswers();
    void checksEndTheCallBeforeAnyCommand_data();
    void checksEndTheCallBeforeAnyCommand();
    void staticPresetOnTwoAdaptersWhereOnlyTheSecondWorks();
    void dhcpPresetRestoresEveryAdapter();
    void everyAdapterFailing();
    void failureTextIsCutTo120Characters_data();
    void failureTextIsCutTo120Characters();
    void givenAdapterNameReachesNetshUnchanged();
    void namesWithALineBreakAreRefused();
    void germanWindowsReachesEveryAdapter();
    void runJoinsOutputsAndReportsWhyItDidNotRun();
    void changesTheSimulatedMachinesAdapters();

private:
    void setElevated(bool on)
    {
        if (on)
            qputenv(platform::sim::SimulatedMachine::ElevatedEnv, "1");
        else
            qunsetenv(platform::sim::SimulatedMachine::ElevatedEnv);
        platform::sim::SimulatedMachine::set_setting("elevated", on ? "1" : "0");
    }
    // netsh lists A and B; the commands of failingAdapter fail with failureText.
    void twoAdapters(const QString &a, const QString &b, const QString &failingAdapter = {},
                     const QString &failureText = "The filename, directory name, or volume label syntax is incorrect.")
    {
        m_tools.rule = [=](const FakeToolRunner::Call &call) {
            if (call.command() == ShowInterface)
                return FakeToolRunner::finished(0, NetshTable.arg(a, b));
            if (call.tool == "netsh" && (failingAdapter == "*" || call.arguments.contains("name=" + failingAdapter)))
                return FakeToolRunner::finished(1, failureText + "\r\n");
            return FakeToolRunner::finished(0, "");
        };
    }

    std::unique_ptr<TestRoot> m_root;
    FakeToolRunner m_tools;
};

void TestDnsChanger::presetTable()
{
    QStringList ids;
    for (const dns::DnsPreset &p : dns::DNS_PRESETS)
        ids << p.id;
    QCOMPARE(ids, QStringList({"dhcp", "cloudflare", "google", "quad9", "adguard", "opendns"}));
    const dns::DnsPreset *dhcp = dns::find_preset("dhcp");
    QVERIFY(dhcp && !dhcp->primary && !dhcp->secondary);
    QCOMPARE(dhcp->name, QString("Automatic (DHCP)"));
    const dns::DnsPreset *quad9 = dns::find_preset("quad9");
    QCOMPARE(quad9->secondary.value(), QString("149.112.112.112"));
    QCOMPARE(dns::find_preset("adguard")->description, QString("DNS with ad & tracker filtering."));
    QVERIFY(!dns::find_preset("Cloudflare"));
}

void TestDnsChanger::netshLines_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("understood"); // false: the columns could not be found
    QTest::addColumn<QStringList>("names");
    const QString english = "\r\nAdmin State    State          Type             Interface Name\r\n"
                            "-------------------------------------------------------------------------\r\n";
    const QString german = "\r\nAdminstatus    Status         Typ              Schnittstellenname\r\n"
                           "-------------------------------------------------------------------------\r\n";
    QTest::newRow("english names with spaces stay whole")
        << english + "Enabled        Connected      Dedicated        Ethernet 2\r\n"
                     "Enabled        Disconnected   Dedicated        Wi-Fi\r\n"
                     "Enabled        Connected      Dedicated        vEthernet (Default Switch)\r\n"
        << true << QStringList{"Ethernet 2", "vEthernet (Default Switch)"};
    QTest::newRow("german names with spaces stay whole")
        << german + "Aktiviert      Verbunden      Dediziert        Ethernet 2\r\n"
                    "Aktiviert      Verbunden      Dediziert        WLAN 2\r\n"
                    "Aktiviert      Getrennt       Dediziert        WLAN\r\n"
                    "Aktiviert      Verbunden      Dediziert        vEthernet (Default Switch)\r\n"
        << true << QStringList{"Ethernet 2", "WLAN 2", "vEthernet (Default Switch)"};
    QTest::newRow("leading and trailing spaces are the name's")
        << english + "Enabled        Connected      Dedicated         Lab  \r\n" << true << QStringList{" Lab  "};
    QTest::newRow("loopback type") << english + "Enabled        Connected      Loopback         Loopback Pseudo-Interface 1\n"
                                   << true << QStringList{"Loopback Pseudo-Interface 1"};
    QTest::newRow("disabled and disconnected") << english + "Disabled       Disconnected   Dedicated        Wi-Fi\n"
                                               << true << QStringList{};
    QTest::newRow("a state word this program does not know")
        << "Statut admin   \u00c9tat           Type             Nom de l'interface\n"
           "-------------------------------------------------------------------------\n"
           "Activ\u00e9         Connect\u00e9       D\u00e9di\u00e9            Ethernet 2\n"
        << true << QStringList{};
    QTest::newRow("header wider than its columns")
        << "Administratorstatus Status         Typ              Schnittstellenname\n"
           "-------------------------------------------------------------------------\n"
           "Aktiviert      Verbunden      Dediziert        Ethernet 2\n"
        << false << QStringList{};
    QTest::newRow("row outside the header's columns")
        << english + "Enabled        Connected      Dedicated        Ethernet\n"
                     "Enabled Connected Dedicated Forged\n"
        << false << QStringList{};
    QTest::newRow("no header") << "Enabled        Connected      Dedicated        Ethernet\n" << false << QStringList{};
    QTest::newRow("text without a table") << "No interface is connected at the moment\nconnected\n" << false
                                          << QStringList{};
    QTest::newRow("empty output") << "" << false << QStringList{};
}

void TestDnsChanger::netshLines()
{
    QFETCH(QString, table);
    QFETCH(bool, understood);
    QFETCH(QStringList, names);
    const std::optional<QStringList> found = dns::adapters_from_netsh_table(table);
    QCOMPARE(found.has_value(), understood);
    if (found)
        QCOMPARE(*found, names);
}

void TestDnsChanger::discoverySources()
{
    // netsh failing ends the discovery: PowerShell is not asked.
    m_tools.rule = [](const FakeToolRunner::Call &) { return FakeToolRunner::finished(1, "netsh failed"); };
    QCOMPARE(dns::list_adapters(m_tools.runner()), QStringList{});
    QCOMPARE(m_tools.commands(), QList<QStringList>{ShowInterface});

    // netsh without a connected row: PowerShell's lines exactly, blanks dropped.
    m_tools.calls.clear();
    m_tools.rule = [](const FakeToolRunner::Call &call) {
        if (call.tool == "netsh")
            return FakeToolRunner::finished(0, NetshTable.arg("A", "B").replace("Connected ", "Disconnected"));
        return FakeToolRunner::finished(0, "  Ethernet \r\n\r\n   \r\nWi-Fi 2\r\n");
    };
    QCOMPARE(dns::list_adapters(m_tools.runner()), QStringList({"  Ethernet ", "Wi-Fi 2"}));
    QCOMPARE(m_tools.commands(), QList<QStringList>({ShowInterface, PowerShellUp}));
    QCOMPARE(m_tools.calls.at(1).timeout_ms, 25000);

    // Connected rows in columns this program cannot find (a header wider
    // than its column): PowerShell is asked, not the last word taken.
    m_tools.calls.clear();
    m_tools.rule = [](const FakeToolRunner::Call &call) {
        if (call.tool == "netsh")
            return FakeToolRunner::finished(0, "Administratorstatus Status         Typ              Schnittstellenname\r\n"
                                               "-------------------------------------------------------------------------\r\n"
                                               "Aktiviert      Verbunden      Dediziert        Ethernet 2\r\n");
        return FakeToolRunner::finished(0, "Ethernet 2\r\n");
    };
    QCOMPARE(dns::list_adapters(m_tools.runner()), QStringList({"Ethernet 2"}));
    QCOMPARE(m_tools.commands(), QList<QStringList>({ShowInterface, PowerShellUp}));

    m_tools.rule = [](const FakeToolRunner::Call &call) {
        if (call.tool == "netsh")
            return FakeToolRunner::finished(0, "");
        return FakeToolRunner::not_started("powershell: not found");
    };
    QCOMPARE(dns::list_adapters(m_tools.runner()), QStringList{});
}

void TestDnsChanger::unexpectedPowerShellAnswers_data()
{
    QTest::addColumn<QString>("output");
    QTest::newRow("a table instead of names") << "Name      Status\r\n----      ------\r\nEthernet  Up\r\n";
    QTest::newRow("an error record") << "Get-NetAdapter : Access denied\r\nAt line:1 char:1\r\n+ Get-NetAdapter\r\n";
    QTest::newRow("control characters") << QString("Ether\x01net");
}

void TestDnsChanger::unexpectedPowerShellAnswers()
{
    QFETCH(QString, output);
    m_tools.rule = [&](const FakeToolRunner::Call &call) {
        return FakeToolRunner::finished(0, call.tool == "netsh" ? QString() : output);
    };
    QCOMPARE(dns::list_adapters(m_tools.runner()), QStringList{});
}

void TestDnsChanger::checksEndTheCallBeforeAnyCommand_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<bool>("elevated");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QList<QStringList>>("commands");
    QTest::newRow("unknown preset") << "level3" << true << "Unknown DNS preset: level3" << QList<QStringList>{};
    QTest::newRow("not elevated") << "cloudflare" << false
                                  << "Administrator rights are required to change DNS settings."
                                  << QList<QStringList>{};
    QTest::newRow("no adapter") << "google" << true << "No active network adapters found."
                                << QList<QStringList>{ShowInterface, PowerShellUp};
}

void TestDnsChanger::checksEndTheCallBeforeAnyCommand()
{
    QFETCH(QString, preset);
    QFETCH(bool, elevated);
    QFETCH(QString, message);
    QFETCH(QList<QStringList>, commands);
    setElevated(elevated);
    m_tools.rule = [](const FakeToolRunner::Call &) { return FakeToolRunner::finished(0, ""); };
    const dns::Outcome outcome = dns::apply_dns(preset, {}, m_tools.runner());
    QCOMPARE(outcome.ok, false);
    QCOMPARE(outcome.text, message);
    QCOMPARE(m_tools.commands(), commands); // no flush either
}

void TestDnsChanger::staticPresetOnTwoAdaptersWhereOnlyTheSecondWorks()
{
    twoAdapters("A", "B", "A", "Element not found.");
    const dns::Outcome outcome = dns::apply_dns("cloudflare", {}, m_tools.runner());
    QCOMPARE(outcome.ok, true);
    QCOMPARE(outcome.text, QString("A: failed (Element not found.); B: 1.1.1.1 / 1.0.0.1"));
    QCOMPARE(m_tools.commands(),
             QList<QStringList>({ShowInterface, setStatic("A", "1.1.1.1"), addSecondary("A", "1.0.0.1"),
                                 setStatic("B", "1.1.1.1"), addSecondary("B", "1.0.0.1"), Flush}));
    for (const FakeToolRunner::Call &call : m_tools.calls)
        QCOMPARE(call.timeout_ms, 25000);
}

void TestDnsChanger::dhcpPresetRestoresEveryAdapter()
{
    twoAdapters("Ethernet", "Wi-Fi 2");
    const dns::Outcome outcome = dns::apply_dns("dhcp", {}, m_tools.runner());
    QCOMPARE(outcome.ok, true);
    QCOMPARE(outcome.text, QString("Ethernet: DHCP DNS restored; Wi-Fi 2: DHCP DNS restored"));
    QCOMPARE(m_tools.commands(),
             QList<QStringList>({ShowInterface, setDhcp("Ethernet"), setDhcp("Wi-Fi 2"), Flush}));
}

void TestDnsChanger::everyAdapterFailing()
{
    twoAdapters("A", "B", "*", "Access is denied.");
    dns::Outcome outcome = dns::apply_dns("dhcp", {}, m_tools.runner());
    QCOMPARE(outcome.ok, false);
    QCOMPARE(outcome.text, QString("A: failed (Access is denied.); B: failed (Access is denied.)"));
    QCOMPARE(m_tools.commands().last(), Flush);

    // A failing secondary server makes it a partial failure that names the server.
    m_tools.calls.clear();
    m_tools.rule = [](const FakeToolRunner::Call &call) {
        if (call.command() == ShowInterface)
            return FakeToolRunner::finished(0, NetshTable.arg("A", "B"));
        const bool second = call.arguments.contains("add") && call.arguments.contains("name=B");
        return FakeToolRunner::finished(second ? 1 : 0, second ? "The object already exists." : "");
    };
    outcome = dns::apply_dns("opendns", {}, m_tools.runner());
    QCOMPARE(outcome.ok, false);
    QCOMPARE(outcome.text, QString("A: 208.67.222.222 / 208.67.220.220; "
                                   "B: 208.67.222.222, secondary 208.67.220.220 failed (The object already exists.)"));
    QCOMPARE(m_tools.commands().last(), Flush);
}

void TestDnsChanger::failureTextIsCutTo120Characters_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("shown");
    const QString long200 = QString("x").repeated(119) + "yz" + QString("w").repeated(79);
    QTest::newRow("longer than 120") << long200 << QString("x").repeated(119) + "y";
    QTest::newRow("exactly 120") << QString("e").repeated(120) << QString("e").repeated(120);
    QTest::newRow("counted in characters, not UTF-16 units")
        << QString("\U0001F600").repeated(121) << QString("\U0001F600").repeated(120);
}

void TestDnsChanger::failureTextIsCutTo120Characters()
{
    QFETCH(QString, output);
    QFETCH(QString, shown);
    m_tools.rule = [&](const FakeToolRunner::Call &call) {
        return FakeToolRunner::finished(call.tool == "netsh" ? 1 : 0, output);
    };
    const dns::Outcome outcome = dns::apply_dns("google", "Ethernet", m_tools.runner());
    QCOMPARE(outcome.ok, false);
    QCOMPARE(outcome.text, "Ethernet: failed (" + shown + ")");
}

void TestDnsChanger::givenAdapterNameReachesNetshUnchanged()
{
    const QString name = "My \"Home\" Wi-Fi 2 & more";
    m_tools.rule = [](const FakeToolRunner::Call &call) {
        if (call.tool == "netsh")
            return FakeToolRunner::finished(0, "Ok.");
        return FakeToolRunner::timed_out("ipconfig: time limit passed");
    };
    const dns::Outcome outcome = dns::apply_dns("quad9", name, m_tools.runner());
    QCOMPARE(outcome.ok, true);
    QCOMPARE(outcome.text, name + ": 9.9.9.9 / 149.112.112.112");
    QCOMPARE(m_tools.commands(),
             QList<QStringList>({setStatic(name, "9.9.9.9"), addSecondary(name, "149.112.112.112"), Flush}));

    // A tool that cannot start gives its reason inside the parentheses.
    m_tools.calls.clear();
    m_tools.rule = {};
    const dns::Outcome missing = dns::apply_dns("dhcp", "Ethernet", m_tools.runner());
    QCOMPARE(missing.text, QString("Ethernet: failed (netsh: not found)"));
    QCOMPARE(m_tools.commands(), QList<QStringList>({setDhcp("Ethernet"), Flush}));
}

void TestDnsChanger::namesWithALineBreakAreRefused()
{
    m_tools.rule = [](const FakeToolRunner::Call &) { return FakeToolRunner::finished(0, ""); };
    const dns::Outcome outcome = dns::apply_dns("google", "Ethernet\nEnabled        Connected", m_tools.runner());
    QCOMPARE(outcome.ok, false);
    QCOMPARE(outcome.text, QString("Ethernet\\nEnabled        Connected: refused (the adapter name holds a line break "
                                   "and cannot be passed to netsh safely)"));
    QCOMPARE(m_tools.commands(), QList<QStringList>{Flush}); // no netsh command carried it
}

void TestDnsChanger::germanWindowsReachesEveryAdapter()
{
    using platform::sim::SimulatedNetwork;
    // The simulated machine speaking German; its header is wider than the
    // first column, so the names come from PowerShell.
    QVERIFY(platform::sim::SimulatedMachine::set_setting("display_language", "de"));
    for (const auto &a : SimulatedNetwork::adapters())
        QVERIFY(SimulatedNetwork::remove_adapter(a.name));
    for (const QString name : {"Ethernet 2", "WLAN 2", "vEthernet (Default Switch)", " Lab "}) {
        platform::sim::SimulatedAdapter adapter;
        adapter.name = name;
        adapter.connected = true;
        QVERIFY(SimulatedNetwork::add_adapter(adapter));
    }
    QCOMPARE(dns::list_adapters(), QStringList({"Ethernet 2", "WLAN 2", "vEthernet (Default Switch)", " Lab "}));
    const dns::Outcome outcome = dns::apply_dns("cloudflare");
    QVERIFY2(outcome.ok, qPrintable(outcome.text));
    for (const QString name : {"Ethernet 2", "WLAN 2", "vEthernet (Default Switch)", " Lab "})
        QCOMPARE(SimulatedNetwork::find(name)->dns_servers, QStringList({"1.1.1.1", "1.0.0.1"}));
}

void TestDnsChanger::runJoinsOutputsAndReportsWhyItDidNotRun()
{
    m_tools.rule = [](const FakeToolRunner::Call &call) {
        return FakeToolRunner::finished(call.arguments.first() == "fail" ? 2 : 0, "  out\n", "err  \n");
    };
    dns::Outcome r = dns::_run({"netsh", "ok"}, 25, m_tools.runner());
    QVERIFY(r.ok);
    QCOMPARE(r.text, QString("out\nerr"));
    r = dns::_run({"netsh", "fail"}, 3, m_tools.runner());
    QVERIFY(!r.ok);
    QCOMPARE(r.text, QString("out\nerr"));
    QCOMPARE(m_tools.calls.last().timeout_ms, 3000);

    m_tools.rule = [](const FakeToolRunner::Call &) { return FakeToolRunner::timed_out("timed out after 25 s"); };
    r = dns::_run({"ipconfig", "/flushdns"}, 25, m_tools.runner());
    QVERIFY(!r.ok);
    QCOMPARE(r.text, QString("timed out after 25 s"));
}

void TestDnsChanger::changesTheSimulatedMachinesAdapters()
{
    using platform::sim::SimulatedNetwork;
    // The real tools of the simulated machine: Ethernet and vEthernet (Default Switch) are up.
    QCOMPARE(dns::list_adapters(), QStringList({"Ethernet", "vEthernet (Default Switch)"}));
    const int flushes = SimulatedNetwork::dns_flush_count();

    dns::Outcome outcome = dns::apply_dns("cloudflare");
    QCOMPARE(outcome.text, QString("Ethernet: 1.1.1.1 / 1.0.0.1; vEthernet (Default Switch): 1.1.1.1 / 1.0.0.1"));
    QVERIFY(outcome.ok);
    QCOMPARE(SimulatedNetwork::find("vEthernet (Default Switch)")->dns_servers, QStringList({"1.1.1.1", "1.0.0.1"}));
    QVERIFY(!SimulatedNetwork::find("Ethernet")->dns_from_dhcp);
    QCOMPARE(SimulatedNetwork::find("Wi-Fi")->dns_servers, QStringList{});
    QCOMPARE(SimulatedNetwork::dns_flush_count(), flushes + 1);

    // A name with quotes and spaces is one argument all the way to netsh.
    platform::sim::SimulatedAdapter odd;
    odd.name = "Home \"5 GHz\" Wi-Fi";
    odd.connected = true;
    QVERIFY(SimulatedNetwork::add_adapter(odd));
    outcome = dns::apply_dns("quad9", odd.name);
    QCOMPARE(outcome.text, odd.name + ": 9.9.9.9 / 149.112.112.112");
    QCOMPARE(SimulatedNetwork::find(odd.name)->dns_servers, QStringList({"9.9.9.9", "149.112.112.112"}));
    QCOMPARE(SimulatedNetwork::find("Ethernet")->dns_servers, QStringList({"1.1.1.1", "1.0.0.1"}));

    outcome = dns::apply_dns("dhcp", odd.name);
    QVERIFY(outcome.ok);
    QVERIFY(SimulatedNetwork::find(odd.name)->dns_from_dhcp);

    // An adapter the machine does not have: netsh's own failure text.
    outcome = dns::apply_dns("google", "No Such Adapter");
    QVERIFY(!outcome.ok);
    QVERIFY2(outcome.text.startsWith("No Such Adapter: failed ("), qPrintable(outcome.text));
    QCOMPARE(SimulatedNetwork::dns_flush_count(), flushes + 4);
}

QTEST_GUILESS_MAIN(TestDnsChanger)
#include "tst_dns_changer.moc"
