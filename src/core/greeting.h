#pragma once

#include <QString>

/// How the program greets the user, in the current language. A guest has no
/// name; a returning user has been through the welcome before.
namespace greeting {

/// One line: "Welcome", "Welcome back", "Welcome, Ann", "Welcome back, Ann".
QString line(const QString &name, bool returning);
/// The first line of the two-line welcome (the name follows on its own line):
/// "Welcome," / "Welcome back,"; without a name the whole greeting, "Welcome" /
/// "Welcome back".
QString heading(const QString &name, bool returning);

} // namespace greeting
