#include "core/journal/change_journal.h"

#include "core/journal/journal_file.h"
#include "core/journal/journal_rows.h"
#include "core/logger.h"
#include "platform/data_folders.h"
#include "platform/process_account.h"
#include "platform/registry_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>

namespace {

Logger &log() { return get_logger(QStringLiteral("Journal")); }

bool exec_prepared(QSqlQuery &q) { return JournalConnections::execute(q); }

} // namespace

QString ChangeJournal::default_path()
{
    return QDir(platform::machine_data_dir()).filePath(QStringLiteral("journal/journal.db"));
}

ChangeJournal::ChangeJournal(QString database_path)
    : m_path(std::move(database_path))
    , m_db(m_path)
    , m_holds([this](const QString &sql) { return m_db.statement(sql); })
{
    ensure_open();
}

ChangeJournal::~ChangeJournal() = default;

bool ChangeJournal::is_open() const
{
    QMutexLocker lock(&m_mutex);
    return m_open;
}

QString ChangeJournal::error_text() const
{
    QMutexLocker lock(&m_mutex);
    return m_error;
}

bool ChangeJournal::ensure_open()
{
    QMutexLocker lock(&m_mutex);
    if (m_open)
        return true;
    const QString previous = m_error;
    m_open = _open_file();
    if (!m_open && m_error != previous)
        log().error("%s", m_error);
    return m_open;
}

bool ChangeJournal::_open_file()
{
    const bool existed = QFileInfo::exists(m_path);
    m_error = JournalFile::check_header(m_path);
    if (!m_error.isEmpty())
        return false;
    QSqlDatabase db = m_db.connection();
    if (!db.isOpen()) {
        m_error = QStringLiteral("The change journal %1 cannot be opened: %2")
                      .arg(QDir::toNativeSeparators(m_path), db.lastError().text());
        return false;
    }
    m_error = JournalFile::prepare(db, m_path, existed);
    if (!m_error.isEmpty() && !existed && QFileInfo(m_path).size() == 0)
        QFile::remove(m_path); // only what this attempt created
    return m_error.isEmpty();
}

int ChangeJournal::_next_seq(qint64 run_id)
{
    QMutexLocker lock(&m_mutex);
    auto found = m_next_seq.find(run_id);
    if (found == m_next_seq.end()) {
        int highest = 0;
        QSqlQuery q(m_db.connection());
        for (const char *table : {"value_changes", "state_changes"}) {
            q.prepare(QStringLiteral("SELECT COALESCE(MAX(seq), 0) FROM %1 WHERE run_id = ?").arg(QLatin1String(table)));
            q.addBindValue(run_id);
            if (q.exec() && q.next())
                highest = std::max(highest, q.value(0).toInt());
        }
        found = m_next_seq.insert(run_id, highest + 1);
    }
    return (*found)++;
}

std::optional<qint64> ChangeJournal::begin_run(RunKind kind, const QString &who, const QStringList &tweak_ids)
{
    if (!ensure_open())
        return std::nullopt;
    qint64 id = 0;
    const bool ok = m_db.in_transaction([&](QSqlDatabase &db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO runs (started, kind, who, tweak_ids) VALUES (?, ?, ?, ?)"));
        q.addBindValue(JournalRows::now_text());
        q.addBindValue(run_kind_text(kind));
        q.addBindValue(who.isEmpty() ? QStringLiteral("guest") : who);
        q.addBindValue(tweak_ids.join(u','));
        if (!exec_prepared(q))
            return false;
        id = q.lastInsertId().toLongLong();
        const QString account = platform::process_account();
        if (account.isEmpty())
            return true;
        QSqlQuery a(db);
        a.prepare(QStringLiteral("INSERT OR REPLACE INTO run_accounts (run_id, account) VALUES (?, ?)"));
        a.addBindValue(id);
        a.addBindValue(account);
        return exec_prepared(a);
    });
    if (!ok)
        return std::nullopt;
    QMutexLocker lock(&m_mutex);
    m_next_seq.insert(id, 1);
    return id;
}

