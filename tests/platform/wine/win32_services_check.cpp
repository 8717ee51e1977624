// Runs the Service Control Manager module against a real service manager
// (Wine's here): a service of its own is created, its start type set to each
// kind and read back, and one of the system's own services is changed and
// restored. Prints one line per check; the exit code is the number of failed checks.

#include "win32_registry.h"
#include "win32_services.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

int failures = 0;
// Whether this service manager knows a delayed automatic start (Wine 8's does not).
bool delays = true;

void check(bool ok, const std::string &what)
{
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    if (!ok)
        ++failures;
}

const wchar_t *const Own = L"TovikWineCheckSvc";

std::string describe(const win32svc::Outcome &o)
{
    return o.ok() ? std::string("ok") : std::string(o.step) + " " + std::to_string(o.code);
}

std::string words(const win32svc::StartType &s)
{
    return std::to_string(s.start) + (s.delayed ? " delayed" : "");
}

bool same(const win32svc::StartType &a, const win32svc::StartType &b)
{
    return a.start == b.start && (a.start != SERVICE_AUTO_START || a.delayed == b.delayed);
}

void remove_own()
{
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!manager)
        return;
    if (SC_HANDLE service = OpenServiceW(manager, Own, DELETE)) {
        DeleteService(service);
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
}

bool create_own()
{
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!manager)
        return false;
    SC_HANDLE service = CreateServiceW(manager, Own, L"Tovik Wine check", SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                                       SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                                       L"C:\\windows\\system32\\notepad.exe", nullptr, nullptr, nullptr, nullptr, nullptr);
    const bool made = service != nullptr;
    if (service)
        CloseServiceHandle(service);
    CloseServiceHandle(manager);
    return made;
}

// Sets each start type in turn and reads it back, in the order that shows a
// delay left behind by the previous step.
void every_start_type(const std::wstring &service, const std::string &label)
{
    const win32svc::StartType steps[] = {
        {SERVICE_AUTO_START, true}, {SERVICE_AUTO_START, false}, {SERVICE_DISABLED, false},
        {SERVICE_AUTO_START, true}, {SERVICE_DEMAND_START, false}, {SERVICE_AUTO_START, false},
    };
    win32svc::StartType before;
    win32svc::query_start(service, before);
    for (const win32svc::StartType &step : steps) {
        const win32svc::Outcome set = win32svc::change_start(service, step);
        win32svc::StartType now;
        const win32svc::Outcome read = win32svc::query_start(service, now);
        const std::string seen = " (" + describe(set) + "), read back " + words(now) + " (" + describe(read) + ")";
        if (step.delayed && !delays) {
            // Refused before anything changed.
            check(!set.ok() && std::string(set.step) == "ChangeServiceConfig2" && set.code == ERROR_INVALID_LEVEL
                      && read.ok() && same(now, before),
                  label + ": a delay is refused and nothing changes: set " + words(step) + seen);
            continue;
        }
        check(set.ok() && read.ok() && same(now, step), label + ": set " + words(step) + seen);
        before = now;
    }
}

} // namespace

int main()
{
    remove_own();
    check(create_own(), "a service of the check's own is created");

    win32svc::StartType start;
    win32svc::Outcome o = win32svc::query_start(Own, start);
    check(o.ok() && start.start == SERVICE_DEMAND_START && !start.delayed,
          "a new service reads manual (" + describe(o) + ", " + words(start) + ")");
    {
        SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
        SC_HANDLE service = manager ? OpenServiceW(manager, Own, SERVICE_QUERY_CONFIG) : nullptr;
        SERVICE_DELAYED_AUTO_START_INFO info{};
        DWORD needed = 0;
        delays = service && (QueryServiceConfig2W(service, SERVICE_CONFIG_DELAYED_AUTO_START_INFO,
                                                  reinterpret_cast<LPBYTE>(&info), sizeof info, &needed)
                             || GetLastError() != ERROR_INVALID_LEVEL);
        if (service)
            CloseServiceHandle(service);
        if (manager)
            CloseServiceHandle(manager);
        std::printf("note this service manager %s a delayed automatic start\n", delays ? "knows" : "does not know");
    }
    every_start_type(Own, "own service");

    std::uint32_t state = 0;
    o = win32svc::query_state(Own, state);
    check(o.ok() && state == SERVICE_STOPPED, "the service reads stopped (" + describe(o) + ", state "
                                                  + std::to_string(state) + ")");
    o = win32svc::control(Own, false);
    check(!o.ok() && std::string(o.step) == "ControlService" && o.code == ERROR_SERVICE_NOT_ACTIVE,
          "stopping a stopped service answers 1062 (" + describe(o) + ")");
    check(win32svc::change_start(Own, {SERVICE_DISABLED, false}).ok(), "the service is disabled");
    o = win32svc::control(Own, true);
    check(!o.ok() && std::string(o.step) == "StartService" && o.code == ERROR_SERVICE_DISABLED,
          "starting a disabled service answers 1058 (" + describe(o) + ")");

    o = win32svc::change_start(Own, {7, false});
    check(!o.ok() && o.code == ERROR_INVALID_PARAMETER, "a start type above 4 is refused (" + describe(o) + ")");
    o = win32svc::query_start(Own, start);
    check(o.ok() && start.start == SERVICE_DISABLED, "and the start type stays as it was (" + words(start) + ")");

    remove_own();
    o = win32svc::query_start(Own, start);
    check(!o.ok() && std::string(o.step) == "OpenService" && o.code == ERROR_SERVICE_DOES_NOT_EXIST,
          "a missing service answers OpenService 1060 (" + describe(o) + ")");
    o = win32svc::change_start(L"TovikNoSuchService", {SERVICE_DISABLED, false});
    check(!o.ok() && o.code == ERROR_SERVICE_DOES_NOT_EXIST, "changing a missing service answers 1060 (" + describe(o) + ")");
    check(!win32reg::error_text(ERROR_SERVICE_DOES_NOT_EXIST).empty(), "the system has a text for 1060");

    // One of the system's own services: changed, then put back as it was.
    for (const wchar_t *name : {L"Spooler", L"wuauserv"}) {
        std::string label(name, name + wcslen(name));
        win32svc::StartType original;
        o = win32svc::query_start(name, original);
        if (!o.ok()) {
            std::printf("skip %s is not registered here (%s)\n", label.c_str(), describe(o).c_str());
            continue;
        }
        every_start_type(name, label);
        o = win32svc::change_start(name, original);
        win32svc::StartType back;
        const win32svc::Outcome read = win32svc::query_start(name, back);
        check(o.ok() && read.ok() && same(back, original), label + ": restored to " + words(original) + ", reads "
                                                              + words(back));
    }
    return failures;
}
