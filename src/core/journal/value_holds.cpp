#include "core/journal/value_holds.h"

#include "core/journal/journal_connections.h"
#include "core/journal/journal_rows.h"
#include "platform/registry_names.h"

#include <QSqlQuery>

namespace {

const QString HoldColumns = QStringLiteral("hive, path, name, tweak_id, run_id, written_present, written_type, written_data");

ValueHold hold_from(const QSqlQuery &q)
{
    ValueHold hold;
    hold.key = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
    hold.tweak_id = q.value(3).toString();
    hold.run_id = q.value(4).toLongLong();
    hold.written = StoredValue::from_columns(q.value(5), q.value(6), q.value(7));
    return hold;
}

QList<ValueHold> holds_from(QSqlQuery &q)
{
    QList<ValueHold> list;
    if (JournalConnections::execute(q))
        while (q.next())
            list.append(hold_from(q));
    q.finish();
    return list;
}

// The key itself and every key above it, folded: the rows of created_keys a
// key lies in are those whose path_fold is one of these. Asked as an IN list,
// so that the lookup goes through the table's key instead of over every row.
QStringList folds_up_to(const QString &fold)
{
    QStringList folds;
    for (qsizetype at = fold.indexOf(u'\\'); at >= 0; at = fold.indexOf(u'\\', at + 1))
        folds.append(fold.left(at));
    folds.append(fold);
    return folds;
}

QString placeholders(qsizetype count)
{
    QStringList marks(count, QStringLiteral("?"));
    return marks.join(QStringLiteral(", "));
}

} // namespace

ValueHolds::ValueHolds(Statement statement)
    : m_statement(std::move(statement))
{
}

bool ValueHolds::create_tables(QSqlDatabase &db)
{
    static const char *const statements[] = {
        "CREATE TABLE IF NOT EXISTS value_holds (id INTEGER PRIMARY KEY AUTOINCREMENT, hive TEXT NOT NULL,"
        " path_fold TEXT NOT NULL, name_fold TEXT NOT NULL, path TEXT NOT NULL, name TEXT NOT NULL,"
        " tweak_id TEXT NOT NULL, run_id INTEGER NOT NULL, written_present INTEGER NOT NULL,"
        " written_type INTEGER, written_data BLOB, UNIQUE (hive, path_fold, name_fold, tweak_id, run_id))",
        "CREATE INDEX IF NOT EXISTS value_holds_by_tweak ON value_holds (tweak_id)",
        "CREATE TABLE IF NOT EXISTS created_keys (hive TEXT NOT NULL, path_fold TEXT NOT NULL, path TEXT NOT NULL,"
        " tweak_id TEXT NOT NULL, run_id INTEGER NOT NULL, PRIMARY KEY (hive, path_fold, tweak_id, run_id))",
        "CREATE TABLE IF NOT EXISTS releases (run_id INTEGER NOT NULL, tweak_id TEXT NOT NULL,"
        " from_run INTEGER NOT NULL, PRIMARY KEY (run_id, tweak_id, from_run))",
        // Holders of an earlier layout: their data is what their latest good write left.
        "INSERT OR REPLACE INTO value_holds (hive, path_fold, name_fold, path, name, tweak_id, run_id,"
        " written_present, written_type, written_data)"
        " SELECT v.hive, v.path_fold, v.name_fold, v.path, v.name, v.tweak_id, v.run_id, v.written_present,"
        " v.written_type, v.written_data FROM holders h JOIN value_changes v ON v.hive = h.hive"
        " AND v.path_fold = h.path_fold AND v.name_fold = h.name_fold AND v.tweak_id = h.tweak_id"
        " AND v.outcome = 'ok' AND v.run_id IN (SELECT id FROM runs WHERE kind NOT IN ('restore', 'undo'))"
        " ORDER BY v.run_id, v.seq",
        "DELETE FROM holders",
    };
    QSqlQuery q(db);
    for (const char *sql : statements)
        if (!q.exec(QString::fromLatin1(sql)))
            return false;
    return true;
}

QStringList ValueHolds::tables()
{
    return {QStringLiteral("value_holds"), QStringLiteral("created_keys"), QStringLiteral("releases")};
}

