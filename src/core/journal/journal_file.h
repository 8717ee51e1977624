#pragma once

#include <QSqlDatabase>
#include <QString>

/// The checks a change journal file goes through before it is used, and the
/// layout of its tables. Nothing here overwrites a file it finds unusable.
class JournalFile
{
public:
    static constexpr int SchemaVersion = 1;

    /// Why the file cannot be used, judged from its first bytes before SQLite
    /// touches it (unreadable, empty, not an SQLite file); empty when it can
    /// be used or does not exist yet (its folder is then created).
    static QString check_header(const QString &path);
    /// On an open connection: the layout version, the file's integrity (when
    /// it existed), WAL, then the tables in one transaction. Empty when the
    /// journal can be written, else why not.
    static QString prepare(QSqlDatabase &db, const QString &path, bool existed);
};
