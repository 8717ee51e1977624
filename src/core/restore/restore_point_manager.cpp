#include "core/restore/restore_point_manager.h"

#include "core/admin.h"
#include "core/logger.h"
#include "platform/process_runner.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {

constexpr int CreateLimitMs = 45000;
constexpr int CheckLimitMs = 15000;

Logger &log()
{
    return get_logger(QStringLiteral("RestorePoint"));
}

} // namespace

const QString RestorePointManager::DESCRIPTION = QStringLiteral("TOVIK'S OPTIMIZER - Pre-tweak restore point");
const QString RestorePointManager::SkippedMessage =
    QStringLiteral("Windows skipped the restore point: one was made in the last 24 hours.");
const QString RestorePointManager::NewestPointScript = QStringLiteral(
    "Get-ComputerRestorePoint -ErrorAction SilentlyContinue | Sort-Object SequenceNumber | Select-Object -Last 1 | "
    "ForEach-Object { '{0} {1}' -f $_.SequenceNumber, $_.CreationTime }");

std::optional<RestorePointManager::PointInfo> RestorePointManager::parse_newest(const QString &output)
{
    // CreationTime is a WMI date: yyyyMMddHHmmss.ffffff followed by the offset in minutes.
    static const QRegularExpression line(QStringLiteral("(\\d+) (\\d{14})\\.\\d{6}([+-]\\d{1,4})"));
    const QRegularExpressionMatch m = line.match(output);
    if (!m.hasMatch())
        return std::nullopt;
    QDateTime at = QDateTime::fromString(m.captured(2), QStringLiteral("yyyyMMddHHmmss"));
    at.setTimeZone(QTimeZone(m.captured(3).toInt() * 60));
    return PointInfo{m.captured(1).toLongLong(), at};
}

std::optional<RestorePointManager::PointInfo> RestorePointManager::newest_restore_point() const
{
    const platform::ProcessResult r = platform::run_tool(
        QStringLiteral("powershell"), {QStringLiteral("-NoProfile"), QStringLiteral("-Command"), NewestPointScript},
        CheckLimitMs);
    if (r.outcome != platform::ProcessResult::Outcome::Finished)
        return std::nullopt;
    return parse_newest(r.output + u'\n' + r.error_output);
}

std::optional<QDateTime> RestorePointManager::newest_restore_point_time()
{
    if (const auto newest = newest_restore_point())
        return newest->created;
    return std::nullopt;
}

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
    const std::optional<PointInfo> before = newest_restore_point();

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
        // Windows answers without an error when it skips the point: only a
        // newer sequence number shows that one was made.
        const std::optional<PointInfo> after = newest_restore_point();
        if (after && (!before || after->sequence > before->sequence)) {
            log().info("System Restore Point created: %s", text);
            return {true, QStringLiteral("System Restore Point created successfully.")};
        }
        const QString message = before ? SkippedMessage
                                       : QStringLiteral("Windows answered, but no new restore point can be found.");
        log().warning("%s", message);
        return {false, message};
    }
    if (output.contains(QLatin1String("0x80070422"))) {
        const QString message = QStringLiteral("System Protection is off: Windows made no restore point.");
        log().warning("Restore point creation failed: %s", output);
        return {false, message};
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
