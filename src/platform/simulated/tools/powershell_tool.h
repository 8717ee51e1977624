#pragma once

#include "tool_output.h"

#include <QStringList>

/// Windows PowerShell: its command line, then the script through PowerShellScripts.
class PowerShellTool
{
public:
    static ToolOutput run(const QStringList &arguments);
};
