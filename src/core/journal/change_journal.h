#pragma once

#include "core/journal/journal_connections.h"
#include "core/journal/journal_types.h"
#include "core/journal/value_holds.h"

#include <QHash>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

/// The record of every change the program makes, in one SQLite file below the
/// program root (journal/journal.db): runs, the values and service or script
/// states each run changed (before, written, read back), the machine's own
/// value from before the program first changed it (the original), which tweaks
/// hold each value now, and which tweaks are applied.
///
/// Every step is its own transaction and is committed before the change it
/// describes is made, so a run cut short leaves rows that can be undone. Each
/// thread uses its own connection (WAL, busy timeout; see JournalConnections).
/// A file that cannot be used (empty, damaged, locked, of a newer layout) is
/// never overwritten: the journal stays closed with error_text() saying why,
/// and every write fails.
struct Retention;

class ChangeJournal
{
public:
    /// journal/journal.db below the program root.
    static QString default_path();

    explicit ChangeJournal(QString database_path = default_path());
    ~ChangeJournal();

    ChangeJournal(const ChangeJournal &) = delete;
    ChangeJournal &operator=(const ChangeJournal &) = delete;

    /// Opens (or creates) the file when it is not open yet; whether rows can be written.
    bool ensure_open();
    bool is_open() const;
    /// Why the journal cannot be used ("" when it can).
    QString error_text() const;
    QString path() const { return m_path; }

    // Runs.
    std::optional<qint64> begin_run(RunKind kind, const QString &who, const QStringList &tweak_ids);
    bool set_restore_point_note(qint64 run_id, const QString &note);
    /// The account (SID) run_id ran as, whose HKEY_CURRENT_USER it wrote;
    /// empty for a run from before the journal kept it, or when unknown.
    QString run_account(qint64 run_id) const;
    bool finish_run(qint64 run_id, const QString &outcome);
    bool mark_undone(qint64 run_id, qint64 undo_run_id);
    /// Newest first.
    QList<JournalRun> runs(int limit = 200) const;
    std::optional<JournalRun> run(qint64 run_id) const;
    RunDetails run_details(qint64 run_id) const;
    /// The newest run that changed something and is not undone (undo runs excluded).
    std::optional<qint64> last_undoable_run() const;

    // Values. record_before stores the row and commits; it answers the row's
    // sequence number. For an apply (takes_hold) it also keeps the original,
    // where no tweak holds the value yet; the tweak becomes a holder (holds())
    // once its write read back.
    /// already_held, when given, tells whether the tweak held the value before.
    std::optional<int> record_before(qint64 run_id, const QString &tweak_id, const ValueKey &key,
                                     const StoredValue &before, const StoredValue &to_write, bool takes_hold = true,
                                     bool *already_held = nullptr);
    struct Before
    {
        ValueKey key;
        StoredValue before;
        StoredValue to_write;
    };
    /// Several record_before in one transaction: every row is committed, or none.
    /// Answers the rows' sequence numbers in order; already_held as above, one a value.
    std::optional<QList<int>> record_befores(qint64 run_id, const QString &tweak_id, const QList<Before> &values,
                                             bool takes_hold = true, QList<bool> *already_held = nullptr);
    bool record_after(qint64 run_id, int seq, const StoredValue &read_back, const QString &outcome);
    struct After
    {
        int seq = 0;
        StoredValue read_back;
        QString outcome;
    };
    /// Several record_after in one transaction, and, when applied_tweak is not
    /// empty, set_applied for it in the same one.
    bool record_afters(qint64 run_id, const QList<After> &afters, const QString &applied_tweak = QString());
    /// A batch's values, tweak by tweak: every tweak's rows in one transaction
    /// (each taking hold, as record_befores does), committed before the batch's first write.
    struct TweakBefores
    {
        QString tweak_id;
        QList<Before> values;
    };
    struct Recorded
    {
        QList<int> seqs;
        QList<bool> already_held;
    };
    /// One Recorded a tweak, in order; nothing (and no row) when the transaction
    /// failed. first runs inside the same transaction ahead of the rows (its
    /// statements must not open a transaction of their own; false fails it).
    /// The commit is on the disk before this returns.
    std::optional<QList<Recorded>> record_batch_befores(qint64 run_id, const QList<TweakBefores> &tweaks,
                                                       const std::function<bool()> &first = {});
    struct TweakAfters
    {
        QList<After> afters;
        QString applied_tweak; // empty: not set applied
    };
    /// Several record_afters in one transaction; also runs in it after them (as first above).
    bool record_batch_afters(qint64 run_id, const QList<TweakAfters> &tweaks, const std::function<bool()> &also = {});
    std::optional<int> record_state_before(qint64 run_id, const QString &tweak_id, const QString &kind,
                                           const QString &target, const QString &before);
    bool record_state_after(qint64 run_id, int seq, const QString &after, const QString &outcome);

    // Originals and holders.
    std::optional<StoredValue> original_value(const ValueKey &key) const;
    /// The tweaks that hold the value now (set it and are not restored), oldest first.
    QStringList holders(const ValueKey &key) const;
    /// Who holds which value and created key, with the data each holder wrote.
    ValueHolds &holds() { return m_holds; }
    const ValueHolds &holds() const { return m_holds; }

    // Applied tweaks.
    bool set_applied(const QString &tweak_id, qint64 run_id);
    /// Forgets that the tweak is applied and every value and key it holds.
    bool set_not_applied(const QString &tweak_id);
    bool is_applied(const QString &tweak_id) const;
    /// tweak id -> (run id, when), oldest first.
    QList<std::pair<QString, std::pair<qint64, QDateTime>>> applied_tweaks() const;
    /// Whether any run ever recorded a change of the tweak.
    bool knows_tweak(const QString &tweak_id) const;

    /// Deletes the finished runs beyond the newest limits.history_runs or
    /// older than limits.days, with their value and state rows, but never a
    /// run that anything still refers to (an applied tweak's run, the runs its
    /// held values and created keys come from). Originals are never deleted.
    /// Answers how many runs went (-1 when it failed; nothing is changed then).
    int prune(const Retention &limits);

private:
    bool _open_file();
    bool _insert_befores(qint64 run_id, const QString &tweak_id, const QList<Before> &values, bool takes_hold,
                         const QList<int> &seqs, QList<bool> &held);
    bool _update_afters(qint64 run_id, const QList<After> &afters, const QString &applied_tweak);
    int _next_seq(qint64 run_id);

    const QString m_path;
    mutable QMutex m_mutex;
    bool m_open = false;
    QString m_error;
    JournalConnections m_db;
    QHash<qint64, int> m_next_seq;
    ValueHolds m_holds;
};
