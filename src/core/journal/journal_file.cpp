#include "core/journal/journal_file.h"

#include "core/journal/value_holds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

const QString LeftAlone = QStringLiteral("It was left as it is; move it away to start a new one. Tweaks are not "
                                         "applied until a journal can be written.");
const QString NotApplied = QStringLiteral("Tweaks are not applied until a journal can be written.");

QString locked(const QString &shown, const QString &why)
{
    return QStringLiteral("The change journal %1 cannot be written (%2); another program may hold it. %3")
        .arg(shown, why, NotApplied);
}

// The layout, in the order it is made.
const char *const Statements[] = {
    "CREATE TABLE IF NOT EXISTS runs (id INTEGER PRIMARY KEY AUTOINCREMENT, started TEXT NOT NULL,"
    " finished TEXT, kind TEXT NOT NULL, who TEXT NOT NULL, tweak_ids TEXT NOT NULL,"
    " outcome TEXT NOT NULL DEFAULT '', restore_point TEXT NOT NULL DEFAULT '',"
    " undone_by INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS value_changes (run_id INTEGER NOT NULL, seq INTEGER NOT NULL,"
    " tweak_id TEXT NOT NULL, hive TEXT NOT NULL, path TEXT NOT NULL, name TEXT NOT NULL,"
    " path_fold TEXT NOT NULL, name_fold TEXT NOT NULL,"
    " before_present INTEGER NOT NULL, before_type INTEGER, before_data BLOB,"
    " written_present INTEGER NOT NULL, written_type INTEGER, written_data BLOB,"
    " read_present INTEGER, read_type INTEGER, read_data BLOB, outcome TEXT NOT NULL,"
    " PRIMARY KEY (run_id, seq))",
    "CREATE INDEX IF NOT EXISTS value_changes_by_tweak ON value_changes (tweak_id)",
    "CREATE INDEX IF NOT EXISTS value_changes_by_value ON value_changes (hive, path_fold, name_fold)",
    "CREATE TABLE IF NOT EXISTS state_changes (run_id INTEGER NOT NULL, seq INTEGER NOT NULL,"
    " tweak_id TEXT NOT NULL, kind TEXT NOT NULL, target TEXT NOT NULL, before TEXT NOT NULL,"
    " after TEXT, outcome TEXT NOT NULL, PRIMARY KEY (run_id, seq))",
    "CREATE INDEX IF NOT EXISTS state_changes_by_tweak ON state_changes (tweak_id)",
    "CREATE TABLE IF NOT EXISTS originals (hive TEXT NOT NULL, path_fold TEXT NOT NULL,"
    " name_fold TEXT NOT NULL, path TEXT NOT NULL, name TEXT NOT NULL, present INTEGER NOT NULL,"
    " type INTEGER, data BLOB, recorded TEXT NOT NULL, PRIMARY KEY (hive, path_fold, name_fold))",
    "CREATE TABLE IF NOT EXISTS holders (hive TEXT NOT NULL, path_fold TEXT NOT NULL,"
    " name_fold TEXT NOT NULL, tweak_id TEXT NOT NULL,"
    " PRIMARY KEY (hive, path_fold, name_fold, tweak_id))",
    "CREATE INDEX IF NOT EXISTS holders_by_tweak ON holders (tweak_id)",
    "CREATE TABLE IF NOT EXISTS applied (tweak_id TEXT PRIMARY KEY, run_id INTEGER NOT NULL,"
    " applied_at TEXT NOT NULL)",
    // Whose HKEY_CURRENT_USER a run wrote: the account (SID) it ran as.
    "CREATE TABLE IF NOT EXISTS run_accounts (run_id INTEGER PRIMARY KEY, account TEXT NOT NULL)",
};

