#include "core/logger.h"
#include "core/system/system_info.h"
#include "support/fake_system_facts.h"
#include "support/fake_tool_runner.h"
#include "support/test_root.h"

#include <QDateTime>
#include <QFile>
#include <QtTest>

using platform::InterfaceAddress;
using Family = platform::InterfaceAddress::Family;

class TestSystemInfo final : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_root = std::make_unique<TestRoot>();
        m_facts = FakeSystemFacts();
        m_tools = FakeToolRunner();
    }
    void cleanup() { m_root.reset(); }

    void freshRecordHasDefaultsInKeyOrder();
    void windowsVersionName_data();
    void windowsVersionName();
    void versionRegistryFallbacks_data();
    void versionRegistryFallbacks();
    void cpuNameFallbacks();
    void failingSectionKeepsItsUnreachedFieldsAndOthersRun();
    void gpuSources_data();
    void gpuSources();
    void storageLeavesOutUnusableDrives();
    void networkListsFirstIpv4OfNonLoopbackInterfaces();
    void networkFailureIsSwallowed();
    void gibRounding_data();
    void gibRounding();
    void bootTimeIsLocalTimeOrUnknown();
    void usernameFallsBackToEnvironment();
    void simulatedMachineRecord();

private:
    SystemInfo record() { return SystemInfo(&m_facts, m_tools.runner()); }
    QString logText() const
    {
        QFile f(get_log_path());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    std::unique_ptr<TestRoot> m_root;
    FakeSystemFacts m_facts;
    FakeToolRunner m_tools;
};

void TestSystemInfo::freshRecordHasDefaultsInKeyOrder()
{
    SystemInfo fresh(&m_facts, m_tools.runner());
    const nlohmann::ordered_json dict = fresh.to_dict();
    QStringList keys;
    for (const auto &item : dict.items())
        keys << QString::fromStdString(item.key());
    QCOMPARE(keys, QStringList({"windows_version", "windows_build", "windows_edition", "architecture", "hostname",
                                "username", "cpu_name", "cpu_cores_physical", "cpu_cores_logical", "cpu_freq_mhz",
                                "cpu_usage_percent", "ram_total_gb", "ram_available_gb", "ram_used_percent",
                                "gpu_name", "gpu_driver", "storage", "network_adapters", "is_admin", "boot_time",
                                "runtime_version"}));
    QCOMPARE(dict["gpu_name"], "Unknown");
    QCOMPARE(dict["cpu_cores_physical"], 0);
    QVERIFY(dict["storage"].is_array() && dict["storage"].empty());
    QCOMPARE(dict["is_admin"], false);
    QVERIFY(m_tools.calls.isEmpty());
    QCOMPARE(m_facts.video_queries, 0);

    SystemInfo info = record();
    info.refresh();
    const nlohmann::ordered_json drive = info.to_dict()["storage"][0];
    QStringList driveKeys;
    for (const auto &item : drive.items())
        driveKeys << QString::fromStdString(item.key());
    QCOMPARE(driveKeys, QStringList({"device", "mountpoint", "fstype", "total_gb", "used_gb", "free_gb", "percent"}));
    QCOMPARE(drive["device"], "C:\\");
    QCOMPARE(drive["total_gb"], 500.0);
    QCOMPARE(drive["used_gb"], 200.0);
    QCOMPARE(drive["free_gb"], 300.0);
    QCOMPARE(drive["percent"], 40.0);
    QCOMPARE(QString::fromStdString(info.to_dict()["runtime_version"]), QString::fromLatin1(qVersion()));
}

