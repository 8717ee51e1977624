#include "core/tweaks/background_state.h"

#include "platform/process_runner.h"

TweakStatus background_state_of(const BaseTweak &tweak)
{
    const platform::BackgroundTools background;
    return tweak.get_current_state();
}
