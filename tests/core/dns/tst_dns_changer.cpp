#include "core/dns/dns_changer.h"
#include "core/dns/dns_presets.h"
#include "core/dns/dns_read_back.h"
#include "platform/simulated/simulated_machine.h"
#include "platform/simulated/simulated_network.h"
#include "support/fake_netsh_dns.h"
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
QStringList showDns(const QString &name)
{
    return {"netsh", "interface", "ip", "show", "dnsservers", "name=" + name};
}

const QString EnglishStatic = "\r\nConfiguration for interface \"%1\"\r\n"
                              "    Statically Configured DNS Servers:    %2\r\n"
                              "                                          %3\r\n"
                              "    Register with which suffix:           Primary only\r\n\r\n";

} // namespace

class TestDnsChanger final : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_root = std::make_unique<TestRoot>();
        m_tools = FakeToolRunner();
        m_dns = FakeNetshDns();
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
    void readBackFromNetsh_data();
    void readBackFromNetsh();
    void staticPresetOnTwoAdaptersWhereOnlyTheSecondWorks();
    void readBackDisagrees_data();
    void readBackDisagrees();
    void dhcpReadBackWithoutTheWordDhcp_data();
    void dhcpReadBackWithoutTheWordDhcp();
    void dhcpPresetRestoresEveryAdapter();
    void everyAdapterFailing();
    void failureTextIsCutTo120Characters_data();
    void failureTextIsCutTo120Characters();
    void givenAdapterNameReachesNetshUnchanged();
    void namesWithALineBreakAreRefused();
    void germanWindowsReachesEveryAdapter();
    void runJoinsOutputsAndReportsWhyItDidNotRun();
    void changesTheSimulatedMachinesAdapters();
    void anAdapterThatDoesNotKeepItsServersFailsAlone();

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
            return m_dns.answer(call).value_or(FakeToolRunner::finished(0, ""));
        };
    }

    std::unique_ptr<TestRoot> m_root;
    FakeToolRunner m_tools;
    FakeNetshDns m_dns;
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

void TestDnsChanger::readBackFromNetsh_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("adapter");
    QTest::addColumn<bool>("understood");
    QTest::addColumn<bool>("fromDhcp");
    QTest::addColumn<QStringList>("addresses");
    QTest::newRow("english, static, in order")
        << EnglishStatic.arg("Ethernet", "1.1.1.1", "1.0.0.1") << "Ethernet" << true << false
        << QStringList{"1.1.1.1", "1.0.0.1"};
    QTest::newRow("german, static")
        << QString::fromUtf8("\r\nKonfiguration für Schnittstelle \"WLAN 2\"\r\n"
                             "    Statisch konfigurierte DNS-Server:    9.9.9.9\r\n"
                             "                                          149.112.112.112\r\n"
                             "    Mit folgendem Suffix registrieren:    Nur primär\r\n")
        << "WLAN 2" << true << false << QStringList{"9.9.9.9", "149.112.112.112"};
    QTest::newRow("german, from DHCP")
        << QString::fromUtf8("Konfiguration für Schnittstelle \"Ethernet\"\n"
                             "    Über DHCP konfigurierte DNS-Server:  192.168.178.1\n")
        << "Ethernet" << true << true << QStringList{"192.168.178.1"};
    QTest::newRow("english, static none")
        << "Configuration for interface \"Ethernet\"\n    Statically Configured DNS Servers:    None\n"
        << "Ethernet" << true << false << QStringList{};
    QTest::newRow("an address in the adapter's name is not a server")
        << EnglishStatic.arg("VPN 10.0.0.1", "8.8.8.8", "8.8.4.4") << "VPN 10.0.0.1" << true << false
        << QStringList{"8.8.8.8", "8.8.4.4"};
    QTest::newRow("near-addresses are not servers")
        << EnglishStatic.arg("Ethernet", "1.1.1.256", "1.1.1.1.1") << "Ethernet" << true << false << QStringList{};
    QTest::newRow("another adapter's heading") << EnglishStatic.arg("Ethernet 2", "1.1.1.1", "1.0.0.1") << "Ethernet"
                                               << false << false << QStringList{};
    QTest::newRow("no heading") << "1.1.1.1\n1.0.0.1\n" << "Ethernet" << false << false << QStringList{};
}

void TestDnsChanger::readBackFromNetsh()
{
    QFETCH(QString, output);
    QFETCH(QString, adapter);
    QFETCH(bool, understood);
    QFETCH(bool, fromDhcp);
    QFETCH(QStringList, addresses);
    const std::optional<dns::DnsServers> read = dns::dns_servers_from_netsh(output, adapter);
    QCOMPARE(read.has_value(), understood);
    if (read) {
        QCOMPARE(read->from_dhcp, fromDhcp);
        QCOMPARE(read->addresses, addresses);
    }
}