QList<ValueHold> ValueHolds::of_value(const ValueKey &key) const
{
    QSqlQuery *statement = m_statement(QStringLiteral("SELECT %1 FROM value_holds WHERE hive = ? AND path_fold = ? AND name_fold = ? ORDER BY id")
                  .arg(HoldColumns));
    if (!statement)
        return {};
    QSqlQuery &q = *statement;
    JournalRows::bind_key(q, key);
    return holds_from(q);
}

QList<ValueHold> ValueHolds::of_tweak(const QString &tweak_id) const
{
    QSqlQuery *statement = m_statement(QStringLiteral("SELECT %1 FROM value_holds WHERE tweak_id = ? ORDER BY id").arg(HoldColumns));
    if (!statement)
        return {};
    QSqlQuery &q = *statement;
    q.addBindValue(tweak_id);
    return holds_from(q);
}

bool ValueHolds::take(const ValueHold &hold)
{
    // Replacing the row gives it a new id: the newest holder comes last.
    QSqlQuery *statement = m_statement(QStringLiteral("INSERT OR REPLACE INTO value_holds (hive, path_fold, name_fold, path, name, tweak_id,"
                             " run_id, written_present, written_type, written_data) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    if (!statement)
        return {};
    QSqlQuery &q = *statement;
    JournalRows::bind_key(q, hold.key);
    q.addBindValue(JournalRows::text(hold.key.path));
    q.addBindValue(JournalRows::text(hold.key.name));
    q.addBindValue(hold.tweak_id);
    q.addBindValue(hold.run_id);
    q.addBindValue(int(hold.written.present));
    q.addBindValue(hold.written.present ? QVariant(qlonglong(hold.written.type)) : QVariant());
    q.addBindValue(hold.written.present ? QVariant(hold.written.bytes()) : QVariant());
    return JournalConnections::execute(q);
}

bool ValueHolds::release(const ValueKey &key, const QString &tweak_id, qint64 run_id)
{
    QSqlQuery *statement = m_statement(QStringLiteral("DELETE FROM value_holds WHERE hive = ? AND path_fold = ? AND name_fold = ? AND tweak_id = ?"
                             " AND (? = 0 OR run_id = ?)"));
    if (!statement)
        return {};
    QSqlQuery &q = *statement;
    JournalRows::bind_key(q, key);
    q.addBindValue(tweak_id);
    q.addBindValue(run_id);
    q.addBindValue(run_id);
    return JournalConnections::execute(q);
}

bool ValueHolds::release_all(const QString &tweak_id)
{
    for (const QString &sql : {QStringLiteral("DELETE FROM value_holds WHERE tweak_id = ?"),
                               QStringLiteral("DELETE FROM created_keys WHERE tweak_id = ?")}) {
        QSqlQuery *q = m_statement(sql);
        if (!q)
            return false;
        q->addBindValue(tweak_id);
        if (!JournalConnections::execute(*q))
            return false;
    }
    return true;
}

bool ValueHolds::record_created_keys(const QList<KeyHold> &keys)
{
    QSqlQuery *statement = m_statement(QStringLiteral("INSERT OR IGNORE INTO created_keys (hive, path_fold, path, tweak_id, run_id) VALUES (?, ?, ?, ?, ?)"));
    if (!statement)
        return {};
    QSqlQuery &q = *statement;
    for (const KeyHold &key : keys) {
        q.addBindValue(stored_hive(key.hive));
        q.addBindValue(platform::registry_fold(key.path));
        q.addBindValue(key.path);
        q.addBindValue(key.tweak_id);
        q.addBindValue(key.run_id);
        if (!JournalConnections::execute(q))
            return false;
    }
    return true;
}

bool ValueHolds::hold_created_keys_above(const QString &hive, const QString &path, const QString &tweak_id,
                                         qint64 run_id)
{
    const QStringList folds = folds_up_to(JournalRows::text(platform::registry_fold(path)));
    QSqlQuery *statement = m_statement(QStringLiteral("INSERT OR IGNORE INTO created_keys (hive, path_fold, path, tweak_id, run_id)"
                             " SELECT DISTINCT hive, path_fold, path, ?, ? FROM created_keys WHERE hive = ?"
                             " AND path_fold IN (%1)").arg(placeholders(folds.size())));
    if (!statement)
        return {};
    QSqlQuery &q = *statement;
    q.addBindValue(tweak_id);
    q.addBindValue(run_id);
    q.addBindValue(stored_hive(hive));
    for (const QString &fold : folds)
        q.addBindValue(fold);
    return JournalConnections::execute(q);
}

QStringList ValueHolds::created_above(const QString &hive, const QString &path) const
{
    const QStringList folds = folds_up_to(JournalRows::text(platform::registry_fold(path)));
    QSqlQuery *statement = m_statement(QStringLiteral(
        "SELECT path FROM created_keys WHERE hive = ? AND path_fold IN (%1)"
        " GROUP BY path_fold ORDER BY length(path_fold)").arg(placeholders(folds.size())));
    if (!statement)
        return {};
    QSqlQuery &q = *statement;
    q.addBindValue(stored_hive(hive));
    for (const QString &fold : folds)
        q.addBindValue(fold);
    QStringList paths;
    if (JournalConnections::execute(q))
        while (q.next())
            paths.append(q.value(0).toString());
    q.finish();
    return paths;
}

QList<KeyHold> ValueHolds::keys_of_tweak(const QString &tweak_id) const
{
    QList<KeyHold> keys;
    QSqlQuery *statement = m_statement(QStringLiteral("SELECT hive, path, tweak_id, run_id FROM created_keys WHERE tweak_id = ?"
                             " ORDER BY length(path_fold) DESC, path_fold"));
    if (!statement)
        return {};
    QSqlQuery &q = *statement;
    q.addBindValue(tweak_id);
    if (JournalConnections::execute(q))
        while (q.next())
            keys.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toLongLong()});
    q.finish();
    return keys;
}

