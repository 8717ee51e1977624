#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <functional>
#include <utility>

namespace ui {

/// The pool that runs the cards' state checks: they mostly wait on child
/// processes, so it is wider than the core count.
QThreadPool *state_check_pool();

/// The pool for the pages' other work on the machine (tools, system queries,
/// restore points), which can take seconds. Never Qt's global pool: Qt's
/// raster engine splits large fills over that one's threads and waits for
/// them, so a paint would wait behind a tool still running.
QThreadPool *machine_work_pool();

/// Runs work on pool and hands its answer to done on the interface thread,
/// unless context has been destroyed by then. The hand-over goes through the
/// application object, so a context deleted while work runs is never touched.
template<typename Result>
void run_in_background(QThreadPool *pool, QObject *context, std::function<Result()> work,
                       std::function<void(Result)> done)
{
    QPointer<QObject> guard(context);
    pool->start([guard, work = std::move(work), done = std::move(done)]() mutable {
        Result result = work();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, done = std::move(done), result = std::move(result)]() mutable {
                if (guard)
                    done(std::move(result));
            },
            Qt::QueuedConnection);
    });
}

} // namespace ui
