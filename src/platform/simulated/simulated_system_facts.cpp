// The simulated Windows machine's facts: what Windows alone knows (product,
// build, edition, processor brand, graphics adapter) comes from the simulated
// registry and machine state; what the host really has (processors, memory, drives, interfaces,
// boot time, names) is read from the host itself.
#include "platform/system_facts.h"

#include "platform/simulated/simulated_machine.h"
#include "platform/simulated/simulated_system.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QStorageInfo>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace platform {

namespace {

double round1(double value) { return std::round(value * 10.0) / 10.0; }

QByteArray read_host_file(const QString &path)
{
    QFile f(path);
    // /proc files report size 0: read until the end instead of by size.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void set_error(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

/// "key : value" lines of /proc/cpuinfo for every processor, in order.
QList<QHash<QString, QString>> cpuinfo_blocks()
{
    QList<QHash<QString, QString>> blocks;
    QHash<QString, QString> current;
    for (const QByteArray &raw : read_host_file(QStringLiteral("/proc/cpuinfo")).split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.trimmed().isEmpty()) {
            if (!current.isEmpty())
                blocks.append(current);
            current.clear();
            continue;
        }
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0)
            current.insert(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    if (!current.isEmpty())
        blocks.append(current);
    return blocks;
}

struct CpuTimes
{
    quint64 busy = 0;
    quint64 total = 0;
};

std::optional<CpuTimes> read_cpu_times()
{
    const QList<QByteArray> lines = read_host_file(QStringLiteral("/proc/stat")).split('\n');
    if (lines.isEmpty() || !lines.first().startsWith("cpu "))
        return std::nullopt;
    const QList<QByteArray> fields = lines.first().simplified().split(' ');
    if (fields.size() < 5)
        return std::nullopt;
    CpuTimes times;
    quint64 idle = 0;
    // user nice system idle iowait irq softirq steal (guest time is inside user).
    for (int i = 1; i < fields.size() && i <= 8; ++i) {
        const quint64 value = fields.at(i).toULongLong();
        times.total += value;
        if (i == 4 || i == 5)
            idle += value;
    }
    times.busy = times.total - idle;
    return times;
}

QString unescape_mount_field(const QByteArray &field)
{
    // /proc/self/mounts writes blanks and backslashes as octal escapes (\040).
    QByteArray out;
    for (int i = 0; i < field.size(); ++i) {
        if (field.at(i) == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(field.at(i));
    }
    return QString::fromUtf8(out);
}

class SimulatedSystemFacts final : public SystemFacts
{
public:
    std::optional<QString> machine_type(QString *error) override
    {
        struct utsname names {};
        if (uname(&names) != 0) {
            set_error(error, QString::fromLocal8Bit(std::strerror(errno)));
            return std::nullopt;
        }
        // Named as Windows names its machine types.
        const QString machine = QString::fromLatin1(names.machine);
        if (machine == QLatin1String("x86_64"))
            return QStringLiteral("AMD64");
        if (machine == QLatin1String("aarch64"))
            return QStringLiteral("ARM64");
        if (machine.startsWith(QLatin1Char('i')) && machine.endsWith(QLatin1String("86")))
            return QStringLiteral("x86");
        return machine;
    }

    std::optional<QString> host_name(QString *error) override
    {
        const QString name = QSysInfo::machineHostName();
        if (name.isEmpty()) {
            set_error(error, QStringLiteral("the host has no name"));
            return std::nullopt;
        }
        return name;
    }

    std::optional<QString> user_name(QString *error) override
    {
        errno = 0;
        const passwd *entry = getpwuid(geteuid());
        if (!entry || !entry->pw_name) {
            set_error(error, errno ? QString::fromLocal8Bit(std::strerror(errno))
                                   : QStringLiteral("no account for this user id"));
            return std::nullopt;
        }
        return QString::fromLocal8Bit(entry->pw_name);
    }

    bool is_simulated() const override { return true; }
    QString system_name() override { return QStringLiteral("Windows"); }
    QString system_release() override { return QStringLiteral("10"); }
    QString edition() override { return {}; }

    QString processor_identifier() override
    {
        for (const auto &block : cpuinfo_blocks()) {
            const QString model = block.value(QStringLiteral("model name"));
            if (!model.isEmpty())
                return model;
        }
        return QSysInfo::currentCpuArchitecture();
    }

    std::optional<int> physical_cores() override
    {
        QSet<QString> cores;
        for (const auto &block : cpuinfo_blocks()) {
            if (block.contains(QStringLiteral("core id")))
                cores.insert(block.value(QStringLiteral("physical id")) + QLatin1Char('/')
                             + block.value(QStringLiteral("core id")));
        }
        if (cores.isEmpty())
            return std::nullopt;
        return int(cores.size());
    }

    std::optional<int> logical_processors() override
    {
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        if (online <= 0)
            return std::nullopt;
        return int(online);
    }

    std::optional<double> cpu_frequency_mhz() override
    {
        const QByteArray khz =
            read_host_file(QStringLiteral("/sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq")).trimmed();
        bool ok = false;
        const double fromSys = khz.toDouble(&ok);
        if (ok && fromSys > 0)
            return fromSys / 1000.0;
        double sum = 0;
        int count = 0;
        for (const auto &block : cpuinfo_blocks()) {
            const double mhz = block.value(QStringLiteral("cpu MHz")).toDouble(&ok);
            if (ok) {
                sum += mhz;
                ++count;
            }
        }
        if (count == 0)
            return std::nullopt;
        return sum / count;
    }

    std::optional<double> cpu_load_percent(int interval_ms, QString *error) override
    {
        const std::optional<CpuTimes> before = read_cpu_times();
        QThread::msleep(static_cast<unsigned long>(interval_ms));
        const std::optional<CpuTimes> after = read_cpu_times();
        if (!before || !after) {
            set_error(error, QStringLiteral("cannot read /proc/stat"));
            return std::nullopt;
        }
        const quint64 total = after->total - before->total;
        if (total == 0 || after->total < before->total)
            return 0.0;
        return round1(100.0 * double(after->busy - before->busy) / double(total));
    }

    std::optional<MemoryStats> memory(QString *error) override
    {
        quint64 totalKb = 0;
        quint64 availableKb = 0;
        for (const QByteArray &line : read_host_file(QStringLiteral("/proc/meminfo")).split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() < 2)
                continue;
            if (fields.first() == "MemTotal:")
                totalKb = fields.at(1).toULongLong();
            else if (fields.first() == "MemAvailable:")
                availableKb = fields.at(1).toULongLong();
        }
        if (totalKb == 0) {
            set_error(error, QStringLiteral("cannot read /proc/meminfo"));
            return std::nullopt;
        }
        MemoryStats stats;
        stats.total = totalKb * 1024;
        stats.available = availableKb * 1024;
        stats.percent = round1(100.0 * double(stats.total - std::min(stats.available, stats.total))
                               / double(stats.total));
        return stats;
    }

    std::optional<QList<Partition>> partitions(QString *error) override
    {
        // File systems the kernel backs with a device; the rest are pseudo file systems.
        QSet<QString> physical;
        for (const QByteArray &line : read_host_file(QStringLiteral("/proc/filesystems")).split('\n')) {
            if (!line.startsWith("nodev") && !line.trimmed().isEmpty())
                physical.insert(QString::fromLatin1(line.trimmed()));
        }
        const QByteArray mounts = read_host_file(QStringLiteral("/proc/self/mounts"));
        if (mounts.isEmpty()) {
            set_error(error, QStringLiteral("cannot read /proc/self/mounts"));
            return std::nullopt;
        }
        QList<Partition> found;
        for (const QByteArray &line : mounts.split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() < 4)
                continue;
            Partition p;
            p.device = unescape_mount_field(fields.at(0));
            p.mountpoint = unescape_mount_field(fields.at(1));
            p.fstype = QString::fromLatin1(fields.at(2));
            p.options = QString::fromLatin1(fields.at(3));
            if (!physical.contains(p.fstype))
                continue;
            if (p.fstype == QLatin1String("iso9660") || p.fstype == QLatin1String("udf")
                || p.device.startsWith(QLatin1String("/dev/sr")))
                p.options += QLatin1String(",cdrom");
            found.append(p);
        }
        return found;
    }

    std::optional<DiskUsage> disk_usage(const QString &mountpoint, QString *error) override
    {
        QStorageInfo info(mountpoint);
        if (!info.isValid() || !info.isReady() || info.bytesTotal() <= 0) {
            set_error(error, QStringLiteral("cannot read the usage of %1").arg(mountpoint));
            return std::nullopt;
        }
        DiskUsage usage;
        usage.total = quint64(info.bytesTotal());
        usage.free = quint64(info.bytesAvailable());
        usage.used = usage.total - std::min(usage.total, quint64(info.bytesFree()));
        const quint64 usable = usage.used + usage.free;
        usage.percent = usable ? round1(100.0 * double(usage.used) / double(usable)) : 0.0;
        return usage;
    }

    std::optional<QList<NetworkInterface>> interface_addresses(QString *error) override
    {
        ifaddrs *list = nullptr;
        if (getifaddrs(&list) != 0) {
            set_error(error, QString::fromLocal8Bit(std::strerror(errno)));
            return std::nullopt;
        }
        QList<NetworkInterface> interfaces;
        for (const ifaddrs *entry = list; entry; entry = entry->ifa_next) {
            if (!entry->ifa_name)
                continue;
            // The simulated machine names its loopback as Windows does.
            const QString name = (entry->ifa_flags & IFF_LOOPBACK)
                                     ? QStringLiteral("Loopback Pseudo-Interface 1")
                                     : QString::fromLocal8Bit(entry->ifa_name);
            auto it = std::find_if(interfaces.begin(), interfaces.end(),
                                   [&](const NetworkInterface &i) { return i.name == name; });
            if (it == interfaces.end()) {
                interfaces.append(NetworkInterface{name, {}});
                it = interfaces.end() - 1;
            }
            InterfaceAddress address;
            char text[INET6_ADDRSTRLEN] = {};
            if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET) {
                const auto *in = reinterpret_cast<const sockaddr_in *>(entry->ifa_addr);
                if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) {
                    address.family = InterfaceAddress::Family::IPv4;
                    address.address = QString::fromLatin1(text);
                }
            } else if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET6) {
                const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(entry->ifa_addr);
                if (inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text)) {
                    address.family = InterfaceAddress::Family::IPv6;
                    address.address = QString::fromLatin1(text);
                }
            }
            it->addresses.append(address);
        }
        freeifaddrs(list);
        return interfaces;
    }

    std::optional<qint64> boot_time(QString *error) override
    {
        for (const QByteArray &line : read_host_file(QStringLiteral("/proc/stat")).split('\n')) {
            if (line.startsWith("btime ")) {
                bool ok = false;
                const qint64 seconds = line.mid(6).trimmed().toLongLong(&ok);
                if (ok)
                    return seconds;
            }
        }
        set_error(error, QStringLiteral("no boot time in /proc/stat"));
        return std::nullopt;
    }

    std::optional<QList<VideoController>> video_controllers(QString *error) override
    {
        // The simulated WMI answers the machine's graphics adapters, the same
        // ones its PowerShell reports.
        if (!sim::SimulatedSystem::database().isOpen()) {
            set_error(error, QStringLiteral("the simulated machine %1 cannot be opened")
                                 .arg(sim::SimulatedMachine::database_path()));
            return std::nullopt;
        }
        QList<VideoController> controllers;
        for (const auto &controller : sim::SimulatedSystem::video_controllers())
            controllers.append(VideoController{controller.name, controller.driver_version});
        return controllers;
    }
};

} // namespace

SystemFacts &system_facts()
{
    static SimulatedSystemFacts facts;
    return facts;
}

} // namespace platform