void TestSystemInfo::windowsVersionName_data()
{
    QTest::addColumn<QString>("build");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("expected");
    QTest::newRow("windows 11 still named 10") << "22631" << "Windows 10 Pro" << "Windows 11 Pro";
    QTest::newRow("first windows 11 build") << "22000" << "Windows 10 Home" << "Windows 11 Home";
    QTest::newRow("product without windows 10") << "26100" << "Windows Server 2025 Datacenter" << "Windows 11";
    QTest::newRow("already windows 11") << "22631" << "Windows 11 Enterprise" << "Windows 11 Enterprise";
    QTest::newRow("build before 22000") << "19045" << "Windows 10 Home" << "Windows 10 Home";
    QTest::newRow("last windows 10 build") << "21999" << "Windows 10 Pro" << "Windows 10 Pro";
    QTest::newRow("dotted build uses the integer part") << "22631.4169" << "Windows 10 Pro" << "Windows 11 Pro";
    QTest::newRow("build not a number") << "abc" << "Windows 10 Pro" << "Windows 10 Pro";
    QTest::newRow("empty build") << "" << "Windows 10 Pro" << "Windows 10 Pro";
}

void TestSystemInfo::windowsVersionName()
{
    QFETCH(QString, build);
    QFETCH(QString, product);
    QFETCH(QString, expected);
    m_facts.version_values["CurrentBuild"] = build;
    m_facts.version_values["ProductName"] = product;
    SystemInfo info = record();
    info.refresh();
    QCOMPARE(info.windows_version, expected);
    QCOMPARE(info.windows_build, build);
    QCOMPARE(info.windows_edition, QString("Professional"));
}

void TestSystemInfo::versionRegistryFallbacks_data()
{
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("build");
    QTest::addColumn<QString>("edition");
    QTest::addColumn<bool>("logged");
    QTest::newRow("key unreadable") << QStringList{"CurrentBuild", "EditionID", "ProductName"} << "Windows 10"
                                    << "" << "" << true;
    QTest::newRow("no product name keeps build and edition")
        << QStringList{"ProductName"} << "Windows 10" << "22631" << "Professional" << true;
    QTest::newRow("no edition asks the platform") << QStringList{"EditionID"} << "Windows 11 Pro" << "22631"
                                                  << "PlatformEdition" << false;
}

void TestSystemInfo::versionRegistryFallbacks()
{
    QFETCH(QStringList, missing);
    QFETCH(QString, version);
    QFETCH(QString, build);
    QFETCH(QString, edition);
    QFETCH(bool, logged);
    for (const QString &name : missing)
        m_facts.version_values.remove(name);
    m_facts.platform_edition = "PlatformEdition";
    SystemInfo info = record();
    info.refresh();
    QCOMPARE(info.windows_version, version);
    QCOMPARE(info.windows_build, build);
    QCOMPARE(info.windows_edition, edition);
    QCOMPARE(info.architecture, QString("AMD64"));
    QCOMPARE(logText().contains("Could not read detailed Windows version: fake failure"), logged);
    QVERIFY(!logText().contains("Error gathering os info"));
}

void TestSystemInfo::cpuNameFallbacks()
{
    SystemInfo info = record();
    info.refresh();
    QCOMPARE(info.cpu_name, QString("Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz"));
    QCOMPARE(info.cpu_cores_physical, 6);
    QCOMPARE(info.cpu_cores_logical, 12);
    QCOMPARE(info.cpu_freq_mhz, 3192.0);
    QCOMPARE(info.cpu_usage_percent, 12.5);

    m_facts.cpu_brand.reset();
    info.refresh();
    QCOMPARE(info.cpu_name, m_facts.identifier);

    m_facts.identifier.clear();
    m_facts.cores.reset();
    m_facts.threads.reset();
    m_facts.mhz.reset();
    info.refresh();
    QCOMPARE(info.cpu_name, QString("Unknown CPU"));
    QCOMPARE(info.cpu_cores_physical, 0);
    QCOMPARE(info.cpu_cores_logical, 0);
    QCOMPARE(info.cpu_freq_mhz, 0.0);
}

