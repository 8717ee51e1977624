// The platform's services on the simulated machine: its sc tool, as a Windows
// administrator would run it, and the tool's output read back.

#include "platform/process_runner.h"
#include "platform/service_control.h"

#include <QStringList>

namespace platform {

namespace {

constexpr int ScLimitMs = 30000;
constexpr int ExitAccessDenied = 5;
constexpr int ExitNoSuchService = 1060;

ServiceAnswer run_sc(const QStringList &arguments, QString *output = nullptr)
{
    const ProcessResult r = run_tool(QStringLiteral("sc"), arguments, ScLimitMs);
    ServiceAnswer a;
    if (r.outcome != ProcessResult::Outcome::Finished) {
        a.text = r.error_text;
        return a;
    }
    const QString printed = (r.output + r.error_output).trimmed();
    if (r.exit_code == 0) {
        a.failure = ServiceAnswer::Failure::None;
        if (output)
            *output = printed;
        return a;
    }
    if (r.exit_code == ExitAccessDenied)
        a.failure = ServiceAnswer::Failure::AccessDenied;
    else if (r.exit_code == ExitNoSuchService)
        a.failure = ServiceAnswer::Failure::NoSuchService;
    a.text = printed.isEmpty() ? r.error_text : printed;
    return a;
}

// The start word in the START_TYPE line of "sc qc" ("2   AUTO_START  (DELAYED)").
QString start_word(const QString &query_output)
{
    for (const QString &line : query_output.split(u'\n')) {
        if (!line.contains(QLatin1String("START_TYPE")))
            continue;
        const QString upper = line.toUpper();
        if (upper.contains(QLatin1String("DELAYED")))
            return QStringLiteral("delayed-auto");
        if (upper.contains(QLatin1String("AUTO_START")))
            return QStringLiteral("auto");
        if (upper.contains(QLatin1String("DEMAND_START")))
            return QStringLiteral("demand");
        if (upper.contains(QLatin1String("DISABLED")))
            return QStringLiteral("disabled");
        if (upper.contains(QLatin1String("BOOT_START")))
            return QStringLiteral("boot");
        if (upper.contains(QLatin1String("SYSTEM_START")))
            return QStringLiteral("system");
    }
    return {};
}

} // namespace

ServiceAnswer query_service_start(const QString &service)
{
    QString output;
    ServiceAnswer a = run_sc({QStringLiteral("qc"), service}, &output);
    if (!a.ok())
        return a;
    a.start = start_word(output);
    if (a.start.isEmpty()) {
        a.failure = ServiceAnswer::Failure::Other;
        a.text = QStringLiteral("sc qc %1 named no start type").arg(service);
    }
    return a;
}

ServiceAnswer set_service_start(const QString &service, const QString &start)
{
    return run_sc({QStringLiteral("config"), service, QStringLiteral("start=") + start});
}

ServiceAnswer run_service(const QString &service, bool running)
{
    return run_sc({running ? QStringLiteral("start") : QStringLiteral("stop"), service});
}

} // namespace platform