QString ChangeJournal::run_account(qint64 run_id) const
{
    QSqlQuery q(m_db.connection());
    q.prepare(QStringLiteral("SELECT account FROM run_accounts WHERE run_id = ?"));
    q.addBindValue(run_id);
    if (exec_prepared(q) && q.next())
        return q.value(0).toString();
    return {};
}

bool ChangeJournal::set_restore_point_note(qint64 run_id, const QString &note)
{
    QSqlQuery q(m_db.connection());
    q.prepare(QStringLiteral("UPDATE runs SET restore_point = ? WHERE id = ?"));
    q.addBindValue(note);
    q.addBindValue(run_id);
    return exec_prepared(q);
}

bool ChangeJournal::finish_run(qint64 run_id, const QString &outcome)
{
    QSqlQuery q(m_db.connection());
    q.prepare(QStringLiteral("UPDATE runs SET finished = ?, outcome = ? WHERE id = ?"));
    q.addBindValue(JournalRows::now_text());
    q.addBindValue(outcome);
    q.addBindValue(run_id);
    const bool ok = exec_prepared(q);
    QMutexLocker lock(&m_mutex);
    m_next_seq.remove(run_id);
    return ok;
}

bool ChangeJournal::mark_undone(qint64 run_id, qint64 undo_run_id)
{
    QSqlQuery q(m_db.connection());
    q.prepare(QStringLiteral("UPDATE runs SET undone_by = ? WHERE id = ?"));
    q.addBindValue(undo_run_id);
    q.addBindValue(run_id);
    return exec_prepared(q);
}

QList<JournalRun> ChangeJournal::runs(int limit) const
{
    QList<JournalRun> list;
    QSqlQuery q(m_db.connection());
    q.prepare(QStringLiteral("SELECT %1 FROM runs ORDER BY id DESC LIMIT ?").arg(JournalRows::run_columns()));
    q.addBindValue(limit);
    if (exec_prepared(q))
        while (q.next())
            list.append(JournalRows::run_from(q));
    return list;
}

std::optional<JournalRun> ChangeJournal::run(qint64 run_id) const
{
    QSqlQuery q(m_db.connection());
    q.prepare(QStringLiteral("SELECT %1 FROM runs WHERE id = ?").arg(JournalRows::run_columns()));
    q.addBindValue(run_id);
    if (exec_prepared(q) && q.next())
        return JournalRows::run_from(q);
    return std::nullopt;
}

RunDetails ChangeJournal::run_details(qint64 run_id) const
{
    RunDetails details;
    if (const auto found = run(run_id))
        details.run = *found;
    QSqlQuery q(m_db.connection());
    q.prepare(QStringLiteral("SELECT seq, tweak_id, hive, path, name, before_present, before_type, before_data,"
                             " written_present, written_type, written_data, read_present, read_type, read_data,"
                             " outcome FROM value_changes WHERE run_id = ? ORDER BY seq"));
    q.addBindValue(run_id);
    if (exec_prepared(q)) {
        while (q.next()) {
            ValueChange c;
            c.run_id = run_id;
            c.seq = q.value(0).toInt();
            c.tweak_id = q.value(1).toString();
            c.key = {q.value(2).toString(), q.value(3).toString(), q.value(4).toString()};
            c.before = StoredValue::from_columns(q.value(5), q.value(6), q.value(7));
            c.written = StoredValue::from_columns(q.value(8), q.value(9), q.value(10));
            c.read_back = StoredValue::from_columns(q.value(11), q.value(12), q.value(13));
            c.outcome = q.value(14).toString();
            details.values.append(c);
        }
    }
    q.prepare(QStringLiteral("SELECT seq, tweak_id, kind, target, before, after, outcome FROM state_changes"
                             " WHERE run_id = ? ORDER BY seq"));
    q.addBindValue(run_id);
    if (exec_prepared(q)) {
        while (q.next())
            details.states.append({run_id, q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                                   q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                                   q.value(6).toString()});
    }
    return details;
}