void TestSystemInfo::failingSectionKeepsItsUnreachedFieldsAndOthersRun()
{
    SystemInfo info = record();
    info.refresh();
    QCOMPARE(info.hostname, QString("DESKTOP-TEST"));

    // Second machine state: host name, load, memory and drive list all fail.
    m_facts.machine = "ARM64";
    m_facts.host.reset();
    m_facts.version_values["ProductName"] = "Windows 10 Home";
    m_facts.cores = 8;
    m_facts.load.reset();
    m_facts.cpu_brand = "Other CPU";
    m_facts.ram.reset();
    m_facts.drives.reset();
    m_facts.video = QList<platform::VideoController>{{"Other GPU", "2.0"}};
    m_facts.interfaces = QList<platform::NetworkInterface>{{"Wi-Fi", {{Family::IPv4, "10.0.0.5"}}}};
    info.refresh();

    QCOMPARE(info.architecture, QString("ARM64"));         // set before the os failure
    QCOMPARE(info.hostname, QString("DESKTOP-TEST"));      // not reached
    QCOMPARE(info.windows_version, QString("Windows 11 Pro")); // not reached
    QCOMPARE(info.cpu_cores_physical, 8);
    QCOMPARE(info.cpu_name, QString("Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz"));
    QCOMPARE(info.ram_total_gb, 16.0);
    QVERIFY(info.storage.isEmpty()); // emptied before the listing failed
    QCOMPARE(info.gpu_name, QString("Other GPU"));
    QCOMPARE(info.network_adapters, QStringList{"Wi-Fi: 10.0.0.5"});
    QVERIFY(!info.boot_time.isEmpty());

    const QString log = logText();
    for (const char *section : {"os", "cpu", "ram", "storage"})
        QVERIFY2(log.contains(QString("| ERROR    | SystemInfo | Error gathering %1 info: fake failure").arg(section)),
                 section);
    QVERIFY(!log.contains("Error gathering gpu info"));
    QVERIFY(!log.contains("Error gathering network info"));
}

void TestSystemInfo::gpuSources_data()
{
    QTest::addColumn<bool>("wmiWorks");
    QTest::addColumn<QList<platform::VideoController>>("controllers");
    QTest::addColumn<int>("psOutcome"); // -1 not started, -2 timed out, else exit code
    QTest::addColumn<QString>("psOutput");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<bool>("psRuns");
    QTest::addColumn<QString>("debugLine");

    using VC = platform::VideoController;
    QTest::newRow("wmi first adapter") << true << QList<VC>{{"Intel UHD 630", "27.20"}, {"RTX 3060", "31.0"}} << 0
                                       << "" << "Intel UHD 630" << "27.20" << false << "";
    QTest::newRow("wmi adapter without name") << true << QList<VC>{{"", ""}} << 0 << "" << "Unknown GPU" << ""
                                              << false << "";
    QTest::newRow("wmi fails, powershell two lines") << false << QList<VC>{} << 0 << "\r\n  RTX 3060\r\nUHD 630\r\n"
                                                     << "RTX 3060" << "" << true << "WMI GPU query failed: fake failure";
    QTest::newRow("wmi empty, powershell one line") << true << QList<VC>{} << 0 << "Basic Display Adapter"
                                                    << "Basic Display Adapter" << "" << true << "";
    QTest::newRow("powershell exit code 1 keeps name") << true << QList<VC>{} << 1 << "RTX 3060" << "Unknown" << ""
                                                       << true << "";
    QTest::newRow("powershell prints nothing") << true << QList<VC>{} << 0 << "  \n " << "Unknown" << "" << true << "";
    QTest::newRow("powershell missing") << false << QList<VC>{} << -1 << "" << "Unknown GPU" << "" << true
                                        << "PowerShell GPU query failed: no powershell";
    QTest::newRow("powershell time limit") << true << QList<VC>{} << -2 << "" << "Unknown GPU" << "" << true
                                           << "PowerShell GPU query failed: no powershell";
}

