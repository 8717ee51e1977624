#include "powershell_tool.h"

#include "powershell_scripts.h"

ToolOutput PowerShellTool::run(const QStringList &arguments)
{
    for (int i = 0; i < arguments.size(); ++i) {
        const QString option = arguments[i].toLower();
        if (option == QLatin1String("-noprofile") || option == QLatin1String("-nologo")
            || option == QLatin1String("-noninteractive"))
            continue;
        if (option == QLatin1String("-executionpolicy")) {
            ++i;
            continue;
        }
        if (option == QLatin1String("-command") || option == QLatin1String("-c"))
            return PowerShellScripts::run(arguments.mid(i + 1).join(QLatin1Char(' ')));
        ToolOutput o;
        o.print_error(QStringLiteral("The argument '%1' is not known to this simulated Windows PowerShell.").arg(arguments[i]));
        return o.fail(1);
    }
    ToolOutput o;
    o.print_error(QStringLiteral("This simulated Windows PowerShell runs only -Command scripts."));
    return o.fail(1);
}
