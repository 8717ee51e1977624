#include "platform/window_focus.h"

namespace platform {

void allow_foreground_window(qint64)
{
    // Desktops off Windows let the window manager decide.
}

} // namespace platform