void TestSystemInfo::gpuSources()
{
    QFETCH(bool, wmiWorks);
    QFETCH(QList<platform::VideoController>, controllers);
    QFETCH(int, psOutcome);
    QFETCH(QString, psOutput);
    QFETCH(QString, name);
    QFETCH(QString, driver);
    QFETCH(bool, psRuns);
    QFETCH(QString, debugLine);

    m_facts.video = wmiWorks ? std::optional(controllers) : std::nullopt;
    m_tools.rule = [&](const FakeToolRunner::Call &) {
        if (psOutcome == -1)
            return FakeToolRunner::not_started("no powershell");
        if (psOutcome == -2)
            return FakeToolRunner::timed_out("no powershell");
        return FakeToolRunner::finished(psOutcome, psOutput, "ignored on stderr");
    };
    SystemInfo info = record();
    info.refresh();
    QCOMPARE(info.gpu_name, name);
    QCOMPARE(info.gpu_driver, driver);
    QCOMPARE(m_tools.calls.size(), psRuns ? 1 : 0);
    if (psRuns) {
        QCOMPARE(m_tools.calls.first().command(),
                 QStringList({"powershell", "-NoProfile", "-Command", "(Get-CimInstance Win32_VideoController).Name"}));
        QCOMPARE(m_tools.calls.first().timeout_ms, 8000);
    }
    if (!debugLine.isEmpty())
        QVERIFY2(logText().contains("| DEBUG    | SystemInfo | " + debugLine), qPrintable(logText()));
}

void TestSystemInfo::storageLeavesOutUnusableDrives()
{
    m_facts.drives = QList<platform::Partition>{
        {"C:\\", "C:\\", "NTFS", "rw,fixed"},
        {"D:\\", "D:\\", "UDF", "ro,cdrom"},
        {"E:\\", "E:\\", "", "rw,removable"},     // card reader without a card
        {"F:\\", "F:\\", "FAT32", "rw,removable"}, // usage refused
        {"G:\\", "G:\\", "exFAT", "rw,removable"},
    };
    m_facts.usage["D:\\"] = {1, 1, 0, 100.0};
    m_facts.usage["E:\\"] = {1, 1, 0, 100.0};
    m_facts.usage["G:\\"] = {64424509440ULL - 1, 5368709120ULL, 59055800319ULL, 8.3};
    SystemInfo info = record();
    info.refresh();
    QCOMPARE(info.storage.size(), 2);
    QCOMPARE(info.storage.at(0).device, QString("C:\\"));
    QCOMPARE(info.storage.at(1).device, QString("G:\\"));
    QCOMPARE(info.storage.at(1).fstype, QString("exFAT"));
    QCOMPARE(info.storage.at(1).total_gb, 60.0);
    QCOMPARE(info.storage.at(1).used_gb, 5.0);
    QCOMPARE(info.storage.at(1).free_gb, 55.0);
    QCOMPARE(info.storage.at(1).percent, 8.3);
    QVERIFY(!logText().contains("Error gathering storage"));

    m_facts.drives = QList<platform::Partition>{};
    info.refresh();
    QVERIFY(info.storage.isEmpty());
}

void TestSystemInfo::networkListsFirstIpv4OfNonLoopbackInterfaces()
{
    m_facts.interfaces = QList<platform::NetworkInterface>{
        {"Loopback Pseudo-Interface 1", {{Family::IPv4, "127.0.0.1"}}},
        {"Ethernet", {{Family::IPv6, "fe80::1"}, {Family::IPv4, "192.168.1.20"}, {Family::IPv4, "192.168.1.21"}}},
        {"vEthernet (Default Switch)", {{Family::Unknown, ""}, {Family::IPv4, "172.20.0.1"}}},
        {"Bluetooth Network Connection", {{Family::IPv6, "fe80::2"}}},
        {"Wi-Fi", {}},
    };
    SystemInfo info = record();
    info.refresh();
    QCOMPARE(info.network_adapters,
             QStringList({"Ethernet: 192.168.1.20", "vEthernet (Default Switch): 172.20.0.1"}));
}

