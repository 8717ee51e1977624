#pragma once

#include <QString>

namespace platform {

/// The computer's name as a QLockFile written by this process records it on
/// this platform (on Windows the COMPUTERNAME, which is not the DNS host name
/// QSysInfo gives: "VM" against "vm", or a name cut to 15 characters).
/// Compared without regard to letter case, as Windows compares names.
QString lock_host_name();

} // namespace platform
