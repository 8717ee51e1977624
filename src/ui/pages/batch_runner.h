#pragma once

#include "core/change/change_result.h"
#include "core/engine/base_tweak.h"
#include "core/journal/journal_types.h"
#include "ui/pages/batch_report.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QThreadPool>

class ChangeService;
class ConfigManager;
class ProgressDialog;
class QThread;
class QWidget;
class TweakEngine;

/// Runs the tweaks page's changes: one apply batch at a time through the
/// change service on a worker thread, with a progress dialog, and restores in
/// the background one after another. An apply asked for while restores run
/// waits for them. What happens leaves as signals; the page decides what the
/// cards show.
class BatchRunner : public QObject
{
    Q_OBJECT

public:
    /// The progress dialog is shown over dialog_parent (which does not own the runner).
    BatchRunner(TweakEngine *engine, ConfigManager *config, QWidget *dialog_parent);
    /// Work still out holds the engine's tweaks: it ends before the runner does.
    ~BatchRunner() override;

    /// A batch is under way.
    bool is_applying() const { return m_applying; }
    int restores_pending() const { return m_restores_pending; }
    /// A batch or a restore is under way.
    bool is_busy() const { return m_applying || m_restores_pending > 0; }
    /// The tweaks of the last batch started, in its order.
    const QStringList &last_applied_ids() const { return m_last_ids; }
    /// The running batch's progress dialog (null when none).
    ProgressDialog *progress_dialog() const;

    /// The plan of these tweaks and whether it may run.
    ChangeCheck check(const QStringList &ids) const;
    /// Runs a checked and confirmed batch now; nothing when busy.
    void start(const ChangeCheck &check, RunKind kind);
    /// Keeps the batch to run once the restores have finished (merged with
    /// one kept already).
    void run_after_restores(const QStringList &ids, RunKind kind);
    /// Restores the tweak in the background, after the restores asked before.
    void restore(const TweakPtr &tweak);

public slots:
    /// Closes the progress dialog while the read-back still runs (the batch stays busy).
    void close_progress();
    void on_finished(const ChangeResult &result);

signals:
    void notify(const QString &message, const QString &level);
    /// is_busy() or is_applying() changed.
    void busy_changed();
    /// A batch ended, its tweaks read back.
    void batch_finished(const ChangeResult &result);
    /// A restore ended: what it answered (the page says it).
    void restore_ended(const QString &id, const QString &name, const RestoreOutcome &outcome);
    /// A restore ended, whatever its result, after restore_ended.
    void restore_finished(const QString &id);
    /// The restores have ended and a batch waited for them.
    void waiting_batch_due(const QStringList &ids, RunKind kind);

private:
    TweakEngine *m_engine;
    ConfigManager *m_config;
    QWidget *m_dialog_parent;
    bool m_applying = false;
    int m_restores_pending = 0;
    QStringList m_last_ids;
    QStringList m_waiting_ids; // an apply asked for while restores ran
    RunKind m_waiting_kind = RunKind::Batch;
    QPointer<ProgressDialog> m_progress_dialog;
    QPointer<QThread> m_thread;
    QThreadPool m_restore_pool; // one thread: restores run in the order asked
};
