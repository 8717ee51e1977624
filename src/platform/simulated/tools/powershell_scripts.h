#pragma once

#include "tool_output.h"

#include <QString>

/// The scripts the simulated PowerShell knows: every script of the tweak catalog,
/// the restore point script and its check, the graphics and adapter queries
/// (matched on their text with white space runs taken as one blank), and beyond
/// those a few plain statements (Write-Output, bare strings, Write-Error,
/// [Console]::Error.WriteLine, Start-Sleep, exit) for scripts written by tests.
class PowerShellScripts
{
public:
    static ToolOutput run(const QString &script);
};