std::optional<qint64> ChangeJournal::last_undoable_run() const
{
    QSqlQuery q(m_db.connection());
    if (JournalConnections::execute(q, QStringLiteral("SELECT r.id FROM runs r WHERE r.undone_by = 0 AND r.kind != 'undo' AND"
                                                      " (EXISTS (SELECT 1 FROM value_changes v WHERE v.run_id = r.id) OR"
                                                      "  EXISTS (SELECT 1 FROM state_changes s WHERE s.run_id = r.id))"
                                                      " ORDER BY r.id DESC LIMIT 1"))
        && q.next())
        return q.value(0).toLongLong();
    return std::nullopt;
}

std::optional<int> ChangeJournal::record_before(qint64 run_id, const QString &tweak_id, const ValueKey &key,
                                                const StoredValue &before, const StoredValue &to_write,
                                                bool takes_hold, bool *already_held)
{
    QList<bool> held;
    const std::optional<QList<int>> seqs =
        record_befores(run_id, tweak_id, {{key, before, to_write}}, takes_hold, &held);
    if (!seqs)
        return std::nullopt;
    if (already_held)
        *already_held = held.value(0);
    return seqs->value(0);
}

std::optional<QList<int>> ChangeJournal::record_befores(qint64 run_id, const QString &tweak_id,
                                                        const QList<Before> &values, bool takes_hold,
                                                        QList<bool> *already_held)
{
    if (!is_open())
        return std::nullopt;
    QList<int> seqs;
    for (qsizetype i = 0; i < values.size(); ++i)
        seqs.append(_next_seq(run_id));
    QList<bool> held;
    if (!m_db.in_transaction([&](QSqlDatabase &) { return _insert_befores(run_id, tweak_id, values, takes_hold, seqs, held); }))
        return std::nullopt;
    if (already_held)
        *already_held = held;
    return seqs;
}

std::optional<QList<ChangeJournal::Recorded>> ChangeJournal::record_batch_befores(qint64 run_id,
                                                                                 const QList<TweakBefores> &tweaks,
                                                                                 const std::function<bool()> &first)
{
    if (!is_open())
        return std::nullopt;
    QList<Recorded> recorded;
    for (const TweakBefores &tweak : tweaks) {
        Recorded r;
        for (qsizetype i = 0; i < tweak.values.size(); ++i)
            r.seqs.append(_next_seq(run_id));
        recorded.append(r);
    }
    // Nothing of the batch is written before its befores are on the disk: this
    // one commit waits for the disk, the journal's others need not.
    m_db.run(QStringLiteral("PRAGMA synchronous = FULL"));
    const bool ok = m_db.in_transaction([&](QSqlDatabase &) {
        if (first && !first())
            return false;
        for (qsizetype t = 0; t < tweaks.size(); ++t)
            if (!_insert_befores(run_id, tweaks[t].tweak_id, tweaks[t].values, true, recorded[t].seqs,
                                 recorded[t].already_held))
                return false;
        return true;
    });
    m_db.run(QStringLiteral("PRAGMA synchronous = NORMAL"));
    if (!ok)
        return std::nullopt;
    return recorded;
}