void TestDnsChanger::staticPresetOnTwoAdaptersWhereOnlyTheSecondWorks()
{
    twoAdapters("A", "B", "A", "Element not found.");
    const dns::Outcome outcome = dns::apply_dns("cloudflare", {}, m_tools.runner());
    QCOMPARE(outcome.ok, false);
    QCOMPARE(outcome.partial, true);
    QCOMPARE(outcome.text, QString("A: failed (Element not found.); B: 1.1.1.1 / 1.0.0.1"));
    // No secondary goes after a refused primary; B is read back before it counts.
    QCOMPARE(m_tools.commands(),
             QList<QStringList>({ShowInterface, setStatic("A", "1.1.1.1"), setStatic("B", "1.1.1.1"),
                                 addSecondary("B", "1.0.0.1"), showDns("B"), Flush}));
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
             QList<QStringList>({ShowInterface, showDns("Ethernet"), setDhcp("Ethernet"), showDns("Ethernet"),
                                 showDns("Wi-Fi 2"), setDhcp("Wi-Fi 2"), showDns("Wi-Fi 2"), Flush}));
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
    m_tools.rule = [this](const FakeToolRunner::Call &call) {
        if (call.command() == ShowInterface)
            return FakeToolRunner::finished(0, NetshTable.arg("A", "B"));
        if (call.arguments.contains("add") && call.arguments.contains("name=B"))
            return FakeToolRunner::finished(1, "The object already exists.");
        return m_dns.answer(call).value_or(FakeToolRunner::finished(0, ""));
    };
    outcome = dns::apply_dns("opendns", {}, m_tools.runner());
    QCOMPARE(outcome.ok, false);
    QCOMPARE(outcome.partial, true);
    QCOMPARE(outcome.text, QString("A: 208.67.222.222 / 208.67.220.220; "
                                   "B: 208.67.222.222, secondary 208.67.220.220 failed (The object already exists.)"));
    QCOMPARE(m_tools.commands().last(), Flush);
}

void TestDnsChanger::readBackDisagrees_data()
{
    QTest::addColumn<int>("showExit");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("message");
    const QString refused = "Windows did not keep the DNS servers on Ethernet: it has ";
    QTest::newRow("order swapped") << 0 << EnglishStatic.arg("Ethernet", "1.0.0.1", "1.1.1.1")
                                   << refused + "1.0.0.1, 1.1.1.1";
    QTest::newRow("secondary missing")
        << 0 << "Configuration for interface \"Ethernet\"\n    Statically Configured DNS Servers:    1.1.1.1\n"
        << refused + "1.1.1.1";
    QTest::newRow("still on DHCP")
        << 0 << "Configuration for interface \"Ethernet\"\n    DNS servers configured through DHCP:  None\n"
        << refused + "none from DHCP";
    QTest::newRow("an answer without the heading")
        << 0 << "1.1.1.1\n1.0.0.1\n" << "Ethernet: failed (the DNS servers could not be read back from Windows)";
    QTest::newRow("show fails") << 1 << "Element not found."
                                << "Ethernet: failed (the DNS servers could not be read back from Windows)";
}

void TestDnsChanger::readBackDisagrees()
{
    QFETCH(int, showExit);
    QFETCH(QString, shown);
    QFETCH(QString, message);
    m_tools.rule = [&](const FakeToolRunner::Call &call) {
        const bool show = call.arguments.contains("show");
        return FakeToolRunner::finished(show ? showExit : 0, show ? shown : QString());
    };
    const dns::Outcome outcome = dns::apply_dns("cloudflare", "Ethernet", m_tools.runner());
    QCOMPARE(outcome.ok, false);
    QCOMPARE(outcome.partial, false);
    QCOMPARE(outcome.text, message);
}

void TestDnsChanger::dhcpReadBackWithoutTheWordDhcp_data()
{
    // A display language whose labels do not spell "DHCP": the servers set
    // by hand before must be gone.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("message");
    const QString shown = "Configuration for interface \"Ethernet\"\n    Servidores DNS:  %1\n";
    QTest::newRow("the old servers are gone") << shown.arg("1.1.1.1") << shown.arg("192.168.1.1")
                                              << "Ethernet: DHCP DNS restored";
    QTest::newRow("the old servers stay") << shown.arg("1.1.1.1") << shown.arg("1.1.1.1")
                                          << "Windows did not return Ethernet to DHCP DNS: it still has 1.1.1.1";
    QTest::newRow("nothing known from before") << QString("unreadable") << shown.arg("192.168.1.1")
                                               << "Windows did not return Ethernet to DHCP DNS: it still has 192.168.1.1";
}

