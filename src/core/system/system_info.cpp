#include "core/system/system_info.h"

#include "core/admin.h"
#include "core/logger.h"
#include "platform/system_facts.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>
#include <stdexcept>

namespace {

Logger &log() { return get_logger(QStringLiteral("SystemInfo")); }

// A section's failure; refresh() logs it and goes on with the next section.
class SectionFailure : public std::runtime_error
{
public:
    explicit SectionFailure(const QString &text) : std::runtime_error(text.toStdString()) {}
};

template<typename T>
T required(std::optional<T> value, const QString &error, const char *what)
{
    if (!value)
        throw SectionFailure(error.isEmpty() ? QStringLiteral("%1 unavailable").arg(QLatin1String(what)) : error);
    return *value;
}

nlohmann::ordered_json text(const QString &value) { return value.toStdString(); }

} // namespace

double bytes_to_gib(quint64 bytes)
{
    return std::round(double(bytes) / 1073741824.0 * 100.0) / 100.0;
}

QString os_get_username(platform::SystemFacts *facts)
{
    platform::SystemFacts &source = facts ? *facts : platform::system_facts();
    if (const std::optional<QString> name = source.user_name())
        return *name;
    for (const char *variable : {"USERNAME", "USER", "LOGNAME"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

SystemInfo::SystemInfo(platform::SystemFacts *facts, ToolRunner run_tool)
    : m_facts(facts ? facts : &platform::system_facts())
    , m_run_tool(run_tool ? std::move(run_tool) : ToolRunner(&platform::run_tool))
{
}

void SystemInfo::refresh()
{
    using Section = void (SystemInfo::*)();
    static const std::pair<const char *, Section> sections[] = {
        {"os", &SystemInfo::_gather_os},       {"cpu", &SystemInfo::_gather_cpu},
        {"ram", &SystemInfo::_gather_ram},     {"gpu", &SystemInfo::_gather_gpu},
        {"storage", &SystemInfo::_gather_storage}, {"network", &SystemInfo::_gather_network},
    };
    for (const auto &[name, section] : sections) {
        try {
            (this->*section)();
        } catch (const std::exception &failure) {
            log().error("Error gathering %s info: %s", QString::fromLatin1(name), QString::fromStdString(failure.what()));
        } catch (...) {
            log().error("Error gathering %s info: %s", QString::fromLatin1(name), QStringLiteral("unknown failure"));
        }
    }

    try {
        is_admin = admin::is_admin();
    } catch (...) {
        is_admin = false; // rights that cannot be read are not shown as held
    }
    runtime_version = QString::fromLatin1(qVersion());
    try {
        boot_time = _format_boot_time();
    } catch (...) {
        boot_time = QStringLiteral("Unknown"); // shown as such on the dashboard
    }
}

void SystemInfo::refresh_os()
{
    try {
        _gather_os();
    } catch (const std::exception &failure) {
        log().error("Error gathering os info: %s", QString::fromStdString(failure.what()));
    } catch (...) {
        log().error("Error gathering os info: %s", QStringLiteral("unknown failure"));
    }
}

bool SystemInfo::simulated() const
{
    return m_facts->is_simulated();
}

void SystemInfo::_gather_os()
{
    QString error;
    architecture = required(m_facts->machine_type(&error), error, "machine type");
    hostname = required(m_facts->host_name(&error), error, "host name");
    username = os_get_username(m_facts);

    try {
        windows_build = required(m_facts->windows_version_value(QStringLiteral("CurrentBuild"), &error), error,
                                 "CurrentBuild");
        const std::optional<QString> edition = m_facts->windows_version_value(QStringLiteral("EditionID"));
        windows_edition = edition ? *edition : m_facts->edition();
        const QString product = required(m_facts->windows_version_value(QStringLiteral("ProductName"), &error),
                                         error, "ProductName");

        bool isNumber = false;
        const int build = windows_build.section(QLatin1Char('.'), 0, 0).trimmed().toInt(&isNumber);
        // Windows 11 still calls itself Windows 10 in ProductName.
        if (isNumber && build >= 22000) {
            QString name = product;
            name.replace(QLatin1String("Windows 10"), QLatin1String("Windows 11"));
            windows_version = name.contains(QLatin1String("Windows 11")) ? name : QStringLiteral("Windows 11");
        } else {
            windows_version = product;
        }
    } catch (const std::exception &failure) {
        log().debug("Could not read detailed Windows version: %s", QString::fromStdString(failure.what()));
        windows_version = m_facts->system_name() + QLatin1Char(' ') + m_facts->system_release();
    }
}

void SystemInfo::_gather_cpu()
{
    cpu_cores_physical = m_facts->physical_cores().value_or(0);
    cpu_cores_logical = m_facts->logical_processors().value_or(0);
    cpu_freq_mhz = m_facts->cpu_frequency_mhz().value_or(0.0);
    QString error;
    cpu_usage_percent = required(m_facts->cpu_load_percent(100, &error), error, "processor load");
    cpu_name = _get_cpu_name();
}

QString SystemInfo::_get_cpu_name()
{
    if (const std::optional<QString> name = m_facts->processor_name())
        return name->trimmed();
    const QString identifier = m_facts->processor_identifier();
    return identifier.isEmpty() ? QStringLiteral("Unknown CPU") : identifier;
}

void SystemInfo::_gather_ram()
{
    QString error;
    const platform::MemoryStats memory = required(m_facts->memory(&error), error, "memory statistics");
    ram_total_gb = bytes_to_gib(memory.total);
    ram_available_gb = bytes_to_gib(memory.available);
    ram_used_percent = memory.percent;
}

void SystemInfo::_gather_gpu()
{
    QString error;
    const std::optional<QList<platform::VideoController>> controllers = m_facts->video_controllers(&error);
    if (controllers && !controllers->isEmpty()) {
        const platform::VideoController &first = controllers->first();
        gpu_name = first.name.isEmpty() ? QStringLiteral("Unknown GPU") : first.name;
        gpu_driver = first.driver_version;
        return;
    }
    if (!controllers)
        log().debug("WMI GPU query failed: %s", error);

    const platform::ProcessResult result =
        m_run_tool(QStringLiteral("powershell"),
                   {QStringLiteral("-NoProfile"), QStringLiteral("-Command"),
                    QStringLiteral("(Get-CimInstance Win32_VideoController).Name")},
                   8000);
    if (result.outcome != platform::ProcessResult::Outcome::Finished) {
        log().debug("PowerShell GPU query failed: %s", result.error_text);
        gpu_name = QStringLiteral("Unknown GPU");
        return;
    }
    const QString output = result.output.trimmed();
    if (result.exit_code == 0 && !output.isEmpty())
        gpu_name = output.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))).first();
}

