// Facts of the real Windows machine: Win32 statistics, WMI for the graphics
// adapter; the registry values come through the shared registry backend.
#include "platform/system_facts.h"

#include <QDateTime>

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <powrprof.h>
#include <wbemidl.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {

// Documented for CallNtPowerInformation but not declared by the SDK headers.
struct ProcessorPowerInformation
{
    ULONG Number;
    ULONG MaxMhz;
    ULONG CurrentMhz;
    ULONG MhzLimit;
    ULONG MaxIdleState;
    ULONG CurrentIdleState;
};

// (std::min) is parenthesised throughout: <windows.h> defines min and max as macros.
double round1(double value) { return std::round(value * 10.0) / 10.0; }

QString last_error_text(DWORD code = GetLastError())
{
    wchar_t *buffer = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                            | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    QString text = length ? QString::fromWCharArray(buffer, int(length)).trimmed()
                          : QStringLiteral("Windows error %1").arg(code);
    if (buffer)
        LocalFree(buffer);
    return text;
}

template<typename T>
std::optional<T> fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return std::nullopt;
}

quint64 filetime_value(const FILETIME &ft)
{
    return (quint64(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

QString com_text(const VARIANT &value)
{
    return value.vt == VT_BSTR && value.bstrVal ? QString::fromWCharArray(value.bstrVal) : QString();
}

// Calls Release on a COM pointer when the scope ends.
template<typename T>
struct ComRef
{
    T *p = nullptr;
    ~ComRef() { if (p) p->Release(); }
};

class WindowsSystemFacts final : public SystemFacts
{
public:
    std::optional<QString> machine_type(QString *) override
    {
        SYSTEM_INFO info{};
        GetNativeSystemInfo(&info);
        switch (info.wProcessorArchitecture) {
        case PROCESSOR_ARCHITECTURE_AMD64: return QStringLiteral("AMD64");
        case PROCESSOR_ARCHITECTURE_ARM64: return QStringLiteral("ARM64");
        case PROCESSOR_ARCHITECTURE_INTEL: return QStringLiteral("x86");
        case PROCESSOR_ARCHITECTURE_ARM: return QStringLiteral("ARM");
        default: return QString();
        }
    }

    std::optional<QString> host_name(QString *error) override
    {
        wchar_t name[256] = {};
        DWORD size = 256;
        if (!GetComputerNameExW(ComputerNamePhysicalDnsHostname, name, &size))
            return fail<QString>(error, last_error_text());
        return QString::fromWCharArray(name, int(size));
    }

    std::optional<QString> user_name(QString *error) override
    {
        wchar_t name[257] = {};
        DWORD size = 257; // UNLEN + 1
        if (!GetUserNameW(name, &size))
            return fail<QString>(error, last_error_text());
        return QString::fromWCharArray(name); // size counts the terminator
    }

    QString system_name() override { return QStringLiteral("Windows"); }

    QString system_release() override
    {
        // GetVersionEx answers what the manifest allows; RtlGetVersion the truth.
        using RtlGetVersionFn = LONG(WINAPI *)(OSVERSIONINFOW *);
        const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        const auto getVersion = ntdll ? reinterpret_cast<RtlGetVersionFn>(
                                            reinterpret_cast<void *>(GetProcAddress(ntdll, "RtlGetVersion")))
                                      : nullptr;
        OSVERSIONINFOW version{};
        version.dwOSVersionInfoSize = sizeof version;
        if (!getVersion || getVersion(&version) != 0)
            return QString();
        if (version.dwMajorVersion == 10 && version.dwBuildNumber >= 22000)
            return QStringLiteral("11");
        if (version.dwMajorVersion == 6) {
            switch (version.dwMinorVersion) {
            case 1: return QStringLiteral("7");
            case 2: return QStringLiteral("8");
            case 3: return QStringLiteral("8.1");
            default: break;
            }
        }
        return QString::number(version.dwMajorVersion);
    }

    QString edition() override
    {
        DWORD product = 0;
        if (!GetProductInfo(10, 0, 0, 0, &product))
            return QString();
        switch (product) {
        case PRODUCT_CORE: return QStringLiteral("Core");
        case PRODUCT_PROFESSIONAL: return QStringLiteral("Professional");
        case PRODUCT_ENTERPRISE: return QStringLiteral("Enterprise");
        case PRODUCT_EDUCATION: return QStringLiteral("Education");
        default: return QString();
        }
    }

    QString processor_identifier() override
    {
        return qEnvironmentVariable("PROCESSOR_IDENTIFIER");
    }

    std::optional<int> physical_cores() override
    {
        DWORD bytes = 0;
        GetLogicalProcessorInformation(nullptr, &bytes);
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || bytes == 0)
            return std::nullopt;
        std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> entries(bytes / sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION));
        if (!GetLogicalProcessorInformation(entries.data(), &bytes))
            return std::nullopt;
        int cores = 0;
        for (const auto &entry : entries) {
            if (entry.Relationship == RelationProcessorCore)
                ++cores;
        }
        return cores > 0 ? std::optional<int>(cores) : std::nullopt;
    }

    std::optional<int> logical_processors() override
    {
        const DWORD count = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
        return count > 0 ? std::optional<int>(int(count)) : std::nullopt;
    }

    std::optional<double> cpu_frequency_mhz() override
    {
        const std::optional<int> logical = logical_processors();
        if (!logical)
            return std::nullopt;
        std::vector<ProcessorPowerInformation> info(static_cast<size_t>(*logical));
        const ULONG bytes = ULONG(info.size() * sizeof(ProcessorPowerInformation));
        if (CallNtPowerInformation(ProcessorInformation, nullptr, 0, info.data(), bytes) != 0)
            return std::nullopt;
        return double(info.front().CurrentMhz);
    }

    std::optional<double> cpu_load_percent(int interval_ms, QString *error) override
    {
        FILETIME idle1, kernel1, user1, idle2, kernel2, user2;
        if (!GetSystemTimes(&idle1, &kernel1, &user1))
            return fail<double>(error, last_error_text());
        Sleep(DWORD(interval_ms));
        if (!GetSystemTimes(&idle2, &kernel2, &user2))
            return fail<double>(error, last_error_text());
        const quint64 idle = filetime_value(idle2) - filetime_value(idle1);
        // Kernel time includes the idle time.
        const quint64 total = (filetime_value(kernel2) - filetime_value(kernel1))
                              + (filetime_value(user2) - filetime_value(user1));
        if (total == 0)
            return 0.0;
        return round1(100.0 * double(total - (std::min)(idle, total)) / double(total));
    }

    std::optional<MemoryStats> memory(QString *error) override
    {
        MEMORYSTATUSEX status{};
        status.dwLength = sizeof status;
        if (!GlobalMemoryStatusEx(&status))
            return fail<MemoryStats>(error, last_error_text());
        MemoryStats stats;
        stats.total = status.ullTotalPhys;
        stats.available = status.ullAvailPhys;
        stats.percent = stats.total ? round1(100.0 * double(stats.total - stats.available) / double(stats.total)) : 0.0;
        return stats;
    }

    std::optional<QList<Partition>> partitions(QString *error) override
    {
        wchar_t roots[512] = {};
        const DWORD length = GetLogicalDriveStringsW(511, roots);
        if (length == 0 || length > 511)
            return fail<QList<Partition>>(error, last_error_text());
        // No "insert a disk" prompt for empty drives.
        const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS);
        QList<Partition> found;
        for (const wchar_t *root = roots; *root; root += wcslen(root) + 1) {
            const UINT type = GetDriveTypeW(root);
            if (type == DRIVE_UNKNOWN || type == DRIVE_NO_ROOT_DIR || type == DRIVE_REMOTE)
                continue;
            Partition p;
            p.device = p.mountpoint = QString::fromWCharArray(root);
            wchar_t fsName[MAX_PATH + 1] = {};
            DWORD flags = 0;
            if (GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, &flags, fsName, MAX_PATH + 1))
                p.fstype = QString::fromWCharArray(fsName);
            QString access = (flags & FILE_READ_ONLY_VOLUME) ? QStringLiteral("ro") : QStringLiteral("rw");
            if (type == DRIVE_CDROM)
                p.options = access + QStringLiteral(",cdrom");
            else if (type == DRIVE_REMOVABLE)
                p.options = access + QStringLiteral(",removable");
            else
                p.options = access + QStringLiteral(",fixed");
            found.append(p);
        }
        SetErrorMode(previousMode);
        return found;
    }

    std::optional<DiskUsage> disk_usage(const QString &mountpoint, QString *error) override
    {
        ULARGE_INTEGER available, total, totalFree;
        if (!GetDiskFreeSpaceExW(reinterpret_cast<const wchar_t *>(mountpoint.utf16()), &available, &total, &totalFree))
            return fail<DiskUsage>(error, last_error_text());
        DiskUsage usage;
        usage.total = total.QuadPart;
        usage.free = totalFree.QuadPart;
        usage.used = usage.total - (std::min)(usage.free, usage.total);
        usage.percent = usage.total ? round1(100.0 * double(usage.used) / double(usage.total)) : 0.0;
        return usage;
    }

    std::optional<QList<NetworkInterface>> interface_addresses(QString *error) override
    {
        const ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
        ULONG bytes = 16 * 1024;
        std::vector<unsigned char> buffer;
        ULONG status = ERROR_BUFFER_OVERFLOW;
        for (int attempt = 0; attempt < 3 && status == ERROR_BUFFER_OVERFLOW; ++attempt) {
            buffer.resize(bytes);
            status = GetAdaptersAddresses(AF_UNSPEC, flags, nullptr,
                                          reinterpret_cast<IP_ADAPTER_ADDRESSES *>(buffer.data()), &bytes);
        }
        if (status == ERROR_NO_DATA)
            return QList<NetworkInterface>();
        if (status != NO_ERROR)
            return fail<QList<NetworkInterface>>(error, last_error_text(status));

        QList<NetworkInterface> interfaces;
        for (auto *adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES *>(buffer.data()); adapter; adapter = adapter->Next) {
            NetworkInterface entry;
            entry.name = QString::fromWCharArray(adapter->FriendlyName);
            for (auto *unicast = adapter->FirstUnicastAddress; unicast; unicast = unicast->Next) {
                InterfaceAddress address;
                const sockaddr *raw = unicast->Address.lpSockaddr;
                wchar_t text[INET6_ADDRSTRLEN] = {};
                if (raw && raw->sa_family == AF_INET) {
                    const auto *in = reinterpret_cast<const sockaddr_in *>(raw);
                    if (InetNtopW(AF_INET, &in->sin_addr, text, INET6_ADDRSTRLEN)) {
                        address.family = InterfaceAddress::Family::IPv4;
                        address.address = QString::fromWCharArray(text);
                    }
                } else if (raw && raw->sa_family == AF_INET6) {
                    const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(raw);
                    if (InetNtopW(AF_INET6, &in6->sin6_addr, text, INET6_ADDRSTRLEN)) {
                        address.family = InterfaceAddress::Family::IPv6;
                        address.address = QString::fromWCharArray(text);
                    }
                }
                entry.addresses.append(address);
            }
            interfaces.append(entry);
        }
        return interfaces;
    }

    std::optional<qint64> boot_time(QString *) override
    {
        const qint64 upMs = qint64(GetTickCount64());
        return (QDateTime::currentMSecsSinceEpoch() - upMs) / 1000;
    }

    std::optional<QList<VideoController>> video_controllers(QString *error) override
    {
        // Each query opens its own connection; COM is set up for this thread if needed.
        const HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        const bool mustUninit = SUCCEEDED(init);
        if (FAILED(init) && init != RPC_E_CHANGED_MODE)
            return fail<QList<VideoController>>(error, QStringLiteral("COM initialisation failed (0x%1)").arg(ulong(init), 8, 16, QLatin1Char('0')));
        auto result = query_video_controllers(error);
        if (mustUninit)
            CoUninitialize();
        return result;
    }