void TestDnsChanger::dhcpReadBackWithoutTheWordDhcp()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, message);
    int shows = 0;
    m_tools.rule = [&](const FakeToolRunner::Call &call) {
        if (!call.arguments.contains("show"))
            return FakeToolRunner::finished(0, "");
        return FakeToolRunner::finished(0, shows++ == 0 ? before : after);
    };
    const dns::Outcome outcome = dns::apply_dns("dhcp", "Ethernet", m_tools.runner());
    QCOMPARE(outcome.text, message);
    QCOMPARE(outcome.ok, message.startsWith("Ethernet:"));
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
    m_tools.rule = [this](const FakeToolRunner::Call &call) {
        if (call.tool == "netsh")
            return m_dns.answer(call).value_or(FakeToolRunner::finished(0, "Ok."));
        return FakeToolRunner::timed_out("ipconfig: time limit passed");
    };
    const dns::Outcome outcome = dns::apply_dns("quad9", name, m_tools.runner());
    QCOMPARE(outcome.ok, true);
    QCOMPARE(outcome.text, name + ": 9.9.9.9 / 149.112.112.112");
    QCOMPARE(m_tools.commands(), QList<QStringList>({setStatic(name, "9.9.9.9"), addSecondary(name, "149.112.112.112"),
                                                     showDns(name), Flush}));

    // A tool that cannot start gives its reason inside the parentheses.
    m_tools.calls.clear();
    m_tools.rule = {};
    const dns::Outcome missing = dns::apply_dns("dhcp", "Ethernet", m_tools.runner());
    QCOMPARE(missing.text, QString("Ethernet: failed (netsh: not found)"));
    QCOMPARE(m_tools.commands(), QList<QStringList>({showDns("Ethernet"), setDhcp("Ethernet"), Flush}));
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
    dns::Outcome r = dns::run_command({"netsh", "ok"}, 25, m_tools.runner());
    QVERIFY(r.ok);
    QCOMPARE(r.text, QString("out\nerr"));
    r = dns::run_command({"netsh", "fail"}, 3, m_tools.runner());
    QVERIFY(!r.ok);
    QCOMPARE(r.text, QString("out\nerr"));
    QCOMPARE(m_tools.calls.last().timeout_ms, 3000);

    m_tools.rule = [](const FakeToolRunner::Call &) { return FakeToolRunner::timed_out("timed out after 25 s"); };
    r = dns::run_command({"ipconfig", "/flushdns"}, 25, m_tools.runner());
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

void TestDnsChanger::anAdapterThatDoesNotKeepItsServersFailsAlone()
{
    using platform::sim::SimulatedMachine;
    using platform::sim::SimulatedNetwork;
    // netsh answers success for Ethernet, and Ethernet keeps what it had.
    QVERIFY(SimulatedMachine::set_setting("netsh_ignores_dns", "Ethernet"));
    dns::Outcome outcome = dns::apply_dns("cloudflare");
    QCOMPARE(outcome.text, QString("Windows did not keep the DNS servers on Ethernet: it has 192.168.1.1 from DHCP; "
                                   "vEthernet (Default Switch): 1.1.1.1 / 1.0.0.1"));
    QCOMPARE(outcome.ok, false);
    QCOMPARE(outcome.partial, true);
    QVERIFY(SimulatedNetwork::find("Ethernet")->dns_from_dhcp);

    // Back to DHCP read back too: Ethernet now holds static servers it will not give up.
    QVERIFY(SimulatedMachine::set_setting("netsh_ignores_dns", ""));
    QVERIFY(dns::apply_dns("google").ok);
    QVERIFY(SimulatedMachine::set_setting("netsh_ignores_dns", "Ethernet"));
    outcome = dns::apply_dns("dhcp");
    QCOMPARE(outcome.text, QString("Windows did not return Ethernet to DHCP DNS: it still has 8.8.8.8, 8.8.4.4; "
                                   "vEthernet (Default Switch): DHCP DNS restored"));
    QVERIFY(outcome.partial);
    QVERIFY(SimulatedNetwork::find("vEthernet (Default Switch)")->dns_from_dhcp);

    // The same in German.
    QVERIFY(SimulatedMachine::set_setting("display_language", "de"));
    QVERIFY(SimulatedMachine::set_setting("netsh_ignores_dns", ""));
    outcome = dns::apply_dns("quad9", "Ethernet");
    QVERIFY2(outcome.ok, qPrintable(outcome.text));
    QVERIFY(SimulatedMachine::set_setting("netsh_ignores_dns", "ethernet"));
    outcome = dns::apply_dns("adguard", "Ethernet");
    QCOMPARE(outcome.text, QString("Windows did not keep the DNS servers on Ethernet: it has 9.9.9.9, 149.112.112.112"));
    QVERIFY(SimulatedMachine::set_setting("netsh_ignores_dns", ""));
    QVERIFY(dns::apply_dns("dhcp", "Ethernet").ok);
}

QTEST_GUILESS_MAIN(TestDnsChanger)
#include "tst_dns_changer.moc"
