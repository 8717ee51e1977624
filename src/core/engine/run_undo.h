#pragma once

#include "core/engine/base_tweak.h"
#include "core/journal/change_journal.h"

#include <functional>

/// Takes one journal run back: its value writes newest first, each to the
/// value it had before the run. A value something else has changed since is
/// listed and left alone unless forced. Afterwards each tweak of the run is
/// marked applied or not as the machine now shows it.
class RunUndo
{
public:
    using Lookup = std::function<TweakPtr(const QString &id)>;

    RunUndo(ChangeJournal &journal, Lookup lookup);

    UndoReport undo(qint64 run_id, bool force, const QString &who);
    /// What undo would leave alone without force: the values changed since the run.
    QStringList changed_since(qint64 run_id) const;

private:
    struct Step
    {
        const ValueChange *value = nullptr;
        const StateChange *state = nullptr;
        int seq = 0;
    };
    static QList<Step> newest_first(const RunDetails &details);
    /// Whether the value now is what the run left (or, for an unfinished write, what it meant to write).
    static bool left_by_run(const ValueChange &change, const StoredValue &now);
    void _undo_state(const StateChange &state, qint64 undo_run, UndoReport &report);
    void _settle_tweaks(const RunDetails &details, qint64 undo_run);

    ChangeJournal &m_journal;
    Lookup m_lookup;
};
