#include "ui/background_task.h"

#include <QThread>

#include <algorithm>

namespace ui {

namespace {

// Owned by the application, so that it waits for its work as the program ends.
QThreadPool *make_pool(int at_least)
{
    auto *pool = new QThreadPool(QCoreApplication::instance());
    pool->setMaxThreadCount(std::max(at_least, QThread::idealThreadCount()));
    return pool;
}

} // namespace

QThreadPool *state_check_pool()
{
    static QThreadPool *pool = make_pool(8);
    return pool;
}

QThreadPool *machine_work_pool()
{
    static QThreadPool *pool = make_pool(4);
    return pool;
}

} // namespace ui
