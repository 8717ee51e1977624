#pragma once

#include <QString>

namespace platform {

/// What the service manager answered about one service.
struct ServiceAnswer
{
    enum class Failure { None, AccessDenied, NoSuchService, Other };

    Failure failure = Failure::Other;
    /// For a query: the start type in the words "sc config" takes ("boot",
    /// "system", "auto", "delayed-auto", "demand", "disabled").
    QString start;
    /// Why it failed: the step, the system's error code and its words; empty on success.
    QString text;

    bool ok() const { return failure == Failure::None; }
};

/// Windows services as this platform offers them: the Service Control Manager
/// on Windows, the simulated machine's sc tool elsewhere. Safe from any thread.
/// Names are compared without regard to letter case, as Windows does.
ServiceAnswer query_service_start(const QString &service);
/// Sets the start type (a word of ServiceAnswer::start). Does not read it
/// back: the caller does, before it reports the change.
ServiceAnswer set_service_start(const QString &service, const QString &start);
/// Asks the service to stop, or to start; does not wait for it.
ServiceAnswer run_service(const QString &service, bool running);

} // namespace platform
