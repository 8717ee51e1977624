#pragma once

#include <QString>
#include <QStringList>

// How one PowerShell run carries several script blocks (a tweak's script and the
// check that confirms it): each block in $tovikBlock is run by block_run_script(),
// then block_marker_line() prints its marker, OK or FAILED, and what it printed.
// The program writes this text and the simulated PowerShell reads it, so both
// take it from here.
namespace platform {

/// Sets $tovikOk (no exception, no native exit code but 0, last record no error)
/// and $tovikOut (what the block printed, errors included).
inline QString block_run_script()
{
    return QStringLiteral(
        "$global:LASTEXITCODE = 0\n"
        "try { $tovikAll = @(& $tovikBlock 2>&1); $tovikOk = $LASTEXITCODE -eq 0 -and -not ($tovikAll.Count -gt 0 -and "
        "$tovikAll[-1] -is [System.Management.Automation.ErrorRecord]); $tovikOut = ($tovikAll | Out-String).Trim() }\n"
        "catch { $tovikOk = $false; $tovikOut = $_.Exception.Message }\n");
}

inline QString block_marker_line(const QString &marker)
{
    return QStringLiteral("'%1 ' + $(if ($tovikOk) { 'OK' } else { 'FAILED' })\n$tovikOut\n").arg(marker);
}

/// The marker of the check at place index of a run of several checks.
inline QString check_marker(qsizetype index)
{
    return QStringLiteral("@@TOVIK-CHECK#%1").arg(index);
}

/// Several checks in one PowerShell run, one after another, each block
/// (the expression that makes it) run on its own and followed by its own
/// numbered marker: each answer is read as its own check's, whatever another
/// check printed, and what was printed before a check hung or ended the
/// process still counts.
inline QString checks_script(const QStringList &blocks)
{
    QString script;
    for (qsizetype i = 0; i < blocks.size(); ++i)
        script += QStringLiteral("$tovikBlock = ") + blocks.at(i) + QLatin1Char('\n') + block_run_script()
                  + block_marker_line(check_marker(i));
    return script;
}

} // namespace platform