private:
    static std::optional<QList<VideoController>> query_video_controllers(QString *error)
    {
        const auto failed = [error](const char *step, HRESULT hr) {
            return fail<QList<VideoController>>(
                error, QStringLiteral("%1 failed (0x%2)").arg(QLatin1String(step)).arg(ulong(hr), 8, 16, QLatin1Char('0')));
        };
        ComRef<IWbemLocator> locator;
        HRESULT hr = CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                      reinterpret_cast<void **>(&locator.p));
        if (FAILED(hr))
            return failed("WbemLocator", hr);
        ComRef<IWbemServices> services;
        BSTR ns = SysAllocString(L"ROOT\\CIMV2");
        hr = locator.p->ConnectServer(ns, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services.p);
        SysFreeString(ns);
        if (FAILED(hr))
            return failed("ConnectServer", hr);
        hr = CoSetProxyBlanket(services.p, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                               RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
        if (FAILED(hr))
            return failed("CoSetProxyBlanket", hr);
        ComRef<IEnumWbemClassObject> rows;
        BSTR language = SysAllocString(L"WQL");
        BSTR query = SysAllocString(L"SELECT Name, DriverVersion FROM Win32_VideoController");
        hr = services.p->ExecQuery(language, query, WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr,
                                   &rows.p);
        SysFreeString(language);
        SysFreeString(query);
        if (FAILED(hr))
            return failed("ExecQuery", hr);

        QList<VideoController> controllers;
        for (;;) {
            ComRef<IWbemClassObject> row;
            ULONG returned = 0;
            hr = rows.p->Next(WBEM_INFINITE, 1, &row.p, &returned);
            if (FAILED(hr))
                return failed("IEnumWbemClassObject::Next", hr);
            if (returned == 0)
                break;
            VideoController controller;
            VARIANT value;
            VariantInit(&value);
            if (SUCCEEDED(row.p->Get(L"Name", 0, &value, nullptr, nullptr)))
                controller.name = com_text(value);
            VariantClear(&value);
            if (SUCCEEDED(row.p->Get(L"DriverVersion", 0, &value, nullptr, nullptr)))
                controller.driver_version = com_text(value);
            VariantClear(&value);
            controllers.append(controller);
        }
        return controllers;
    }
};

} // namespace

SystemFacts &system_facts()
{
    static WindowsSystemFacts facts;
    return facts;
}

} // namespace platform
