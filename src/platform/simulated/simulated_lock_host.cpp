#include "platform/lock_host.h"

#include <QSysInfo>

namespace platform {

QString lock_host_name()
{
    return QSysInfo::machineHostName();
}

} // namespace platform
