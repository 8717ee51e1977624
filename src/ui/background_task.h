#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <functional>
#include <memory>

/// Runs work on a pool thread and hands its answer to done on the interface
/// thread, unless receiver has been deleted by then. work must not touch
/// widgets; done runs in receiver's thread (the interface thread).
template<typename Result>
void run_in_background(QObject *receiver, std::function<Result()> work, std::function<void(Result)> done)
{
    QPointer<QObject> guard(receiver);
    QThreadPool::globalInstance()->start([guard, work = std::move(work), done = std::move(done)]() {
        auto result = std::make_shared<Result>(work());
        // Queued to the application object: it outlives every page, and the
        // guard is then checked on the thread that deletes widgets.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, done, result]() {
                if (guard)
                    done(std::move(*result));
            },
            Qt::QueuedConnection);
    });
}
