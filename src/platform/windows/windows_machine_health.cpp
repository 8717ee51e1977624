#include "platform/machine_health.h"

namespace platform {

QStringList machine_problems()
{
    return {}; // the real machine keeps no state of this program's
}

} // namespace platform
