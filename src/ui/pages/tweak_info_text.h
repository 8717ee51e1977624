#pragma once

#include "core/engine/base_tweak.h"
#include "core/plan/change_plan.h"

#include <QString>
#include <QStringList>

/// The rich text of a tweak's information dialog: what it does and why, and
/// what its plan would change on this machine.
class TweakInfoText
{
public:
    /// The tweak's description; preference_only adds the preference note, and
    /// namesakes (the other tweaks that set one of its values) a line naming them.
    static QString describe(const TweakMeta &meta, bool preference_only, const QStringList &namesakes = {});
    /// The evidence lines: grade and what it means, Windows versions, the
    /// source as a link; empty for an ungraded or preference-only tweak.
    static QString evidence_html(const TweakMeta &meta);
    /// The tweak's own plan against this machine.
    static QString plan_html(const TweakPlan &plan);
};
