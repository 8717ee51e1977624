#include "platform/console.h"

#include <cstdio>
#include <string>

namespace platform {

QString read_console_line()
{
    std::string line;
    for (int c = std::fgetc(stdin); c != EOF && c != '\n'; c = std::fgetc(stdin))
        line.push_back(char(c));
    return QString::fromUtf8(line.c_str()).trimmed();
}

} // namespace platform
