#pragma once

#include "core/engine/base_tweak.h"
#include "core/plan/change_plan.h"

#include <QStringList>

#include <functional>
#include <optional>

class TweakEngine;

/// What the journal remembers of a value from before this program first
/// changed it: known = there is a record; data = nothing when the value was absent.
struct RecordedOriginal
{
    bool known = false;
    std::optional<platform::RegistryData> data;
};

/// Turns a selection into the changes applying it would make on this machine:
/// reads every value and service start type now, and names the conflicts. It
/// only reads; nothing is written and no script runs.
class ChangePlanner
{
public:
    /// Looks up a value by hive ("HKCU", ...), key path and value name.
    using OriginalLookup = std::function<RecordedOriginal(const QString &hive, const QString &path, const QString &name)>;
    /// Looks up a service's start type from before the first change (empty: none recorded).
    using ServiceOriginalLookup = std::function<QString(const QString &service)>;

    explicit ChangePlanner(const TweakEngine &engine, OriginalLookup originals = {},
                           ServiceOriginalLookup service_originals = {});
    /// A planner whose originals come from the engine's change journal.
    static ChangePlanner with_journal(TweakEngine &engine);

    /// The plan of ids in their order; a repeated id is planned once, an id
    /// the engine does not know lands in unknown_ids.
    ChangePlan plan(const QStringList &ids) const;
    /// One tweak's own plan against this machine.
    TweakPlan plan_tweak(const BaseTweak &tweak) const;

    /// What keeps the tweak from reading back as applied after an apply: the
    /// values not holding what it writes, a service not at its start type, a
    /// script's check not answering "applied". Empty when all read back.
    /// checked: the state the script's own check read from the machine just
    /// after its change, in the same process; it stands for a new check.
    QString read_back_problem(const BaseTweak &tweak, std::optional<TweakStatus> checked = std::nullopt) const;

    /// Needs administrator rights: the tweak says so, or it writes outside HKCU.
    static bool needs_admin(const BaseTweak &tweak);

    /// "A and B both write KEY with different data" for each conflict, one line each.
    static QStringList conflict_messages(const ChangePlan &plan);

private:
    QList<PlanConflict> find_conflicts(const QList<TweakPlan> &tweaks) const;

    const TweakEngine &m_engine;
    OriginalLookup m_originals;
    ServiceOriginalLookup m_service_originals;
    // The keys the journal recorded as created at or above a path.
    std::function<QStringList(const QString &hive, const QString &path)> m_created_keys;
};
