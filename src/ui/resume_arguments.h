#pragma once

#include <QString>
#include <QStringList>

/// The command-line note that carries the user's place across an elevated
/// restart: "--resume <page>" makes the new start skip the login and the
/// welcome it has already shown and open the main window on that page.
namespace resume_arguments {

inline constexpr const char *Option = "--resume";

/// arguments (a program's own, without the program name) with any earlier
/// note replaced by one for page.
QStringList with_page(const QStringList &arguments, const QString &page);
/// The page the arguments name, or empty when they carry no note.
QString page_of(const QStringList &arguments);

/// with_page for the running program's arguments.
QStringList for_restart(const QString &page);

} // namespace resume_arguments
