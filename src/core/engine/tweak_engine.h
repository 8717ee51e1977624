#pragma once

#include "core/backup/backup_manager.h"
#include "core/engine/base_tweak.h"
#include "core/engine/restore_point_creator.h"
#include "core/engine/tweak_result.h"
#include "core/journal/change_journal.h"
#include "core/retention.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <mutex>

class TweakSteps;

/// Holds every tweak by id and runs the safety pipeline around applying and
/// restoring them: restore point, administrator gate, value backup, journal,
/// apply with every write read back. Every apply, restore and undo is one run
/// of the change journal. No operation lets a tweak's failure escape. Runs may
/// be asked for from any thread: one waits for the other (an apply asked for
/// during a restore runs after it); the journal gives each thread its own
/// connection.
class TweakEngine
{
public:
    using ProgressCallback = std::function<void(const QString &message, int current, int total)>;
    using AdminCheck = std::function<bool()>;

    /// How an apply run is recorded and guarded.
    struct RunOptions
    {
        RunKind kind = RunKind::Batch;
        bool restore_point = true; // asked for only when no known point is younger than Windows' frequency
        bool value_backup = true;
    };

    TweakEngine();
    /// An engine with its own restore point step and administrator check
    /// (null ones take the defaults).
    TweakEngine(std::unique_ptr<RestorePointCreator> restore_point, AdminCheck is_admin);
    ~TweakEngine();

    TweakEngine(const TweakEngine &) = delete;
    TweakEngine &operator=(const TweakEngine &) = delete;

    /// Stores the tweak under meta.id; an existing id is replaced in place.
    void register_tweak(TweakPtr tweak);
    void register_many(const QList<TweakPtr> &tweaks);

    TweakPtr get(const QString &id) const;
    QList<TweakPtr> get_all() const;
    QList<TweakPtr> get_by_category(const QString &category) const;
    /// Distinct categories, sorted by code point.
    QStringList get_categories() const;

    void set_progress_callback(ProgressCallback callback);

    /// One result per registered id of tweak_ids, in order. Nothing is applied
    /// (every result a failure) while the journal cannot be written.
    QList<TweakResult> apply_run(const QStringList &tweak_ids, const RunOptions &options);
    /// apply_run as a batch.
    QList<TweakResult> apply_tweaks(const QStringList &tweak_ids, bool create_restore_point = true,
                                    bool create_value_backup = true);
    /// Back to the machine's original values (kept where another applied tweak
    /// still needs them, which the message names); from the backups for a
    /// tweak the journal never saw.
    TweakResult restore_tweak(const QString &tweak_id);
    /// One restore run for all of them; one result per id, in order.
    QList<TweakResult> restore_tweaks(const QStringList &tweak_ids);
    int get_applied_count() const;
    /// Whether this program has applied the tweak on this machine: it did so
    /// successfully since the engine was made, the change journal recorded a
    /// change of it, or a value backup of it exists.
    /// A tweak in its applied state otherwise was already set by Windows or by
    /// hand. Safe to ask while a batch runs; a backup folder that cannot be
    /// read answers true (nothing is claimed about the machine).
    bool was_applied_by_program(const QString &tweak_id) const;
    /// Whether the tweak's applied state is this program's doing now: it holds
    /// values (or what its script changes) or is recorded as applied. A tweak
    /// restored since, or whose target was the machine's own, is not. Without
    /// a journal: was_applied_by_program.
    bool holds_applied(const QString &tweak_id) const;

    /// Takes a run back (see RunUndo); force also puts back values changed since by something else.
    UndoReport undo_run(qint64 run_id, bool force = false);
    /// The values undo_run would leave alone without force.
    QStringList changed_since(qint64 run_id) const;
    /// The tweaks the journal says are applied that the machine does not show applied.
    QList<DriftItem> check_drift() const;
    /// Applies drifted tweaks again (a batch without a restore point).
    QList<TweakResult> reapply(const QStringList &tweak_ids);
    /// Stops holding the tweak as applied; the machine is left as it is.
    bool forget(const QString &tweak_id);

    /// The display name recorded as who started each run ("guest" when empty).
    void set_user(const QString &display_name);
    QString user() const;
    /// Reads the newest restore point ahead of the first change, when this
    /// process may make one; whether one is known.
    bool learn_restore_points();
    /// What the last run's restore point step answered ("" when none was asked for).
    QString last_restore_point_note() const;

    ChangeJournal &journal() { return *m_journal; }
    BackupManager &backup() { return m_backup; }
    RestorePointCreator &restore_point() { return *m_restore_point; }
    void set_restore_point(std::unique_ptr<RestorePointCreator> restore_point);
    void set_admin_check(AdminCheck is_admin);
    /// How much history is kept: after every run, older runs and backups
    /// beyond the limits limits() answers then go (what applied tweaks need
    /// stays). Without it, Retention's defaults.
    void set_retention(std::function<Retention()> limits) { m_retention = std::move(limits); }

    static constexpr const char *RestorePointDescription = "TOVIK'S OPTIMIZER - Before applying selected tweaks";

private:
    void _report(const QString &message, int current, int total);
    /// The progress callback alone: a batch's steps of each tweak are not logged one by one.
    void _progress(const QString &message, int current, int total);
    TweakResult _apply_one(const BaseTweak &tweak, qint64 run_id, bool create_value_backup, int idx, int total);
    /// Where the batch step that starts at from ends (past its last tweak): a
    /// row of registry and service tweaks that share no value.
    int _batch_end(const QList<TweakPtr> &work, int from) const;
    QList<TweakResult> _apply_batch(const QList<TweakPtr> &tweaks, qint64 run_id, bool create_value_backup, int first,
                                    int total);
    TweakResult _restore_one(const QString &tweak_id, qint64 run_id);
    QString _restore_point_step(RunKind kind, int total);
    void _prune();

    QList<TweakPtr> m_order;
    mutable QMutex m_applied_mutex; // guards the two below (applies run on the batch thread)
    QSet<QString> m_applied_here;
    mutable std::optional<QSet<QString>> m_backed_up; // sanitized ids with a backup file, listed once
    QHash<QString, qsizetype> m_index;
    BackupManager m_backup;
    std::unique_ptr<ChangeJournal> m_journal;
    std::unique_ptr<TweakSteps> m_steps;
    QString m_user;
    QString m_restore_point_note;
    std::function<Retention()> m_retention;
    std::recursive_mutex m_run_lock; // one run at a time: a second caller waits for the first
    std::unique_ptr<RestorePointCreator> m_restore_point;
    AdminCheck m_is_admin;
    ProgressCallback _progress_callback;
};
