#include "ui/pages/batch_runner.h"

#include "core/change/change_service.h"
#include "core/config_manager.h"
#include "core/engine/tweak_engine.h"
#include "core/i18n.h"
#include "ui/background_task.h"
#include "ui/pages/progress_dialog.h"

#include <QThread>
#include <QTimer>
#include <QWidget>

#include <exception>
#include <utility>


BatchRunner::BatchRunner(TweakEngine *engine, ConfigManager *config, QWidget *dialog_parent)
    : m_engine(engine)
    , m_config(config)
    , m_dialog_parent(dialog_parent)
{
    m_restore_pool.setMaxThreadCount(1);
}

BatchRunner::~BatchRunner()
{
    if (m_thread) {
        m_thread->quit();
        m_thread->wait();
    }
    m_restore_pool.waitForDone();
}

ProgressDialog *BatchRunner::progress_dialog() const { return m_progress_dialog.data(); }

ChangeCheck BatchRunner::check(const QStringList &ids) const { return ChangeService(*m_engine).check(ids); }

void BatchRunner::start(const ChangeCheck &check, RunKind kind)
{
    if (check.ids.isEmpty() || is_busy())
        return;
    m_last_ids = check.ids;
    m_applying = true;
    emit busy_changed();

    auto *dialog = new ProgressDialog(m_dialog_parent);
    m_progress_dialog = dialog;
    dialog->show();
    dialog->raise();

    auto *thread = new QThread;
    auto *service = new ChangeService(*m_engine);
    service->moveToThread(thread);
    m_thread = thread;
    const TweakEngine::RunOptions options = ChangeService::options(*m_config, kind);
    connect(thread, &QThread::started, service, [service, check, options] { service->run(check, options); });
    connect(service, &ChangeService::progress, dialog,
            [dialog](const ChangeStep &step) { dialog->update_progress(step.message, step.current, step.total); });
    // The dialog goes shortly after the changes are made, should the read-back take long.
    connect(service, &ChangeService::changes_made, this,
            [this] { QTimer::singleShot(400, this, &BatchRunner::close_progress); });
    connect(service, &ChangeService::finished, this, &BatchRunner::on_finished);
    connect(service, &ChangeService::finished, thread, &QThread::quit);
    connect(thread, &QThread::finished, service, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void BatchRunner::run_after_restores(const QStringList &ids, RunKind kind)
{
    for (const QString &id : ids)
        if (!m_waiting_ids.contains(id))
            m_waiting_ids.append(id);
    m_waiting_kind = m_waiting_ids.size() > 1 && kind == RunKind::Switch ? RunKind::Batch : kind;
    emit notify(i18n::t(QStringLiteral("tw_waiting_restore")), QStringLiteral("info"));
}

void BatchRunner::close_progress()
{
    if (m_applying && m_progress_dialog && m_progress_dialog->isVisible()) {
        m_progress_dialog->hide();
        m_progress_dialog->close();
    }
}

void BatchRunner::on_finished(const ChangeResult &result)
{
    if (ProgressDialog *dialog = m_progress_dialog.data()) {
        m_progress_dialog = nullptr;
        dialog->hide();
        dialog->close();
        dialog->deleteLater();
    }
    m_applying = false;
    emit busy_changed();
    if (!result.error.isEmpty())
        emit notify(i18n::t(QStringLiteral("tw_apply_error"), {{QStringLiteral("error"), result.error}}), QStringLiteral("error"));
    emit batch_finished(result);
}

void BatchRunner::restore(const TweakPtr &tweak)
{
    const QString id = tweak->meta.id;
    const QString name = tweak->meta.name;
    ++m_restores_pending;
    emit busy_changed();
    TweakEngine *engine = m_engine;
    ui::run_in_background<RestoreOutcome>(
        &m_restore_pool, this,
        [engine, id, tweak] {
            RestoreOutcome outcome;
            try {
                const TweakResult result = engine->restore_tweak(id);
                outcome.success = result.success;
                outcome.message = result.message;
            } catch (const std::exception &e) {
                outcome.raised = true;
                outcome.error = QString::fromLocal8Bit(e.what());
            } catch (...) {
                outcome.raised = true; // no words of its own: the report says "unexpected failure"
            }
            return outcome;
        },
        [this, id, name](RestoreOutcome outcome) {
            --m_restores_pending;
            emit busy_changed();
            emit restore_ended(id, name, outcome);
            // The cards show what the tweaks report now, whatever the result.
            emit restore_finished(id);
            if (m_restores_pending == 0 && !m_waiting_ids.isEmpty()) {
                const QStringList waiting = std::exchange(m_waiting_ids, {});
                emit waiting_batch_due(waiting, m_waiting_kind);
            }
        });
}
