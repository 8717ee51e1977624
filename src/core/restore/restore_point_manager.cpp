#include "core/restore/restore_point_manager.h"

#include "core/admin.h"
#include "core/logger.h"
#include "platform/process_runner.h"

namespace {

constexpr int CreateLimitMs = 45000;
constexpr int CheckLimitMs = 15000;

Logger &log()
{
    return get_logger(QStringLiteral("RestorePoint"));
}

} // namespace

const QString RestorePointManager::DESCRIPTION = QStringLiteral("TOVIK'S OPTIMIZER - Pre-tweak restore point");

QString RestorePointManager::escape_for_double_quotes(const QString &description)
{
    // Inside "..." PowerShell expands $variables and $(subexpressions), takes the
    // backtick as its escape and ends the string at any of the four double
    // quotes; a backtick in front makes each of them a plain character.
    QString escaped;
    escaped.reserve(description.size() + 8);
    for (const QChar c : description) {
        if (c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('"') || c == QChar(0x201C)
            || c == QChar(0x201D) || c == QChar(0x201E))
            escaped += QLatin1Char('`');
        escaped += c;
    }
    return escaped;
}

QString RestorePointManager::restore_point_script(const QString &description)
{
    return QStringList{
        QString(),
        QStringLiteral("        try {"),
        QStringLiteral("            Checkpoint-Computer -Description \"%1\" -RestorePointType \"MODIFY_SETTINGS\" -ErrorAction Stop")
            .arg(escape_for_double_quotes(description)),
        QStringLiteral("            Write-Output \"SUCCESS\""),
        QStringLiteral("        } catch {"),
        QStringLiteral("            Write-Output \"ERROR: $($_.Exception.Message)\""),
        QStringLiteral("        }"),
        QStringLiteral("        "),
    }.join(QLatin1Char('\n'));
}

std::pair<bool, QString> RestorePointManager::create_restore_point(const QString &description)
{
    if (!admin::is_admin()) {
        const QString message =
            QStringLiteral("Administrator privileges are required to create a System Restore Point.");
        log().warning("%s", message);
        return {false, message};
    }
    const QString text = description.isEmpty() ? DESCRIPTION : description;

    const platform::ProcessResult r = platform::run_tool(
        QStringLiteral("powershell"),
        {QStringLiteral("-NoProfile"), QStringLiteral("-ExecutionPolicy"), QStringLiteral("Bypass"),
         QStringLiteral("-Command"), restore_point_script(text)},
        CreateLimitMs);

    switch (r.outcome) {
    case platform::ProcessResult::Outcome::TimedOut:
        log().error("Restore point creation timed out.");
        return {false, QStringLiteral("Restore point creation timed out.")};
    case platform::ProcessResult::Outcome::FailedToStart:
        log().error("Restore point creation error: %s", r.error_text);
        return {false, QStringLiteral("Error creating restore point: ") + r.error_text};
    case platform::ProcessResult::Outcome::Finished:
        break;
    }

    // The exit code is not examined: the script reports through its output.
    const QString output = r.output.trimmed() + r.error_output.trimmed();
    if (output.contains(QLatin1String("SUCCESS"))) {
        log().info("System Restore Point created: %s", text);
        return {true, QStringLiteral("System Restore Point created successfully.")};
    }
    log().warning("Restore point creation failed: %s", output);
    return {false, QStringLiteral("Could not create restore point: ")
                       + (output.isEmpty() ? QStringLiteral("Unknown error") : output)};
}

bool RestorePointManager::is_system_restore_enabled() const
{
    const platform::ProcessResult r = platform::run_tool(
        QStringLiteral("powershell"),
        {QStringLiteral("-NoProfile"), QStringLiteral("-Command"),
         QStringLiteral("(Get-ComputerRestorePoint -ErrorAction SilentlyContinue | Measure-Object).Count -ge 0")},
        CheckLimitMs);
    if (r.outcome != platform::ProcessResult::Outcome::Finished)
        log().warning("System Restore check failed: %s", r.error_text);
    return r.ok();
}
