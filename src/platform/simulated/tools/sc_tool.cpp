#include "sc_tool.h"

#include "platform/simulated/simulated_machine.h"
#include "platform/simulated/simulated_services.h"

using platform::sim::SimulatedService;
using platform::sim::SimulatedServices;

namespace {

QString type_text(int type)
{
    switch (type) {
    case 0x1: return QStringLiteral("1  KERNEL_DRIVER");
    case 0x2: return QStringLiteral("2  FILE_SYSTEM_DRIVER");
    case 0x10: return QStringLiteral("10  WIN32_OWN_PROCESS");
    default: return QStringLiteral("20  WIN32_SHARE_PROCESS");
    }
}

QString start_text(const SimulatedService &s)
{
    switch (s.start_type) {
    case SimulatedService::Boot: return QStringLiteral("0   BOOT_START");
    case SimulatedService::System: return QStringLiteral("1   SYSTEM_START");
    case SimulatedService::Auto:
        return s.delayed_auto ? QStringLiteral("2   AUTO_START  (DELAYED)") : QStringLiteral("2   AUTO_START");
    case SimulatedService::Demand: return QStringLiteral("3   DEMAND_START");
    default: return QStringLiteral("4   DISABLED");
    }
}

ToolOutput failure(const QString &operation, int code, const QString &text)
{
    ToolOutput o;
    o.print(QStringLiteral("[SC] %1 FAILED %2:").arg(operation).arg(code));
    o.print();
    o.print(text);
    o.print();
    return o.fail(code);
}

ToolOutput no_such_service()
{
    return failure(QStringLiteral("OpenService"), 1060,
                   QStringLiteral("The specified service does not exist as an installed service."));
}

ToolOutput access_denied()
{
    return failure(QStringLiteral("OpenService"), 5, QStringLiteral("Access is denied."));
}

ToolOutput usage(const QString &command)
{
    ToolOutput o;
    o.print(QStringLiteral("DESCRIPTION:"));
    o.print(QStringLiteral("        SC is a command line program used for communicating with the"));
    o.print(QStringLiteral("        Service Control Manager and services."));
    o.print(QStringLiteral("USAGE:"));
    o.print(QStringLiteral("        sc <server> %1 [service name] <option1> <option2>...").arg(command));
    return o.fail(1639);
}

ToolOutput query_config(const SimulatedService &s)
{
    ToolOutput o;
    o.print(QStringLiteral("[SC] QueryServiceConfig SUCCESS"));
    o.print();
    o.print(QStringLiteral("SERVICE_NAME: ") + s.name);
    o.print(QStringLiteral("        TYPE               : ") + type_text(s.service_type));
    o.print(QStringLiteral("        START_TYPE         : ") + start_text(s));
    o.print(QStringLiteral("        ERROR_CONTROL      : 1   NORMAL"));
    o.print(QStringLiteral("        BINARY_PATH_NAME   : ") + s.binary_path);
    o.print(QStringLiteral("        LOAD_ORDER_GROUP   : "));
    o.print(QStringLiteral("        TAG                : 0"));
    o.print(QStringLiteral("        DISPLAY_NAME       : ") + s.display_name);
    const QStringList dependencies = s.dependencies.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    o.print(QStringLiteral("        DEPENDENCIES       : ") + dependencies.value(0));
    for (int i = 1; i < dependencies.size(); ++i)
        o.print(QStringLiteral("                           : ") + dependencies[i]);
    o.print(QStringLiteral("        SERVICE_START_NAME : ") + s.start_name);
    return o;
}

ToolOutput state_report(const SimulatedService &s, const QString &state)
{
    ToolOutput o;
    o.print();
    o.print(QStringLiteral("SERVICE_NAME: ") + s.name);
    o.print(QStringLiteral("        TYPE               : ") + type_text(s.service_type));
    o.print(QStringLiteral("        STATE              : ") + state);
    o.print(QStringLiteral("                                (STOPPABLE, NOT_PAUSABLE, ACCEPTS_SHUTDOWN)"));
    o.print(QStringLiteral("        WIN32_EXIT_CODE    : 0  (0x0)"));
    o.print(QStringLiteral("        SERVICE_EXIT_CODE  : 0  (0x0)"));
    o.print(QStringLiteral("        CHECKPOINT         : 0x0"));
    o.print(QStringLiteral("        WAIT_HINT          : 0x7d0"));
    return o;
}

// "start=disabled" as one argument, or "start=" and "disabled" as two (sc's own form).
QString start_value(const QStringList &options)
{
    for (int i = 0; i < options.size(); ++i) {
        const QString option = options[i].toLower();
        if (option == QLatin1String("start="))
            return options.value(i + 1).toLower();
        if (option.startsWith(QLatin1String("start=")))
            return option.mid(6);
    }
    return {};
}

ToolOutput configure(const SimulatedService &s, const QStringList &options)
{
    const QString value = start_value(options);
    int type = -1;
    bool delayed = false;
    if (value == QLatin1String("boot")) type = SimulatedService::Boot;
    else if (value == QLatin1String("system")) type = SimulatedService::System;
    else if (value == QLatin1String("auto")) type = SimulatedService::Auto;
    else if (value == QLatin1String("delayed-auto")) { type = SimulatedService::Auto; delayed = true; }
    else if (value == QLatin1String("demand")) type = SimulatedService::Demand;
    else if (value == QLatin1String("disabled")) type = SimulatedService::Disabled;
    if (type < 0)
        return usage(QStringLiteral("config"));
    if (!SimulatedServices::set_start_type(s.name, type, delayed))
        return failure(QStringLiteral("ChangeServiceConfig"), 1359, QStringLiteral("An internal error occurred."));
    ToolOutput o;
    o.print(QStringLiteral("[SC] ChangeServiceConfig SUCCESS"));
    return o;
}

ToolOutput stop(const SimulatedService &s)
{
    if (!s.running)
        return failure(QStringLiteral("ControlService"), 1062, QStringLiteral("The service has not been started."));
    SimulatedServices::set_running(s.name, false);
    return state_report(s, QStringLiteral("3  STOP_PENDING"));
}

ToolOutput start(const SimulatedService &s)
{
    if (s.start_type == SimulatedService::Disabled) {
        return failure(QStringLiteral("StartService"), 1058,
                       QStringLiteral("The service cannot be started, either because it is disabled or because "
                                      "it has no enabled devices associated with it."));
    }
    if (s.running)
        return failure(QStringLiteral("StartService"), 1056, QStringLiteral("An instance of the service is already running."));
    SimulatedServices::set_running(s.name, true);
    return state_report(s, QStringLiteral("2  START_PENDING"));
}

} // namespace

ToolOutput ScTool::run(const QStringList &arguments)
{
    const QString command = arguments.value(0).toLower();
    const bool known = command == QLatin1String("qc") || command == QLatin1String("config")
                       || command == QLatin1String("stop") || command == QLatin1String("start");
    if (!known) {
        ToolOutput o;
        o.print(QStringLiteral("ERROR:  Unrecognized command"));
        return o.fail(1639);
    }
    if (arguments.size() < 2)
        return usage(command);

    // Changing a service needs an elevated process; reading its configuration does not.
    if (command != QLatin1String("qc") && !platform::sim::SimulatedMachine::process_elevated())
        return access_denied();
    const auto service = SimulatedServices::find(arguments[1]);
    if (!service)
        return no_such_service();

    if (command == QLatin1String("qc"))
        return query_config(*service);
    if (command == QLatin1String("config"))
        return configure(*service, arguments.mid(2));
    if (command == QLatin1String("stop"))
        return stop(*service);
    return start(*service);
}
