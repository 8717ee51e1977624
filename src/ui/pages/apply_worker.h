#pragma once

#include "core/engine/tweak_result.h"
#include "core/journal/journal_types.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QStringList>

class TweakEngine;

/// Runs one apply batch through the engine on its own thread; progress,
/// results and failures leave as signals (queued to the interface thread).
class ApplyWorker : public QObject
{
    Q_OBJECT

public:
    ApplyWorker(TweakEngine *engine, const QStringList &ids, bool restore_point, bool backup,
                RunKind kind = RunKind::Batch);

    const QStringList &ids() const { return m_ids; }

public slots:
    void run();

signals:
    void progress(const QString &message, int current, int total);
    void finished(const QList<TweakResult> &results);
    void failed(const QString &message);

private:
    TweakEngine *m_engine;
    QStringList m_ids;
    bool m_restore_point;
    bool m_backup;
    RunKind m_kind;
};

Q_DECLARE_METATYPE(TweakResult)
