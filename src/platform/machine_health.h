#pragma once

#include <QStringList>

namespace platform {

/// Problems the platform found with its own state when it opened, as plain
/// sentences for the user (the simulated machine's damaged database, moved
/// aside and made anew). Empty when all was well; always empty on Windows.
QStringList machine_problems();

} // namespace platform
