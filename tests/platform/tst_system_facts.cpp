#include "platform/registry_backend.h"
#include "platform/simulated/simulated_machine.h"
#include "platform/simulated/simulated_system.h"
#include "platform/system_facts.h"
#include "support/test_root.h"

#include <QDateTime>
#include <QtTest>

// The facts this machine really answers: the host's statistics, the simulated
// registry's Windows values.
class TestSystemFacts final : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_root = std::make_unique<TestRoot>(); }
    void cleanup() { m_root.reset(); }

    void statisticsAreThoseOfThisHost();
    void drivesAreRealDevicesWithUsage();
    void interfacesNameTheLoopbackAsWindowsDoes();
    void windowsValuesComeFromTheRegistry();
    void videoControllersAreTheMachines();

private:
    platform::SystemFacts &facts() { return platform::system_facts(); }
    std::unique_ptr<TestRoot> m_root;
};

void TestSystemFacts::statisticsAreThoseOfThisHost()
{
    QVERIFY(facts().logical_processors().value_or(0) >= 1);
    QVERIFY(facts().physical_cores().value_or(1) <= facts().logical_processors().value_or(0));
    const auto load = facts().cpu_load_percent(20);
    QVERIFY(load && *load >= 0.0 && *load <= 100.0);

    const auto memory = facts().memory();
    QVERIFY(memory);
    QVERIFY(memory->total > 0);
    QVERIFY(memory->available <= memory->total);
    QVERIFY(memory->percent >= 0.0 && memory->percent <= 100.0);

    const auto boot = facts().boot_time();
    QVERIFY(boot);
    QVERIFY(*boot > 946684800); // after 2000
    QVERIFY(*boot <= QDateTime::currentSecsSinceEpoch());

    QVERIFY(!facts().host_name().value_or(QString()).isEmpty());
    QVERIFY(!facts().user_name().value_or(QString()).isEmpty());
    QVERIFY(!facts().machine_type().value_or(QString()).isEmpty());
}

void TestSystemFacts::drivesAreRealDevicesWithUsage()
{
    const auto partitions = facts().partitions();
    QVERIFY(partitions);
    for (const platform::Partition &p : *partitions) {
        for (const char *pseudo : {"proc", "sysfs", "tmpfs", "cgroup", "cgroup2", "devpts", "overlay"})
            QVERIFY2(p.fstype != QLatin1String(pseudo), qPrintable(p.mountpoint));
        const auto usage = facts().disk_usage(p.mountpoint);
        if (usage) {
            QCOMPARE(usage->used + usage->free <= usage->total, true);
            QVERIFY(usage->percent >= 0.0 && usage->percent <= 100.0);
        }
    }
    QString error;
    QVERIFY(!facts().disk_usage(m_root->file("no/such/folder"), &error));
    QVERIFY(!error.isEmpty());
}

void TestSystemFacts::interfacesNameTheLoopbackAsWindowsDoes()
{
    const auto interfaces = facts().interface_addresses();
    QVERIFY(interfaces);
    QStringList names;
    for (const platform::NetworkInterface &i : *interfaces)
        names << i.name;
    QCOMPARE(names.removeDuplicates(), 0);
    QVERIFY2(names.contains("Loopback Pseudo-Interface 1"), qPrintable(names.join(", ")));
    QVERIFY(!names.contains("lo"));
    for (const platform::NetworkInterface &i : *interfaces) {
        for (const platform::InterfaceAddress &a : i.addresses) {
            if (a.family == platform::InterfaceAddress::Family::IPv4)
                QVERIFY2(QRegularExpression("^\\d+\\.\\d+\\.\\d+\\.\\d+$").match(a.address).hasMatch(),
                         qPrintable(a.address));
        }
    }
}

void TestSystemFacts::windowsValuesComeFromTheRegistry()
{
    const QString key = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
    QString error;
    QVERIFY(!facts().windows_version_value("NoSuchValue", &error));
    QVERIFY(!error.isEmpty());

    qputenv(platform::sim::SimulatedMachine::ElevatedEnv, "1"); // HKLM is writable elevated only
    QVERIFY(platform::registry().write("HKLM", key, "ProductName", {platform::RegSz, QString("Windows 10 Pro")}));
    QVERIFY(platform::registry().write("HKLM", key, "UBR", {platform::RegDword, qulonglong(4169)}));
    QCOMPARE(facts().windows_version_value("ProductName"), std::optional<QString>("Windows 10 Pro"));
    QCOMPARE(facts().windows_version_value("UBR"), std::optional<QString>("4169"));

    QVERIFY(platform::registry().write("HKLM", "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
                                       "ProcessorNameString", {platform::RegSz, QString(" AMD Ryzen 7 ")}));
    qunsetenv(platform::sim::SimulatedMachine::ElevatedEnv);
    QCOMPARE(facts().processor_name(), std::optional<QString>(" AMD Ryzen 7 "));
}

void TestSystemFacts::videoControllersAreTheMachines()
{
    using platform::sim::SimulatedSystem;
    QVERIFY(SimulatedSystem::set_video_controllers({{"GPU A", "1.2"}, {"GPU B", ""}}));
    const auto controllers = facts().video_controllers();
    QVERIFY(controllers);
    QCOMPARE(controllers->size(), 2);
    QCOMPARE(controllers->at(0).name, QString("GPU A"));
    QCOMPARE(controllers->at(0).driver_version, QString("1.2"));
    QCOMPARE(controllers->at(1).driver_version, QString());
    QVERIFY(SimulatedSystem::set_video_controllers({}));
    QCOMPARE(facts().video_controllers().value_or(QList<platform::VideoController>{{"x", "y"}}).size(), 0);
}

QTEST_GUILESS_MAIN(TestSystemFacts)
#include "tst_system_facts.moc"
