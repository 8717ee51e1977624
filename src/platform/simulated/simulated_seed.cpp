#include "platform/simulated/simulated_seed.h"

#include <QSqlQuery>
#include <QVariant>

namespace platform::sim::seed {

namespace {

struct ServiceRow
{
    const char *name;
    const char *display;
    int type;
    int start;
    bool delayed;
    bool running;
    const char *binary;
    const char *dependencies;
};

// A Windows 11 desktop's services, including every one the catalog touches.
const ServiceRow Services[] = {
    {"AudioEndpointBuilder", "Windows Audio Endpoint Builder", 0x20, 2, false, true, "C:\\WINDOWS\\System32\\svchost.exe -k LocalSystemNetworkRestricted -p", ""},
    {"Audiosrv", "Windows Audio", 0x10, 2, false, true, "C:\\WINDOWS\\System32\\svchost.exe -k LocalServiceNetworkRestricted -p", "AudioEndpointBuilder/RpcSs"},
    {"BFE", "Base Filtering Engine", 0x20, 2, false, true, "C:\\WINDOWS\\system32\\svchost.exe -k LocalServiceNoNetworkFirewall -p", "RpcSs"},
    {"BITS", "Background Intelligent Transfer Service", 0x20, 3, false, false, "C:\\WINDOWS\\System32\\svchost.exe -k netsvcs -p", "RpcSs"},
    {"CryptSvc", "Cryptographic Services", 0x20, 2, false, true, "C:\\WINDOWS\\system32\\svchost.exe -k NetworkService -p", "RpcSs"},
    {"DcomLaunch", "DCOM Server Process Launcher", 0x20, 2, false, true, "C:\\WINDOWS\\system32\\svchost.exe -k DcomLaunch -p", ""},
    {"Dhcp", "DHCP Client", 0x20, 2, false, true, "C:\\WINDOWS\\system32\\svchost.exe -k LocalServiceNetworkRestricted -p", "NSI/Afd"},
    {"DiagTrack", "Connected User Experiences and Telemetry", 0x10, 2, false, true, "C:\\WINDOWS\\System32\\svchost.exe -k utcsvc -p", "RpcSs"},
    {"dmwappushservice", "Device Management Wireless Application Protocol (WAP) Push message Routing Service", 0x20, 3, false, false, "C:\\WINDOWS\\system32\\svchost.exe -k netsvcs -p", "rpcss"},
    {"Dnscache", "DNS Client", 0x20, 2, false, true, "C:\\WINDOWS\\system32\\svchost.exe -k NetworkService -p", "nsi"},
    {"EventLog", "Windows Event Log", 0x20, 2, false, true, "C:\\WINDOWS\\System32\\svchost.exe -k LocalServiceNetworkRestricted -p", ""},
    {"Fax", "Fax", 0x10, 3, false, false, "C:\\WINDOWS\\system32\\fxssvc.exe", "Spooler/RpcSs/TapiSrv"},
    {"LanmanServer", "Server", 0x20, 2, false, true, "C:\\WINDOWS\\system32\\svchost.exe -k netsvcs -p", "SamSS/Srv2"},
    {"LanmanWorkstation", "Workstation", 0x20, 2, false, true, "C:\\WINDOWS\\System32\\svchost.exe -k NetworkService -p", "Bowser/MRxSmb20/NSI"},
    {"lfsvc", "Geolocation Service", 0x20, 3, false, false, "C:\\WINDOWS\\system32\\svchost.exe -k netsvcs -p", "RpcSs"},
    {"MapsBroker", "Downloaded Maps Manager", 0x20, 2, true, false, "C:\\WINDOWS\\System32\\svchost.exe -k NetworkService -p", "rpcss"},
    {"mpssvc", "Windows Defender Firewall", 0x20, 2, false, true, "C:\\WINDOWS\\system32\\svchost.exe -k LocalServiceNoNetworkFirewall -p", "mpsdrv/bfe"},
    {"PcaSvc", "Program Compatibility Assistant Service", 0x20, 2, true, true, "C:\\WINDOWS\\system32\\svchost.exe -k LocalSystemNetworkRestricted -p", "RpcSs"},
    {"RemoteRegistry", "Remote Registry", 0x20, 4, false, false, "C:\\WINDOWS\\system32\\svchost.exe -k localService -p", "RPCSS"},
    {"RetailDemo", "Retail Demo Service", 0x20, 3, false, false, "C:\\WINDOWS\\System32\\svchost.exe -k rdxgroup", ""},
    {"RpcSs", "Remote Procedure Call (RPC)", 0x20, 2, false, true, "C:\\WINDOWS\\system32\\svchost.exe -k rpcss -p", "RpcEptMapper/DcomLaunch"},
    {"Schedule", "Task Scheduler", 0x20, 2, false, true, "C:\\WINDOWS\\system32\\svchost.exe -k netsvcs -p", "RPCSS/SystemEventsBroker"},
    {"Spooler", "Print Spooler", 0x10, 2, false, true, "C:\\WINDOWS\\System32\\spoolsv.exe", "RPCSS/http"},
    {"SSDPSRV", "SSDP Discovery", 0x20, 3, false, false, "C:\\WINDOWS\\system32\\svchost.exe -k LocalServiceAndNoImpersonation -p", "HTTP/NSI"},
    {"SysMain", "SysMain", 0x20, 2, false, true, "C:\\WINDOWS\\system32\\svchost.exe -k LocalSystemNetworkRestricted -p", "rpcss"},
    {"Tcpip", "TCP/IP Protocol Driver", 0x1, 1, false, true, "\\SystemRoot\\System32\\drivers\\tcpip.sys", ""},
    {"Themes", "Themes", 0x20, 2, false, true, "C:\\WINDOWS\\System32\\svchost.exe -k netsvcs -p", ""},
    {"TrkWks", "Distributed Link Tracking Client", 0x20, 2, false, true, "C:\\WINDOWS\\System32\\svchost.exe -k LocalSystemNetworkRestricted -p", "RpcSs"},
    {"UsoSvc", "Update Orchestrator Service", 0x20, 2, true, true, "C:\\WINDOWS\\system32\\svchost.exe -k netsvcs -p", "rpcss"},
    {"W32Time", "Windows Time", 0x20, 3, false, false, "C:\\WINDOWS\\system32\\svchost.exe -k LocalService", ""},
    {"WerSvc", "Windows Error Reporting Service", 0x20, 3, false, false, "C:\\WINDOWS\\System32\\svchost.exe -k WerSvcGroup", ""},
    {"Winmgmt", "Windows Management Instrumentation", 0x20, 2, false, true, "C:\\WINDOWS\\system32\\svchost.exe -k netsvcs -p", "RPCSS"},
    {"WMPNetworkSvc", "Windows Media Player Network Sharing Service", 0x10, 3, false, false, "\"C:\\Program Files\\Windows Media Player\\wmpnetwk.exe\"", "http/WSearch"},
    {"WpnService", "Windows Push Notifications System Service", 0x10, 2, false, true, "C:\\WINDOWS\\system32\\svchost.exe -k netsvcs -p", "rpcss"},
    {"WSearch", "Windows Search", 0x10, 2, true, true, "C:\\WINDOWS\\system32\\SearchIndexer.exe /Embedding", "RPCSS/BrokerInfrastructure"},
    {"wuauserv", "Windows Update", 0x20, 3, false, false, "C:\\WINDOWS\\system32\\svchost.exe -k netsvcs -p", "rpcss"},
    {"XblAuthManager", "Xbox Live Auth Manager", 0x20, 3, false, false, "C:\\WINDOWS\\system32\\svchost.exe -k netsvcs -p", ""},
    {"XblGameSave", "Xbox Live Game Save", 0x20, 3, false, false, "C:\\WINDOWS\\system32\\svchost.exe -k netsvcs -p", "UserManager/XblAuthManager"},
    {"XboxGipSvc", "Xbox Accessory Management Service", 0x20, 3, false, false, "C:\\WINDOWS\\system32\\svchost.exe -k netsvcs -p", ""},
    {"XboxNetApiSvc", "Xbox Live Networking Service", 0x20, 3, false, false, "C:\\WINDOWS\\system32\\svchost.exe -k netsvcs -p", "BFE/mpssvc/IKEEXT/KeyIso"},
};

bool exec(QSqlQuery &q, const QString &sql, const QVariantList &values = {})
{
    if (!q.prepare(sql))
        return false;
    for (const QVariant &v : values)
        q.addBindValue(v);
    return q.exec();
}

} // namespace

bool create_tables(QSqlDatabase &db)
{
    QSqlQuery q(db);
    const char *statements[] = {
        "CREATE TABLE IF NOT EXISTS sys_state (key TEXT PRIMARY KEY COLLATE NOCASE, value TEXT)",
        "CREATE TABLE IF NOT EXISTS sys_services (name TEXT PRIMARY KEY COLLATE NOCASE, display_name TEXT,"
        " service_type INTEGER, start_type INTEGER, delayed_auto INTEGER, running INTEGER,"
        " binary_path TEXT, dependencies TEXT, start_name TEXT)",
        "CREATE TABLE IF NOT EXISTS sys_power_schemes (guid TEXT PRIMARY KEY COLLATE NOCASE, name TEXT)",
        "CREATE TABLE IF NOT EXISTS sys_scheduled_tasks (path TEXT COLLATE NOCASE, name TEXT COLLATE NOCASE,"
        " state TEXT, PRIMARY KEY (path, name))",
        "CREATE TABLE IF NOT EXISTS sys_restore_points (sequence INTEGER PRIMARY KEY AUTOINCREMENT,"
        " description TEXT, type TEXT, created TEXT)",
        "CREATE TABLE IF NOT EXISTS sys_video_controllers (position INTEGER PRIMARY KEY, name TEXT, driver_version TEXT)",
        "CREATE TABLE IF NOT EXISTS sys_network_adapters (position INTEGER PRIMARY KEY AUTOINCREMENT,"
        " name TEXT UNIQUE COLLATE NOCASE, enabled INTEGER, connected INTEGER, type TEXT,"
        " dns_from_dhcp INTEGER, dns_servers TEXT)",
        "CREATE TABLE IF NOT EXISTS sys_tool_calls (id INTEGER PRIMARY KEY AUTOINCREMENT, tool TEXT, arguments TEXT)",
    };
    for (const char *sql : statements) {
        if (!q.exec(QString::fromLatin1(sql)))
            return false;
    }
    return true;
}

bool seed_machine(QSqlDatabase &db)
{
    QSqlQuery q(db);
    // IMMEDIATE takes the write lock first, so two processes cannot both seed.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    if (exec(q, QStringLiteral("SELECT value FROM sys_state WHERE key = 'seeded'")) && q.next()) {
        q.exec(QStringLiteral("COMMIT"));
        return true;
    }

