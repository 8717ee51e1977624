#pragma once

#include <QtGlobal>

namespace platform {

/// Lets process pid bring its window in front of this process's: Windows
/// refuses a process in the background unless the one in front allows it.
/// Nothing to do elsewhere.
void allow_foreground_window(qint64 pid);

} // namespace platform