QStringList ValueHolds::key_holders(const QString &hive, const QString &path) const
{
    QStringList ids;
    QSqlQuery *statement = m_statement(QStringLiteral("SELECT tweak_id FROM created_keys WHERE hive = ? AND path_fold = ? ORDER BY rowid"));
    if (!statement)
        return {};
    QSqlQuery &q = *statement;
    q.addBindValue(stored_hive(hive));
    q.addBindValue(platform::registry_fold(path));
    if (JournalConnections::execute(q))
        while (q.next())
            if (!ids.contains(q.value(0).toString()))
                ids.append(q.value(0).toString());
    q.finish();
    return ids;
}

bool ValueHolds::release_key(const QString &hive, const QString &path, const QString &tweak_id, qint64 run_id)
{
    QSqlQuery *statement = m_statement(QStringLiteral("DELETE FROM created_keys WHERE hive = ? AND path_fold = ? AND tweak_id = ? AND (? = 0 OR run_id = ?)"));
    if (!statement)
        return {};
    QSqlQuery &q = *statement;
    q.addBindValue(stored_hive(hive));
    q.addBindValue(platform::registry_fold(path));
    q.addBindValue(tweak_id);
    q.addBindValue(run_id);
    q.addBindValue(run_id);
    return JournalConnections::execute(q);
}

bool ValueHolds::record_release(qint64 restore_run, const QString &tweak_id, qint64 from_run)
{
    QSqlQuery *statement = m_statement(QStringLiteral("INSERT OR IGNORE INTO releases (run_id, tweak_id, from_run) VALUES (?, ?, ?)"));
    if (!statement)
        return {};
    QSqlQuery &q = *statement;
    q.addBindValue(restore_run);
    q.addBindValue(tweak_id);
    q.addBindValue(from_run);
    return JournalConnections::execute(q);
}

QList<qint64> ValueHolds::released_from(qint64 restore_run, const QString &tweak_id) const
{
    QList<qint64> runs;
    QSqlQuery *statement = m_statement(QStringLiteral("SELECT from_run FROM releases WHERE run_id = ? AND tweak_id = ? ORDER BY from_run"));
    if (!statement)
        return {};
    QSqlQuery &q = *statement;
    q.addBindValue(restore_run);
    q.addBindValue(tweak_id);
    if (JournalConnections::execute(q))
        while (q.next())
            runs.append(q.value(0).toLongLong());
    q.finish();
    return runs;
}
