#include "win32_services.h"

#include <vector>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace win32svc {

namespace {

// Closes a service manager or service handle when the scope ends.
class Handle
{
public:
    explicit Handle(SC_HANDLE handle = nullptr)
        : m_handle(handle)
    {
    }
    ~Handle()
    {
        if (m_handle)
            CloseServiceHandle(m_handle);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    SC_HANDLE get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }
    void reset(SC_HANDLE handle)
    {
        if (m_handle)
            CloseServiceHandle(m_handle);
        m_handle = handle;
    }

private:
    SC_HANDLE m_handle;
};

Outcome failed(const char *step)
{
    const DWORD code = GetLastError();
    return Outcome{long(code ? code : ERROR_GEN_FAILURE), step};
}

// Opens the local computer's active service database for connecting only, and
// the service with just the rights the caller needs: reading a configuration
// works without Administrator rights, changing one does not.
Outcome open(const std::wstring &service, DWORD access, Handle &manager, Handle &out)
{
    manager.reset(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager)
        return failed("OpenSCManager");
    out.reset(OpenServiceW(manager.get(), service.c_str(), access));
    if (!out)
        return failed("OpenService");
    return {};
}

Outcome read_start(SC_HANDLE service, StartType &out)
{
    DWORD needed = 0;
    if (!QueryServiceConfigW(service, nullptr, 0, &needed) && GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return failed("QueryServiceConfig");
    // The documented upper bound of the configuration is 8 KB.
    std::vector<unsigned char> buffer(needed > 0 ? needed : 8192);
    auto *config = reinterpret_cast<QUERY_SERVICE_CONFIGW *>(buffer.data());
    if (!QueryServiceConfigW(service, config, DWORD(buffer.size()), &needed))
        return failed("QueryServiceConfig");
    out.start = config->dwStartType;
    out.delayed = false;
    if (out.start == SERVICE_AUTO_START) {
        SERVICE_DELAYED_AUTO_START_INFO info{};
        if (QueryServiceConfig2W(service, SERVICE_CONFIG_DELAYED_AUTO_START_INFO, reinterpret_cast<LPBYTE>(&info),
                                 sizeof info, &needed))
            out.delayed = info.fDelayedAutostart != FALSE;
        else if (GetLastError() != ERROR_INVALID_LEVEL)
            return failed("QueryServiceConfig2");
        // A service manager without the level (Wine's) has no delayed start:
        // its automatic services start without one.
    }
    return {};
}

} // namespace

Outcome query_start(const std::wstring &service, StartType &out)
{
    Handle manager, handle;
    const Outcome opened = open(service, SERVICE_QUERY_CONFIG, manager, handle);
    if (!opened.ok())
        return opened;
    return read_start(handle.get(), out);
}

Outcome change_start(const std::wstring &service, const StartType &start)
{
    if (start.start > SERVICE_DISABLED)
        return Outcome{ERROR_INVALID_PARAMETER, "ChangeServiceConfig"};
    Handle manager, handle;
    const Outcome opened = open(service, SERVICE_CHANGE_CONFIG | SERVICE_QUERY_CONFIG, manager, handle);
    if (!opened.ok())
        return opened;
    // The delay first: any service may carry it, and it only counts for an
    // automatic start. So a delay the service manager refuses leaves the
    // service as it was.
    if (start.start == SERVICE_AUTO_START) {
        SERVICE_DELAYED_AUTO_START_INFO info{};
        info.fDelayedAutostart = start.delayed ? TRUE : FALSE;
        if (!ChangeServiceConfig2W(handle.get(), SERVICE_CONFIG_DELAYED_AUTO_START_INFO, &info)
            && (start.delayed || GetLastError() != ERROR_INVALID_LEVEL))
            return failed("ChangeServiceConfig2");
    }
    // SERVICE_NO_CHANGE and null texts leave the type, error control, binary,
    // group, dependencies, account and display name as they are.
    if (!ChangeServiceConfigW(handle.get(), SERVICE_NO_CHANGE, start.start, SERVICE_NO_CHANGE, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr))
        return failed("ChangeServiceConfig");
    return {};
}

Outcome control(const std::wstring &service, bool run)
{
    Handle manager, handle;
    const Outcome opened = open(service, run ? SERVICE_START : SERVICE_STOP, manager, handle);
    if (!opened.ok())
        return opened;
    if (run) {
        if (!StartServiceW(handle.get(), 0, nullptr))
            return failed("StartService");
        return {};
    }
    SERVICE_STATUS status{};
    if (!ControlService(handle.get(), SERVICE_CONTROL_STOP, &status))
        return failed("ControlService");
    return {};
}

Outcome query_state(const std::wstring &service, std::uint32_t &state)
{
    Handle manager, handle;
    const Outcome opened = open(service, SERVICE_QUERY_STATUS, manager, handle);
    if (!opened.ok())
        return opened;
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    if (!QueryServiceStatusEx(handle.get(), SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(&status), sizeof status,
                              &needed))
        return failed("QueryServiceStatusEx");
    state = status.dwCurrentState;
    return {};
}

} // namespace win32svc