void SystemInfo::_gather_storage()
{
    storage.clear();
    QString error;
    const QList<platform::Partition> partitions = required(m_facts->partitions(&error), error, "drive list");
    for (const platform::Partition &partition : partitions) {
        if (partition.options.contains(QLatin1String("cdrom")) || partition.fstype.isEmpty())
            continue;
        const std::optional<platform::DiskUsage> usage = m_facts->disk_usage(partition.mountpoint);
        if (!usage)
            continue;
        storage.append(StorageEntry{partition.device, partition.mountpoint, partition.fstype,
                                    bytes_to_gib(usage->total), bytes_to_gib(usage->used),
                                    bytes_to_gib(usage->free), usage->percent});
    }
}

void SystemInfo::_gather_network()
{
    network_adapters.clear();
    const std::optional<QList<platform::NetworkInterface>> interfaces = m_facts->interface_addresses();
    if (!interfaces)
        return;
    for (const platform::NetworkInterface &iface : *interfaces) {
        if (iface.name.startsWith(QLatin1String("Loopback")))
            continue;
        for (const platform::InterfaceAddress &address : iface.addresses) {
            if (address.family == platform::InterfaceAddress::Family::IPv4) {
                network_adapters.append(iface.name + QStringLiteral(": ") + address.address);
                break;
            }
        }
    }
}

QString SystemInfo::_format_boot_time()
{
    const std::optional<qint64> seconds = m_facts->boot_time();
    if (!seconds)
        return QStringLiteral("Unknown");
    return QDateTime::fromSecsSinceEpoch(*seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

nlohmann::ordered_json SystemInfo::to_dict() const
{
    nlohmann::ordered_json drives = nlohmann::ordered_json::array();
    for (const StorageEntry &entry : storage) {
        drives.push_back({{"device", text(entry.device)},
                          {"mountpoint", text(entry.mountpoint)},
                          {"fstype", text(entry.fstype)},
                          {"total_gb", entry.total_gb},
                          {"used_gb", entry.used_gb},
                          {"free_gb", entry.free_gb},
                          {"percent", entry.percent}});
    }
    nlohmann::ordered_json adapters = nlohmann::ordered_json::array();
    for (const QString &adapter : network_adapters)
        adapters.push_back(text(adapter));

    nlohmann::ordered_json dict = nlohmann::ordered_json::object();
    dict["windows_version"] = text(windows_version);
    dict["windows_build"] = text(windows_build);
    dict["windows_edition"] = text(windows_edition);
    dict["architecture"] = text(architecture);
    dict["hostname"] = text(hostname);
    dict["username"] = text(username);
    dict["cpu_name"] = text(cpu_name);
    dict["cpu_cores_physical"] = cpu_cores_physical;
    dict["cpu_cores_logical"] = cpu_cores_logical;
    dict["cpu_freq_mhz"] = cpu_freq_mhz;
    dict["cpu_usage_percent"] = cpu_usage_percent;
    dict["ram_total_gb"] = ram_total_gb;
    dict["ram_available_gb"] = ram_available_gb;
    dict["ram_used_percent"] = ram_used_percent;
    dict["gpu_name"] = text(gpu_name);
    dict["gpu_driver"] = text(gpu_driver);
    dict["storage"] = drives;
    dict["network_adapters"] = adapters;
    dict["is_admin"] = is_admin;
    dict["boot_time"] = text(boot_time);
    dict["runtime_version"] = text(runtime_version);
    return dict;
}
