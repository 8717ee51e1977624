#include "core/program_paths.h"

#include "platform/program_root.h"

QString ProgramPaths::root() { return platform::program_root(); }

QString ProgramPaths::user_data() { return platform::user_data_dir(); }

QString ProgramPaths::machine_data() { return platform::machine_data_dir(); }

QString ProgramPaths::portable_marker() { return platform::portable_marker_name(); }

std::optional<ProgramPaths::Problem> ProgramPaths::prepare() { return platform::prepare_data_folders(); }

QStringList ProgramPaths::notices() { return platform::data_folder_notices(); }

QString ProgramPaths::describe(const Problem &problem) { return platform::describe(problem); }

QString ProgramPaths::folder_identity(const QString &path) { return platform::folder_identity(path); }
