#pragma once

#include "core/engine/tweak_status.h"
#include "core/plan/change_plan.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

/// What a change asked for would do, and whether it may run: the plan, the
/// conflicts that refuse it, and the tweaks that need rights the process lacks.
struct ChangeCheck
{
    ChangePlan plan;
    /// The planned tweaks in their order (unknown and repeated ids left out).
    QStringList ids;
    /// Why the plan is refused; empty when it may run.
    QStringList conflicts;
    bool is_admin = false;
    /// Planned tweaks that need administrator rights the process does not have.
    QStringList needs_admin;

    bool has_conflicts() const { return !conflicts.isEmpty(); }
};

/// One step of a run under way, as the engine reports it.
struct ChangeStep
{
    QString message;
    int current = 0;
    int total = 0;
};

/// One tweak's end of a run. applied only when the engine reported success and
/// the machine reads back what the plan said it would hold.
struct ChangeOutcome
{
    QString id;
    QString name;
    bool applied = false;
    QString message;
    QString details;
    bool restart_required = false;
    /// How many values, services and scripts the plan changed.
    int changes = 0;
    /// The state the tweak's own check read back in the run (a script's
    /// check); nothing when the state is to be read from the machine anew.
    std::optional<TweakStatus> state_after;
};

/// A whole run's end.
struct ChangeResult
{
    QList<ChangeOutcome> outcomes;
    /// What became of the restore point ("" when none was asked for).
    QString restore_point_note;
    /// Why the run itself broke off (an exception); the outcomes then say failed.
    QString error;

    int applied_count() const;
    int failed_count() const { return int(outcomes.size()) - applied_count(); }
    /// Some applied tweak asks for a restart.
    bool restart_required() const;
};

Q_DECLARE_METATYPE(ChangeStep)
Q_DECLARE_METATYPE(ChangeResult)
