#pragma once

#include <QString>

namespace platform {

/// Whether standard input is a terminal a person can answer on.
bool stdin_is_terminal();

/// Makes the console show UTF-8 output as text (Windows consoles need telling).
void prepare_console();

/// One line read from standard input, without its line end; empty at its end.
QString read_console_line();

} // namespace platform
