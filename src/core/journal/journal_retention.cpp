// The change journal's retention: old runs go, what is still needed stays.

#include "core/journal/change_journal.h"
#include "core/logger.h"
#include "core/retention.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace {

Logger &log() { return get_logger(QStringLiteral("Journal")); }

// Rows that belong to one run and go with it.
const QStringList DetailTables = {QStringLiteral("value_changes"), QStringLiteral("state_changes"),
                                  QStringLiteral("run_accounts")};

// Every other table's columns that name a run keep that run: an applied
// tweak's run, the runs held values, created keys and releases come from, and
// whatever a later layout adds.
QStringList references(QSqlDatabase &db)
{
    QStringList clauses;
    QSqlQuery tables(db);
    tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"
                               " AND name <> 'runs'"));
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    for (const QString &table : std::as_const(names)) {
        if (DetailTables.contains(table))
            continue;
        QSqlQuery columns(db);
        columns.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(QString(table).replace(u'"', QStringLiteral("\"\""))));
        while (columns.next()) {
            const QString column = columns.value(1).toString();
            if (column == QLatin1String("run_id") || column == QLatin1String("from_run"))
                clauses << QStringLiteral("id NOT IN (SELECT \"%1\" FROM \"%2\" WHERE \"%1\" IS NOT NULL)")
                               .arg(column, QString(table).replace(u'"', QStringLiteral("\"\"")));
        }
    }
    return clauses;
}

} // namespace

int ChangeJournal::prune(const Retention &limits)
{
    if (!ensure_open())
        return -1;
    int removed = 0;
    const bool ok = m_db.in_transaction([&](QSqlDatabase &db) {
        QString doomed = QStringLiteral("SELECT id FROM runs WHERE finished IS NOT NULL"
                                        " AND (id NOT IN (SELECT id FROM runs ORDER BY id DESC LIMIT %1)")
                             .arg(qMax(1, limits.history_runs));
        if (limits.days > 0)
            doomed += QStringLiteral(" OR started < '%1'")
                          .arg(QDateTime::currentDateTimeUtc().addDays(-limits.days).toString(Qt::ISODateWithMs));
        doomed += u')';
        for (const QString &clause : references(db))
            doomed += QStringLiteral(" AND ") + clause;
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS doomed_runs (id INTEGER PRIMARY KEY)"))
            || !q.exec(QStringLiteral("DELETE FROM doomed_runs"))
            || !q.exec(QStringLiteral("INSERT INTO doomed_runs ") + doomed)
            // The undo of a run that stays stays too, or that run would read as not undone.
            || !q.exec(QStringLiteral("DELETE FROM doomed_runs WHERE id IN (SELECT undone_by FROM runs WHERE"
                                      " undone_by <> 0 AND id NOT IN (SELECT id FROM doomed_runs))")))
            return false;
        for (const QString &table : DetailTables)
            if (!q.exec(QStringLiteral("DELETE FROM %1 WHERE run_id IN (SELECT id FROM doomed_runs)").arg(table)))
                return false;
        if (!q.exec(QStringLiteral("DELETE FROM runs WHERE id IN (SELECT id FROM doomed_runs)")))
            return false;
        removed = q.numRowsAffected();
        return q.exec(QStringLiteral("DELETE FROM doomed_runs"));
    });
    if (!ok) {
        log().warning("Old runs could not be pruned from the journal %s", m_path);
        return -1;
    }
    if (removed > 0)
        log().info("Pruned %d old run(s) from the journal", removed);
    return removed;
}
