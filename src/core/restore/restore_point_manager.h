#pragma once

#include "core/engine/restore_point_creator.h"

#include <QDateTime>
#include <QString>

#include <optional>

#include <utility>

/// Creates Windows System Restore points through Windows PowerShell's
/// Checkpoint-Computer. Keeps no state; every call runs one process and waits
/// for it on the calling thread. Nothing escapes: failures become answers.
class RestorePointManager final : public RestorePointCreator
{
public:
    static const QString DESCRIPTION;

    /// (true, message) when a new point exists afterwards (its sequence number
    /// is higher than the newest before); (false, why) otherwise, SkippedMessage
    /// when Windows made none because one is younger than its frequency.
    /// An empty description means DESCRIPTION. Needs administrator rights.
    std::pair<bool, QString> create_restore_point(const QString &description = QString()) override;
    std::optional<QDateTime> newest_restore_point_time() override;

    struct PointInfo
    {
        qlonglong sequence = 0;
        QDateTime created;
    };
    /// The newest restore point, read through Get-ComputerRestorePoint; nothing when there is none.
    std::optional<PointInfo> newest_restore_point() const;
    /// The newest point in the query's output ("<sequence> <WMI time>"); nothing when it has none.
    static std::optional<PointInfo> parse_newest(const QString &output);

    static const QString SkippedMessage;
    static const QString NewestPointScript;

    /// Whether the restore point query runs (exit code 0) within 15 s.
    bool is_system_restore_enabled() const;

    /// The script create_restore_point runs for this description.
    static QString restore_point_script(const QString &description);
    /// The description as a PowerShell double-quoted string's content that
    /// expands to exactly the description: nothing in it can run code.
    static QString escape_for_double_quotes(const QString &description);
};
