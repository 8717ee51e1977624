#include "ipconfig_tool.h"

#include "platform/simulated/simulated_machine.h"
#include "platform/simulated/simulated_network.h"

ToolOutput IpconfigTool::run(const QStringList &arguments)
{
    ToolOutput o;
    o.print();
    o.print(QStringLiteral("Windows IP Configuration"));
    o.print();
    if (arguments.size() != 1 || arguments[0].compare(QLatin1String("/flushdns"), Qt::CaseInsensitive) != 0) {
        o.print(QStringLiteral("Error: unrecognized or incomplete command line."));
        return o.fail(1);
    }
    if (!platform::sim::SimulatedMachine::process_elevated()) {
        o.print(QStringLiteral("The requested operation requires elevation."));
        return o.fail(1);
    }
    platform::sim::SimulatedNetwork::record_dns_flush();
    o.print(QStringLiteral("Successfully flushed the DNS Resolver Cache."));
    return o;
}