bool create_tables(QSqlDatabase &db, QString *why)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        *why = q.lastError().databaseText();
        return false;
    }
    bool ok = true;
    for (const char *sql : Statements)
        ok = ok && q.exec(QString::fromLatin1(sql));
    ok = ok && ValueHolds::create_tables(db);
    ok = ok && q.exec(QStringLiteral("PRAGMA application_id = %1").arg(JournalFile::ApplicationId));
    ok = ok && q.exec(QStringLiteral("PRAGMA user_version = %1").arg(JournalFile::SchemaVersion));
    ok = ok && q.exec(QStringLiteral("COMMIT"));
    if (!ok) {
        *why = q.lastError().databaseText();
        q.exec(QStringLiteral("ROLLBACK"));
    }
    return ok;
}

// Table -> its columns in order, each with its declared type.
using Columns = QList<QPair<QString, QString>>;
using Shape = QHash<QString, Columns>;

QString type_of(const Columns &columns, const QString &name)
{
    for (const auto &column : columns)
        if (column.first == name)
            return column.second;
    return {};
}

Shape shape_of(QSqlDatabase &db)
{
    Shape shape;
    QSqlQuery tables(db);
    tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"));
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    for (const QString &table : std::as_const(names)) {
        QSqlQuery columns(db);
        Columns &entry = shape[table];
        // The name comes from the file itself: quoted as an identifier.
        QString quoted = table;
        quoted.replace(u'"', QStringLiteral("\"\""));
        if (columns.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(quoted)))
            while (columns.next())
                entry.append({columns.value(1).toString(), columns.value(2).toString().toUpper()});
    }
    return shape;
}

// The layout this program makes, read from a database made in memory.
const Shape &expected_shape()
{
    static const Shape shape = [] {
        Shape made;
        const QString name = QStringLiteral("journal_layout_") + QUuid::createUuid().toString(QUuid::Id128);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(QStringLiteral(":memory:"));
            if (db.open()) {
                QSqlQuery q(db);
                for (const char *sql : Statements)
                    q.exec(QString::fromLatin1(sql));
                ValueHolds::create_tables(db);
                made = shape_of(db);
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(name);
        return made;
    }();
    return shape;
}

// Why the tables of an existing file are not this program's journal, or
// empty. A file without the program's mark may be one from before it was
// marked (only the journal's tables, or none yet); anything else is foreign.
QString shape_problem(QSqlDatabase &db, bool marked)
{
    const Shape &expected = expected_shape();
    const Shape found = shape_of(db);
    QStringList foreign;
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        if (!expected.contains(it.key()))
            foreign << it.key();
    if (!foreign.isEmpty() && !marked) {
        foreign.sort();
        return QStringLiteral("it is another program's database (it holds the tables %1)")
            .arg(foreign.join(QStringLiteral(", ")));
    }
    QStringList names = expected.keys();
    names.sort();
    for (const QString &table : std::as_const(names)) {
        if (!found.contains(table)) {
            // Tables added since the journal was first made are made on opening.
            if (marked && !ValueHolds::tables().contains(table) && table != QLatin1String("run_accounts"))
                return QStringLiteral("its table %1 is missing").arg(table);
            continue;
        }
        const Columns &have = found[table];
        for (const auto &[column, type] : expected[table]) {
            const QString found_type = type_of(have, column);
            if (found_type.isNull())
                return QStringLiteral("its table %1 has the wrong shape (column %2 is missing)").arg(table, column);
            if (found_type != type)
                return QStringLiteral("its table %1 has the wrong shape (column %2 is %3, not %4)")
                    .arg(table, column, found_type, type);
        }
    }
    if (!foreign.isEmpty()) {
        foreign.sort();
        return QStringLiteral("it holds tables this program never makes (%1)").arg(foreign.join(QStringLiteral(", ")));
    }
    return {};
}

bool is_read_only_error(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("8") || error.databaseText().contains(QLatin1String("readonly"));
}

QString read_only(const QString &shown)
{
    return QStringLiteral("The change journal %1 is read-only: this program cannot write it or its folder. Make the "
                          "file and its folder writable for this user (or run the program from a folder it may "
                          "write). %2")
        .arg(shown, NotApplied);
}

} // namespace

