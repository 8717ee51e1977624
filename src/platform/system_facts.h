#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

/// A drive as the statistics facility lists it.
struct Partition
{
    QString device;     // "C:\" on Windows
    QString mountpoint; // on Windows the same drive root
    QString fstype;     // empty for a drive without media
    QString options;    // comma-separated; holds "cdrom" for optical drives
};

struct DiskUsage
{
    quint64 total = 0;
    quint64 used = 0;
    quint64 free = 0;
    double percent = 0.0; // used share, one decimal
};

struct MemoryStats
{
    quint64 total = 0;
    quint64 available = 0;
    double percent = 0.0; // in use, one decimal
};

struct InterfaceAddress
{
    enum class Family { Unknown, IPv4, IPv6 };
    Family family = Family::Unknown;
    QString address;
};

/// One interface of the address table, addresses in the platform's order.
struct NetworkInterface
{
    QString name;
    QList<InterfaceAddress> addresses;
};

struct VideoController
{
    QString name;
    QString driver_version;
};

/// The facts about the machine that the system information record gathers.
/// Every query answers its value, or nothing with the reason in *error.
/// Safe to call from any thread; the instance holds no state.
class SystemFacts
{
public:
    virtual ~SystemFacts() = default;

    // Identity and names.
    virtual std::optional<QString> machine_type(QString *error = nullptr) = 0;
    virtual std::optional<QString> host_name(QString *error = nullptr) = 0;
    /// The logged-on user's account name.
    virtual std::optional<QString> user_name(QString *error = nullptr) = 0;
    virtual QString system_name() = 0;    // "Windows"
    virtual QString system_release() = 0; // "10"
    virtual QString edition() = 0;        // empty when the platform has no such query
    virtual QString processor_identifier() = 0;
    /// True when these are the simulated machine's facts (off Windows): no
    /// real system is read or changed, and some statistics are the host's.
    virtual bool is_simulated() const { return false; }

    /// A text value of HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion.
    virtual std::optional<QString> windows_version_value(const QString &name, QString *error = nullptr);
    /// "ProcessorNameString" of the first processor, as the registry holds it.
    virtual std::optional<QString> processor_name(QString *error = nullptr);

    // Statistics.
    virtual std::optional<int> physical_cores() = 0;
    virtual std::optional<int> logical_processors() = 0;
    virtual std::optional<double> cpu_frequency_mhz() = 0;
    /// System-wide load in percent (one decimal), sampled over interval_ms; blocks that long.
    virtual std::optional<double> cpu_load_percent(int interval_ms, QString *error = nullptr) = 0;
    virtual std::optional<MemoryStats> memory(QString *error = nullptr) = 0;
    /// Physical drives only, in the platform's order.
    virtual std::optional<QList<Partition>> partitions(QString *error = nullptr) = 0;
    virtual std::optional<DiskUsage> disk_usage(const QString &mountpoint, QString *error = nullptr) = 0;
    virtual std::optional<QList<NetworkInterface>> interface_addresses(QString *error = nullptr) = 0;
    /// Seconds since the Unix epoch.
    virtual std::optional<qint64> boot_time(QString *error = nullptr) = 0;

    /// Every instance of the WMI class Win32_VideoController (possibly none);
    /// nothing when WMI cannot be asked.
    virtual std::optional<QList<VideoController>> video_controllers(QString *error = nullptr) = 0;
};

/// This platform's facts (the real machine on Windows; elsewhere the simulated
/// machine's Windows facts and the host's own statistics).
SystemFacts &system_facts();

} // namespace platform
