#pragma once

#include <QByteArray>
#include <QString>

/// Puts an export on disk: through QSaveFile (the file ends up whole, or as it
/// was), then reads it back. Only a file that holds exactly the bytes counts
/// as exported.
class ExportFile
{
public:
    /// True when path now holds bytes; otherwise false with the reason.
    static bool write(const QString &path, const QByteArray &bytes, QString *error);
};