QString JournalFile::check_header(const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (!info.exists()) {
        if (!QDir().mkpath(info.absolutePath()))
            return QStringLiteral("The folder of the change journal %1 cannot be created. %2").arg(shown, NotApplied);
        // A folder on a read-only volume (or one this user may not write) cannot take a new journal.
        if (!QFileInfo(info.absolutePath()).isWritable())
            return read_only(shown);
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The change journal %1 cannot be read: %2. %3").arg(shown, file.errorString(), NotApplied);
    const QByteArray head = file.read(100);
    if (head.isEmpty())
        return QStringLiteral("The change journal %1 is empty. %2").arg(shown, LeftAlone);
    if (!head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return QStringLiteral("The change journal %1 is not a journal database: it is not an SQLite file. %2")
            .arg(shown, LeftAlone);
    // The mark in the header (big-endian at offset 68) is read before SQLite
    // is given the file, so a foreign database is never opened for writing.
    if (head.size() >= 72) {
        const quint32 id = (quint32(quint8(head[68])) << 24) | (quint32(quint8(head[69])) << 16)
                           | (quint32(quint8(head[70])) << 8) | quint32(quint8(head[71]));
        if (id != 0 && id != quint32(ApplicationId))
            return QStringLiteral("The change journal %1 is not a journal database: it belongs to another program "
                                  "(SQLite application id 0x%2). %3")
                .arg(shown, QString::number(id, 16).rightJustified(8, u'0'), LeftAlone);
    }
    if (!info.isWritable() || !QFileInfo(info.absolutePath()).isWritable())
        return read_only(shown);
    return {};
}

QString JournalFile::prepare(QSqlDatabase &db, const QString &path, bool existed)
{
    const QString shown = QDir::toNativeSeparators(path);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
        const QString code = q.lastError().nativeErrorCode();
        if (code == QLatin1String("5") || code == QLatin1String("6")) // busy, locked
            return locked(shown, q.lastError().databaseText());
        if (is_read_only_error(q.lastError()))
            return read_only(shown);
        return QStringLiteral("The change journal %1 is damaged (%2). %3")
            .arg(shown, q.lastError().databaseText(), LeftAlone);
    }
    const int version = q.value(0).toInt();
    q.finish();
    int application = 0;
    if (q.exec(QStringLiteral("PRAGMA application_id")) && q.next())
        application = q.value(0).toInt();
    q.finish();
    if (application != 0 && application != ApplicationId)
        return QStringLiteral("The change journal %1 is not a journal database: it belongs to another program "
                              "(SQLite application id 0x%2). %3")
            .arg(shown, QString::number(quint32(application), 16).rightJustified(8, u'0'), LeftAlone);
    if (version > SchemaVersion)
        return QStringLiteral("The change journal %1 was written by a newer version of this program (layout %2). "
                              "It was left as it is. %3")
            .arg(shown)
            .arg(version)
            .arg(NotApplied);
    if (existed) {
        QStringList problems;
        if (q.exec(QStringLiteral("PRAGMA quick_check"))) {
            while (q.next())
                problems.append(q.value(0).toString());
        } else {
            problems.append(q.lastError().databaseText());
        }
        if (problems != QStringList{QStringLiteral("ok")})
            return QStringLiteral("The change journal %1 is damaged (%2). %3").arg(shown, problems.value(0), LeftAlone);
        const QString shape = shape_problem(db, application == ApplicationId);
        if (!shape.isEmpty())
            return QStringLiteral("The change journal %1 is not a journal database: %2. %3").arg(shown, shape, LeftAlone);
    }
    // Checked first, so that nothing is written into a file that turned out unusable.
    const bool wal = q.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    QString why = q.lastError().databaseText();
    q.finish();
    if (!wal || !create_tables(db, &why)) {
        if (is_read_only_error(q.lastError()) || why.contains(QLatin1String("readonly")))
            return read_only(shown);
        return locked(shown, why);
    }
    return {};
}
