#pragma once

#include "platform/system_facts.h"

#include <QHash>

/// Answers whatever a test puts into its members; a member left empty (or
/// listed in failing) answers nothing with an error text.
class FakeSystemFacts final : public platform::SystemFacts
{
public:
    std::optional<QString> machine = QStringLiteral("AMD64");
    std::optional<QString> host = QStringLiteral("DESKTOP-TEST");
    std::optional<QString> user = QStringLiteral("tester");
    QString release = QStringLiteral("10");
    QString platform_edition;
    QString identifier = QStringLiteral("Intel64 Family 6 Model 158 Stepping 10, GenuineIntel");
    QHash<QString, QString> version_values{{QStringLiteral("CurrentBuild"), QStringLiteral("22631")},
                                           {QStringLiteral("EditionID"), QStringLiteral("Professional")},
                                           {QStringLiteral("ProductName"), QStringLiteral("Windows 10 Pro")}};
    std::optional<QString> cpu_brand = QStringLiteral("  Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz  ");
    std::optional<int> cores = 6;
    std::optional<int> threads = 12;
    std::optional<double> mhz = 3192.0;
    std::optional<double> load = 12.5;
    std::optional<platform::MemoryStats> ram = platform::MemoryStats{17179869184ULL, 8589934592ULL, 50.0};
    std::optional<QList<platform::Partition>> drives = QList<platform::Partition>{
        {QStringLiteral("C:\\"), QStringLiteral("C:\\"), QStringLiteral("NTFS"), QStringLiteral("rw,fixed")}};
    QHash<QString, platform::DiskUsage> usage{
        {QStringLiteral("C:\\"), {536870912000ULL, 214748364800ULL, 322122547200ULL, 40.0}}};
    std::optional<QList<platform::NetworkInterface>> interfaces = QList<platform::NetworkInterface>{
        {QStringLiteral("Ethernet"), {{platform::InterfaceAddress::Family::IPv4, QStringLiteral("192.168.1.20")}}}};
    std::optional<qint64> boot = 1700000000;
    std::optional<QList<platform::VideoController>> video = QList<platform::VideoController>{
        {QStringLiteral("NVIDIA GeForce RTX 3060"), QStringLiteral("31.0.15.3623")}};

    int video_queries = 0;

    std::optional<QString> machine_type(QString *e) override { return answer(machine, e); }
    std::optional<QString> host_name(QString *e) override { return answer(host, e); }
    std::optional<QString> user_name(QString *e) override { return answer(user, e); }
    bool simulated = false; // answers is_simulated()
    bool is_simulated() const override { return simulated; }
    QString system_name() override { return QStringLiteral("Windows"); }
    QString system_release() override { return release; }
    QString edition() override { return platform_edition; }
    QString processor_identifier() override { return identifier; }
    std::optional<QString> windows_version_value(const QString &name, QString *e) override
    {
        const auto it = version_values.constFind(name);
        return it == version_values.constEnd() ? answer(std::optional<QString>(), e) : std::optional<QString>(*it);
    }
    std::optional<QString> processor_name(QString *e) override { return answer(cpu_brand, e); }
    std::optional<int> physical_cores() override { return cores; }
    std::optional<int> logical_processors() override { return threads; }
    std::optional<double> cpu_frequency_mhz() override { return mhz; }
    std::optional<double> cpu_load_percent(int, QString *e) override { return answer(load, e); }
    std::optional<platform::MemoryStats> memory(QString *e) override { return answer(ram, e); }
    std::optional<QList<platform::Partition>> partitions(QString *e) override { return answer(drives, e); }
    std::optional<platform::DiskUsage> disk_usage(const QString &mountpoint, QString *e) override
    {
        const auto it = usage.constFind(mountpoint);
        return it == usage.constEnd() ? answer(std::optional<platform::DiskUsage>(), e)
                                      : std::optional<platform::DiskUsage>(*it);
    }
    std::optional<QList<platform::NetworkInterface>> interface_addresses(QString *e) override
    {
        return answer(interfaces, e);
    }
    std::optional<qint64> boot_time(QString *e) override { return answer(boot, e); }
    std::optional<QList<platform::VideoController>> video_controllers(QString *e) override
    {
        ++video_queries;
        return answer(video, e);
    }

private:
    template<typename T>
    static std::optional<T> answer(const std::optional<T> &value, QString *error)
    {
        if (!value && error)
            *error = QStringLiteral("fake failure");
        return value;
    }
};
