#pragma once

#include "tool_output.h"

#include <QString>

/// The scripts the simulated PowerShell knows: the catalog's scripts for memory
/// compression, hibernation and the defragmentation task, the restore point
/// script and its check, the graphics and adapter queries (matched on their text
/// with white space runs taken as one blank), and beyond those the plain
/// statements of PowerShellStatements, which run the power plan scripts against
/// the simulated powercfg as Windows would.
class PowerShellScripts
{
public:
    static ToolOutput run(const QString &script);
};