bool ChangeJournal::_insert_befores(qint64 run_id, const QString &tweak_id, const QList<Before> &values,
                                    bool takes_hold, const QList<int> &seqs, QList<bool> &held)
{
    QSqlQuery *holding = takes_hold ? m_db.statement(QStringLiteral(
                             "SELECT MAX(tweak_id = ?) FROM value_holds WHERE hive = ? AND path_fold = ? AND name_fold = ?"))
                                    : nullptr;
    QSqlQuery *original = takes_hold ? m_db.statement(QStringLiteral(
                              "INSERT OR REPLACE INTO originals (hive, path_fold, name_fold, path, name,"
                              " present, type, data, recorded) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"))
                                     : nullptr;
    QSqlQuery *row = m_db.statement(QStringLiteral(
        "INSERT INTO value_changes (run_id, seq, tweak_id, hive, path, name, path_fold,"
        " name_fold, before_present, before_type, before_data, written_present,"
        " written_type, written_data, outcome) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'pending')"));
    if (!row || (takes_hold && (!holding || !original)))
        return false;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const Before &v = values[i];
        if (takes_hold) {
            // The original is the machine's own data: taken only while no tweak holds the value.
            holding->addBindValue(tweak_id);
            JournalRows::bind_key(*holding, v.key);
            if (!exec_prepared(*holding) || !holding->next())
                return false;
            const bool held_by_any = !holding->value(0).isNull();
            held.append(holding->value(0).toInt() == 1);
            holding->finish();
            if (!held_by_any) {
                JournalRows::bind_key(*original, v.key);
                original->addBindValue(v.key.path);
                original->addBindValue(v.key.name);
                JournalRows::bind_value(*original, v.before);
                original->addBindValue(JournalRows::now_text());
                if (!exec_prepared(*original))
                    return false;
            }
        } else {
            held.append(false);
        }
        row->addBindValue(run_id);
        row->addBindValue(seqs[i]);
        row->addBindValue(tweak_id);
        row->addBindValue(JournalRows::hive_of(v.key));
        row->addBindValue(v.key.path);
        row->addBindValue(v.key.name);
        row->addBindValue(platform::registry_fold(v.key.path));
        row->addBindValue(platform::registry_fold(v.key.name));
        JournalRows::bind_value(*row, v.before);
        JournalRows::bind_value(*row, v.to_write);
        if (!exec_prepared(*row))
            return false;
    }
    return true;
}

bool ChangeJournal::record_after(qint64 run_id, int seq, const StoredValue &read_back, const QString &outcome)
{
    QSqlQuery q(m_db.connection());
    q.prepare(QStringLiteral("UPDATE value_changes SET read_present = ?, read_type = ?, read_data = ?, outcome = ?"
                             " WHERE run_id = ? AND seq = ?"));
    JournalRows::bind_value(q, read_back);
    q.addBindValue(outcome);
    q.addBindValue(run_id);
    q.addBindValue(seq);
    return exec_prepared(q);
}

bool ChangeJournal::record_afters(qint64 run_id, const QList<After> &afters, const QString &applied_tweak)
{
    return m_db.in_transaction([&](QSqlDatabase &) { return _update_afters(run_id, afters, applied_tweak); });
}

bool ChangeJournal::record_batch_afters(qint64 run_id, const QList<TweakAfters> &tweaks,
                                       const std::function<bool()> &also)
{
    return m_db.in_transaction([&](QSqlDatabase &) {
        for (const TweakAfters &tweak : tweaks)
            if (!_update_afters(run_id, tweak.afters, tweak.applied_tweak))
                return false;
        return !also || also();
    });
}

bool ChangeJournal::_update_afters(qint64 run_id, const QList<After> &afters, const QString &applied_tweak)
{
    QSqlQuery *q = m_db.statement(QStringLiteral("UPDATE value_changes SET read_present = ?, read_type = ?,"
                                             " read_data = ?, outcome = ? WHERE run_id = ? AND seq = ?"));
    if (!q)
        return false;
    for (const After &after : afters) {
        JournalRows::bind_value(*q, after.read_back);
        q->addBindValue(after.outcome);
        q->addBindValue(run_id);
        q->addBindValue(after.seq);
        if (!exec_prepared(*q))
            return false;
    }
    return applied_tweak.isEmpty() || set_applied(applied_tweak, run_id);
}

std::optional<int> ChangeJournal::record_state_before(qint64 run_id, const QString &tweak_id, const QString &kind,
                                                      const QString &target, const QString &before)
{
    if (!is_open())
        return std::nullopt;
    const int seq = _next_seq(run_id);
    QSqlQuery q(m_db.connection());
    q.prepare(QStringLiteral("INSERT INTO state_changes (run_id, seq, tweak_id, kind, target, before, outcome)"
                             " VALUES (?, ?, ?, ?, ?, ?, 'pending')"));
    q.addBindValue(run_id);
    q.addBindValue(seq);
    q.addBindValue(tweak_id);
    q.addBindValue(kind);
    q.addBindValue(target);
    q.addBindValue(before);
    return exec_prepared(q) ? std::optional<int>(seq) : std::nullopt;
}

