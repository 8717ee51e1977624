#include "platform/data_folders.h"

#include <QDir>

namespace platform {

// The simulated machine keeps everything beside the program, as a portable copy does.
QString user_app_data_base()
{
    return {};
}

QString machine_app_data_base()
{
    return {};
}

// Folders here are told apart by case, as the host's file system does.
QString folder_identity(const QString &path)
{
    const QString canonical = QDir(path).canonicalPath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(path).absolutePath()) : canonical;
}

// Nothing of the simulated machine lives in a folder of the PC's: every
// start keeps its data beside the program.
bool process_elevated()
{
    return false;
}

bool secure_machine_folder(const QString &, QString *, QString *, QString *)
{
    return true;
}

} // namespace platform
