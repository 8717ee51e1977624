#pragma once

#include "core/engine/base_tweak.h"

/// The tweak's state, asked as a check in the background: a tool the check
/// starts runs below the program's priority, so that many checks at once
/// leave the processor to the window. Throws what get_current_state() throws.
TweakStatus background_state_of(const BaseTweak &tweak);
