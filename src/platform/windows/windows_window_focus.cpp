#include "platform/window_focus.h"

#include <windows.h>

namespace platform {

void allow_foreground_window(qint64 pid)
{
    if (pid > 0)
        AllowSetForegroundWindow(DWORD(pid));
}

} // namespace platform