void TestSystemInfo::networkFailureIsSwallowed()
{
    SystemInfo info = record();
    info.refresh();
    QCOMPARE(info.network_adapters.size(), 1);
    m_facts.interfaces.reset();
    info.refresh();
    QVERIFY(info.network_adapters.isEmpty());
    QVERIFY(!logText().contains("Error gathering network"));
}

void TestSystemInfo::gibRounding_data()
{
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<double>("gib");
    QTest::newRow("exactly 8 GiB") << quint64(8) * 1073741824 << 8.0;
    QTest::newRow("16 GiB less one byte") << quint64(16) * 1073741824 - 1 << 16.0;
    QTest::newRow("rounds down below half") << quint64(1073741824 * 1.004) << 1.0;
    QTest::newRow("rounds up above half") << quint64(1073741824 * 1.006) << 1.01;
    QTest::newRow("zero") << quint64(0) << 0.0;
}

void TestSystemInfo::gibRounding()
{
    QFETCH(quint64, bytes);
    QFETCH(double, gib);
    m_facts.ram = platform::MemoryStats{bytes, bytes / 2, 50.0};
    SystemInfo info = record();
    info.refresh();
    QCOMPARE(info.ram_total_gb, gib);
    QCOMPARE(info.ram_available_gb, bytes_to_gib(bytes / 2));
    QCOMPARE(info.ram_used_percent, 50.0);
}

void TestSystemInfo::bootTimeIsLocalTimeOrUnknown()
{
    SystemInfo info = record();
    info.refresh();
    QCOMPARE(info.boot_time, QDateTime::fromSecsSinceEpoch(1700000000).toString("yyyy-MM-dd HH:mm:ss"));
    QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(info.boot_time).hasMatch());
    m_facts.boot.reset();
    info.refresh();
    QCOMPARE(info.boot_time, QString("Unknown"));
}

void TestSystemInfo::usernameFallsBackToEnvironment()
{
    QCOMPARE(os_get_username(&m_facts), QString("tester"));
    m_facts.user.reset();
    const QByteArray saved = qgetenv("USERNAME");
    qputenv("USERNAME", "from-environment");
    QCOMPARE(os_get_username(&m_facts), QString("from-environment"));
    SystemInfo info = record();
    info.refresh();
    QCOMPARE(info.username, QString("from-environment"));
    if (saved.isNull())
        qunsetenv("USERNAME");
    else
        qputenv("USERNAME", saved);
}

void TestSystemInfo::simulatedMachineRecord()
{
    // The simulated machine's Windows facts with this host's statistics.
    SystemInfo info;
    info.refresh();
    QCOMPARE(info.windows_version, QString("Windows 11 Pro"));
    QCOMPARE(info.windows_build, QString("22631"));
    QCOMPARE(info.windows_edition, QString("Professional"));
    QCOMPARE(info.cpu_name, QString("AMD Ryzen 7 5800X 8-Core Processor"));
    QCOMPARE(info.gpu_name, QString("NVIDIA GeForce RTX 3060"));
    QVERIFY(!info.gpu_driver.isEmpty());
    QVERIFY(info.cpu_cores_logical >= 1);
    QVERIFY(info.ram_total_gb > 0.0);
    QVERIFY(!info.hostname.isEmpty());
    QVERIFY(!info.username.isEmpty());
    QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(info.boot_time).hasMatch());
    for (const QString &adapter : info.network_adapters)
        QVERIFY2(!adapter.startsWith("Loopback"), qPrintable(adapter));
    QVERIFY(!logText().contains("Error gathering"));
}

QTEST_GUILESS_MAIN(TestSystemInfo)
#include "tst_system_info.moc"
