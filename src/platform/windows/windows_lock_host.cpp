#include "platform/lock_host.h"

namespace platform {

QString lock_host_name()
{
    // What Qt's lock files record on Windows.
    return qEnvironmentVariable("COMPUTERNAME");
}

} // namespace platform
