#pragma once

#include "core/engine/base_tweak.h"

#include <QList>
#include <QString>

/// One tweak's state as a check answered it: "applied", "default", "unknown",
/// or "error" with what the check threw.
struct StateAnswer
{
    QString state;
    QString message;
};

/// Whether the tweak's state is its PowerShell check's answer: such checks
/// are asked together (script_states), not each in a process of its own.
bool checked_by_script(const BaseTweak &tweak);

/// The states of tweaks checked by script, in order, their checks all in one
/// PowerShell process (below the program's priority when background). Each answer is
/// its own check's: one that fails answers "default" (as get_current_state()
/// does), one that hangs or cannot start "error" with why; neither touches
/// another tweak's answer. Nothing escapes.
QList<StateAnswer> script_states(const QList<TweakPtr> &tweaks, bool background = false);

/// Every tweak's state, in order, asked at once: the checks that start a
/// process run side by side on a few threads, and the PowerShell checks all
/// in one PowerShell process (script_states). Nothing escapes.
QList<StateAnswer> check_states(const QList<TweakPtr> &tweaks);
