#pragma once

#include "core/engine/raw_values.h"
#include "core/engine/tweak_status.h"

#include <QString>

#include <optional>

/// The outcome of one apply or restore.
struct TweakResult
{
    TweakResult(bool success, QString message, QString details = {}, bool requires_restart = false,
                RawValues original_values = {})
        : success(success)
        , message(std::move(message))
        , details(std::move(details))
        , requires_restart(requires_restart)
        , original_values(std::move(original_values))
    {
    }

    bool success;
    QString message;          // one line shown to the user
    QString details;          // command output, failure text, advice
    bool requires_restart;    // takes effect only after a restart
    RawValues original_values; // values read before the change
    /// The state the tweak's own check read from the machine after the change,
    /// in the same run (a script's check); nothing when none was read.
    std::optional<TweakStatus> state_after;
};
