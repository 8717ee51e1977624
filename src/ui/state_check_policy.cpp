#include "ui/state_check_policy.h"

#include "core/tweaks/registry_tweak.h"

bool state_check_starts_process(const BaseTweak &tweak)
{
    return dynamic_cast<const RegistryTweak *>(&tweak) == nullptr;
}
