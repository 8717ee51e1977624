#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

/// What an export answers: the file's bytes, and one line for each part of the
/// selection the file does not hold ("id (name): why"). error is set, and bytes
/// empty, when nothing could be written at all.
struct ExportResult
{
    QByteArray bytes;
    QStringList not_included;
    QString error;

    bool ok() const { return error.isEmpty(); }
};