    bool ok = true;
    for (const ServiceRow &s : Services) {
        ok = ok && exec(q, QStringLiteral("INSERT OR IGNORE INTO sys_services VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {QString::fromLatin1(s.name), QString::fromLatin1(s.display), s.type, s.start,
                         int(s.delayed), int(s.running), QString::fromLatin1(s.binary),
                         QString::fromLatin1(s.dependencies), QStringLiteral("LocalSystem")});
    }
    const QVariantList schemes[] = {
        {QStringLiteral("381b4222-f694-41f0-9685-ff5bb260df2e"), QStringLiteral("Balanced")},
        {QStringLiteral("8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c"), QStringLiteral("High performance")},
        {QStringLiteral("a1841308-3541-4fab-bc81-f71556f20b4a"), QStringLiteral("Power saver")},
    };
    for (const QVariantList &row : schemes)
        ok = ok && exec(q, QStringLiteral("INSERT OR IGNORE INTO sys_power_schemes VALUES (?, ?)"), row);
    const QVariantList tasks[] = {
        {QStringLiteral("\\Microsoft\\Windows\\Defrag\\"), QStringLiteral("ScheduledDefrag"), QStringLiteral("Ready")},
        {QStringLiteral("\\Microsoft\\Windows\\Application Experience\\"), QStringLiteral("Microsoft Compatibility Appraiser"), QStringLiteral("Ready")},
        {QStringLiteral("\\Microsoft\\Windows\\Customer Experience Improvement Program\\"), QStringLiteral("Consolidator"), QStringLiteral("Ready")},
        {QStringLiteral("\\Microsoft\\Windows\\Maintenance\\"), QStringLiteral("WinSAT"), QStringLiteral("Ready")},
    };
    for (const QVariantList &row : tasks)
        ok = ok && exec(q, QStringLiteral("INSERT OR IGNORE INTO sys_scheduled_tasks VALUES (?, ?, ?)"), row);
    ok = ok && exec(q, QStringLiteral("INSERT OR IGNORE INTO sys_video_controllers VALUES (1, ?, ?)"),
                    {QStringLiteral("NVIDIA GeForce RTX 3060"), QStringLiteral("31.0.15.5222")});
    const QVariantList adapters[] = {
        {QStringLiteral("Ethernet"), 1, 1},
        {QStringLiteral("Wi-Fi"), 1, 0},
        {QStringLiteral("vEthernet (Default Switch)"), 1, 1},
    };
    for (const QVariantList &row : adapters) {
        ok = ok && exec(q, QStringLiteral("INSERT OR IGNORE INTO sys_network_adapters (name, enabled, connected, type,"
                                          " dns_from_dhcp, dns_servers) VALUES (?, ?, ?, 'Dedicated', 1, '')"),
                        row);
    }
    ok = ok && exec(q, QStringLiteral("INSERT OR IGNORE INTO sys_state VALUES ('active_power_scheme', ?)"),
                    {QStringLiteral("381b4222-f694-41f0-9685-ff5bb260df2e")});
    ok = ok && exec(q, QStringLiteral("INSERT OR IGNORE INTO sys_state VALUES ('memory_compression', '1')"));
    ok = ok && exec(q, QStringLiteral("INSERT OR REPLACE INTO sys_state VALUES ('seeded', '1')"));
    q.exec(ok ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
    return ok;
}

} // namespace platform::sim::seed
