#include "ui/pages/apply_worker.h"

#include "core/engine/tweak_engine.h"
#include "core/logger.h"

#include <exception>

ApplyWorker::ApplyWorker(TweakEngine *engine, const QStringList &ids, bool restore_point, bool backup, RunKind kind)
    : m_engine(engine), m_ids(ids), m_restore_point(restore_point), m_backup(backup), m_kind(kind)
{
}

void ApplyWorker::run()
{
    QList<TweakResult> results;
    try {
        m_engine->set_progress_callback([this](const QString &message, int current, int total) {
            emit progress(message, current, total);
        });
        results = m_engine->apply_run(m_ids, {m_kind, m_restore_point, m_backup});
    } catch (const std::exception &e) {
        get_logger(QStringLiteral("TweaksPage")).error("Apply batch failed: %s", QString::fromLocal8Bit(e.what()));
        emit failed(QString::fromLocal8Bit(e.what()));
        results.clear();
    } catch (...) {
        emit failed(QStringLiteral("unexpected failure"));
        results.clear();
    }
    m_engine->set_progress_callback(nullptr);
    emit finished(results);
}
