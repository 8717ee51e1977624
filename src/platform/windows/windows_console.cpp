#include "platform/console.h"

#include <cstdio>

#include <io.h>
#include <windows.h>

namespace platform {

bool stdin_is_terminal()
{
    return _isatty(_fileno(stdin)) != 0;
}

void prepare_console()
{
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
}

} // namespace platform
