#pragma once

#include "tool_output.h"

#include <QString>

#include <optional>

/// Plain PowerShell statements, run one after another: quoted strings,
/// Write-Output, Write-Error, [Console]::Error.WriteLine, Start-Sleep, exit,
/// variables set from a string or from a command's output, "| Out-Null",
/// if / elseif / else on comparisons (-eq, -ne, -gt, -lt, -ge, -le, -match,
/// -notmatch) of $LASTEXITCODE, variables, numbers and strings, and powercfg
/// as a native command that sets $LASTEXITCODE. The whole script is read
/// before anything runs: one statement outside this set and nothing runs.
class PowerShellStatements
{
public:
    /// The script's outcome, or nothing when it holds a statement outside the set.
    static std::optional<ToolOutput> run(const QString &script);
};
