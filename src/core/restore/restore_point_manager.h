#pragma once

#include "core/engine/restore_point_creator.h"

#include <QString>

#include <utility>

/// Creates Windows System Restore points through Windows PowerShell's
/// Checkpoint-Computer. Keeps no state; every call runs one process and waits
/// for it on the calling thread. Nothing escapes: failures become answers.
class RestorePointManager final : public RestorePointCreator
{
public:
    static const QString DESCRIPTION;

    /// (true, message) when the point was created; (false, why) otherwise.
    /// An empty description means DESCRIPTION. Needs administrator rights.
    std::pair<bool, QString> create_restore_point(const QString &description = QString()) override;

    /// Whether the restore point query runs (exit code 0) within 15 s.
    bool is_system_restore_enabled() const;

    /// The script create_restore_point runs for this description.
    static QString restore_point_script(const QString &description);
    /// The description as a PowerShell double-quoted string's content that
    /// expands to exactly the description: nothing in it can run code.
    static QString escape_for_double_quotes(const QString &description);
};
