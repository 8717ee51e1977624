#pragma once

// Windows services through the Service Control Manager, in UTF-16 throughout.
// No Qt here: this file pair is also built on its own into the Wine test program.

#include <cstdint>
#include <string>

namespace win32svc {

/// A service's start type as the service manager keeps it: 0 boot, 1 system,
/// 2 automatic, 3 manual (demand), 4 disabled; delayed only means something
/// for an automatic start.
struct StartType
{
    std::uint32_t start = 3;
    bool delayed = false;
};

/// How a call ended: 0, or the Win32 error code and the function that gave it
/// ("OpenSCManager", "OpenService", "QueryServiceConfig", ...).
struct Outcome
{
    long code = 0;
    const char *step = "";

    bool ok() const { return code == 0; }
};

/// Reads the start type (QueryServiceConfigW, and QueryServiceConfig2W for the
/// delay of an automatic start; a service manager that does not know the delay
/// level has no delayed start). Needs no rights beyond reading the configuration.
Outcome query_start(const std::wstring &service, StartType &out);
/// Sets the start type: for an automatic start first the delay
/// (ChangeServiceConfig2W), then the start type (ChangeServiceConfigW), so that
/// a refused delay changes nothing. Nothing else of the service changes.
Outcome change_start(const std::wstring &service, const StartType &start);
/// Asks the service to stop (ControlService with SERVICE_CONTROL_STOP) or to
/// start (StartServiceW); does not wait for it to get there.
Outcome control(const std::wstring &service, bool run);
/// The service's current state (QueryServiceStatusEx): 1 stopped, 2 start
/// pending, 3 stop pending, 4 running, 5-7 continue/pause pending, paused.
Outcome query_state(const std::wstring &service, std::uint32_t &state);

} // namespace win32svc
