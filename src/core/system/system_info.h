#pragma once

#include "core/tool_runner.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

namespace platform {
class SystemFacts;
}

/// One usable drive of the machine.
struct StorageEntry
{
    QString device;
    QString mountpoint;
    QString fstype;
    double total_gb = 0.0;
    double used_gb = 0.0;
    double free_gb = 0.0;
    double percent = 0.0;
};

/// Facts about the computer and the code that gathers them. Gathering is split
/// into sections that fail on their own: a failing section is logged on
/// "SystemInfo" and leaves the fields it had not reached as they were.
/// Not thread-safe: refresh from one thread at a time.
class SystemInfo
{
public:
    /// Every field at its default; nothing is gathered. Null arguments mean the
    /// platform's facts and platform::run_tool.
    explicit SystemInfo(platform::SystemFacts *facts = nullptr, ToolRunner run_tool = {});

    /// Gathers everything anew; never throws.
    void refresh();
    /// Gathers the Windows product, build, edition and names only; never throws.
    void refresh_os();
    /// Whether the facts are the simulated machine's (see platform::SystemFacts).
    bool simulated() const;

    /// The fields in their fixed order (storage entries as maps in theirs).
    nlohmann::ordered_json to_dict() const;

    QString windows_version;
    QString windows_build;
    QString windows_edition;
    QString architecture;
    QString hostname;
    QString username;
    QString cpu_name;
    int cpu_cores_physical = 0;
    int cpu_cores_logical = 0;
    double cpu_freq_mhz = 0.0;
    double cpu_usage_percent = 0.0;
    double ram_total_gb = 0.0;
    double ram_available_gb = 0.0;
    double ram_used_percent = 0.0;
    QString gpu_name = QStringLiteral("Unknown");
    QString gpu_driver;
    QList<StorageEntry> storage;
    QStringList network_adapters;
    bool is_admin = false;
    QString boot_time;
    QString runtime_version;

private:
    void _gather_os();
    void _gather_cpu();
    QString _get_cpu_name();
    void _gather_ram();
    void _gather_gpu();
    void _gather_storage();
    void _gather_network();
    QString _format_boot_time();

    platform::SystemFacts *m_facts;
    ToolRunner m_run_tool;
};

/// The logged-on user's account name; the process environment's user name
/// when that query fails.
QString os_get_username(platform::SystemFacts *facts = nullptr);

/// Bytes as GiB rounded to the nearest hundredth.
double bytes_to_gib(quint64 bytes);
