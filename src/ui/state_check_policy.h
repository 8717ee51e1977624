#pragma once

#include "core/engine/base_tweak.h"

#include <optional>

/// Whether asking this tweak for its state may start a child process (service
/// and PowerShell checks); such checks are kept off the interface thread.
/// Registry reads are quick and answer at once.
bool state_check_starts_process(const BaseTweak &tweak);

/// Asks the tweak for its state; nullopt (and a log line) when the check fails.
std::optional<TweakStatus> read_tweak_state(const BaseTweak &tweak);
