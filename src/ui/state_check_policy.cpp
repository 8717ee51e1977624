#include "ui/state_check_policy.h"

#include "core/logger.h"
#include "core/tweaks/background_state.h"

#include <exception>

bool state_check_starts_process(const BaseTweak &tweak)
{
    return tweak.state_check_starts_process();
}

std::optional<TweakStatus> read_tweak_state(const BaseTweak &tweak)
{
    try {
        return background_state_of(tweak);
    } catch (const std::exception &e) {
        get_logger(QStringLiteral("TweakCard")).warning("State check failed for %s: %s", tweak.meta.id, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        get_logger(QStringLiteral("TweakCard")).warning("State check failed for %s", tweak.meta.id);
    }
    return std::nullopt;
}
