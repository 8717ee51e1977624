#pragma once

#include <QString>
#include <QStringList>

namespace platform {

/// One argument in double quotes, escaped by the rules Windows programs use to
/// split their command line (CommandLineToArgvW and the C runtime): a quote
/// becomes \", backslashes before a quote or before the closing quote are doubled.
QString quote_windows_argument(const QString &argument);

/// Each argument quoted, joined with single spaces.
QString join_windows_arguments(const QStringList &arguments);

/// Splits a parameter string back into arguments by the same rules (the part
/// of a command line after the program name).
QStringList split_windows_arguments(const QString &parameters);

} // namespace platform
