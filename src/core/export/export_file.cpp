#include "core/export/export_file.h"

#include <QFile>
#include <QSaveFile>

bool ExportFile::write(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QStringLiteral("Could not write %1: %2").arg(path, file.errorString());
        return false;
    }
    QFile back(path);
    if (!back.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Could not read %1 back: %2").arg(path, back.errorString());
        return false;
    }
    if (back.readAll() != bytes) {
        *error = QStringLiteral("%1 does not hold what was written.").arg(path);
        return false;
    }
    return true;
}