bool ChangeJournal::record_state_after(qint64 run_id, int seq, const QString &after, const QString &outcome)
{
    QSqlQuery q(m_db.connection());
    q.prepare(QStringLiteral("UPDATE state_changes SET after = ?, outcome = ? WHERE run_id = ? AND seq = ?"));
    q.addBindValue(after);
    q.addBindValue(outcome);
    q.addBindValue(run_id);
    q.addBindValue(seq);
    return exec_prepared(q);
}

std::optional<StoredValue> ChangeJournal::original_value(const ValueKey &key) const
{
    QSqlQuery q(m_db.connection());
    q.prepare(QStringLiteral("SELECT present, type, data FROM originals WHERE hive = ? AND path_fold = ? AND name_fold = ?"));
    JournalRows::bind_key(q, key);
    if (exec_prepared(q) && q.next())
        return StoredValue::from_columns(q.value(0), q.value(1), q.value(2));
    return std::nullopt;
}

QStringList ChangeJournal::holders(const ValueKey &key) const
{
    QStringList ids;
    for (const ValueHold &hold : m_holds.of_value(key))
        ids.append(hold.tweak_id);
    return ids;
}

bool ChangeJournal::set_applied(const QString &tweak_id, qint64 run_id)
{
    QSqlQuery *q = m_db.statement(QStringLiteral("INSERT OR REPLACE INTO applied (tweak_id, run_id, applied_at) VALUES (?, ?, ?)"));
    if (!q)
        return false;
    q->addBindValue(tweak_id);
    q->addBindValue(run_id);
    q->addBindValue(JournalRows::now_text());
    return exec_prepared(*q);
}

bool ChangeJournal::set_not_applied(const QString &tweak_id)
{
    return m_db.in_transaction([&](QSqlDatabase &db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("DELETE FROM applied WHERE tweak_id = ?"));
        q.addBindValue(tweak_id);
        if (!exec_prepared(q))
            return false;
        return m_holds.release_all(tweak_id);
    });
}

bool ChangeJournal::is_applied(const QString &tweak_id) const
{
    QSqlQuery q(m_db.connection());
    q.prepare(QStringLiteral("SELECT 1 FROM applied WHERE tweak_id = ?"));
    q.addBindValue(tweak_id);
    return exec_prepared(q) && q.next();
}

QList<std::pair<QString, std::pair<qint64, QDateTime>>> ChangeJournal::applied_tweaks() const
{
    QList<std::pair<QString, std::pair<qint64, QDateTime>>> list;
    QSqlQuery q(m_db.connection());
    if (JournalConnections::execute(
            q, QStringLiteral("SELECT tweak_id, run_id, applied_at FROM applied ORDER BY applied_at, tweak_id")))
        while (q.next())
            list.append({q.value(0).toString(), {q.value(1).toLongLong(), JournalRows::time_of(q.value(2))}});
    return list;
}

bool ChangeJournal::knows_tweak(const QString &tweak_id) const
{
    QSqlQuery q(m_db.connection());
    q.prepare(QStringLiteral("SELECT EXISTS (SELECT 1 FROM applied WHERE tweak_id = ?)"
                             " OR EXISTS (SELECT 1 FROM value_holds WHERE tweak_id = ?)"
                             " OR EXISTS (SELECT 1 FROM value_changes WHERE tweak_id = ? AND outcome = 'ok')"
                             " OR EXISTS (SELECT 1 FROM state_changes WHERE tweak_id = ? AND outcome = 'ok')"));
    for (int i = 0; i < 4; ++i)
        q.addBindValue(tweak_id);
    return exec_prepared(q) && q.next() && q.value(0).toBool();
}
