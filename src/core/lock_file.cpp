#include "core/lock_file.h"

#include "platform/lock_host.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QSet>
#include <QThread>

namespace {

// The lock files this process holds: a file naming this process's id is its
// own only when it is one of these.
QMutex heldMutex;
QSet<QString> &held()
{
    static QSet<QString> files;
    return files;
}

QString key_of(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// A program name as QLockFile records it, without folder or ".exe".
QString bare_name(QString name)
{
    name = QFileInfo(name).fileName();
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return name.toLower();
}

bool is_this_program(const QString &app)
{
    const QString name = bare_name(app);
    if (name == QLatin1String("toviks-optimizer") || name == QLatin1String("toviks-cli"))
        return true;
    return QCoreApplication::instance() && name == bare_name(QCoreApplication::applicationFilePath());
}

// Whether a lock file's host line names another computer. It is held against
// the name the platform's lock files record (on Windows not QSysInfo's host
// name), without regard to case.
bool other_computer(const QString &host)
{
    return !host.isEmpty() && host.compare(platform::lock_host_name(), Qt::CaseInsensitive) != 0;
}

} // namespace

LockFile::LockFile(const QString &path)
    : path(path)
    , m_lock(std::make_unique<QLockFile>(path))
{
    // A holder never refreshes the file, so age alone must not make it stale.
    m_lock->setStaleLockTime(0);
}

LockFile::~LockFile()
{
    unlock();
}

bool LockFile::try_lock(int timeout_ms)
{
    if (m_lock->isLocked())
        return true;
    m_failure.clear();
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QDeadlineTimer deadline(qMax(0, timeout_ms));
    int takeovers = 0;
    for (;;) {
        // QLockFile itself takes over a file whose process ended, runs
        // another program under the id, or was written before a reboot.
        if (m_lock->tryLock(0)) {
            QMutexLocker lock(&heldMutex);
            held().insert(key_of(path));
            return true;
        }
        if (m_lock->error() != QLockFile::LockFailedError)
            break;
        // The rest of the files that name no live holder. Removing one needs
        // its native lock, which a live holder never gives up.
        if (takeovers < 3 && names_no_live_holder() && m_lock->removeStaleLockFile()) {
            ++takeovers;
            continue;
        }
        if (deadline.hasExpired())
            break;
        QThread::msleep(quint64(qMin<qint64>(100, qMax<qint64>(1, deadline.remainingTime()))));
    }
    m_failure = describe_failure();
    return false;
}

bool LockFile::is_locked() const
{
    return m_lock->isLocked();
}

void LockFile::unlock()
{
    if (!m_lock->isLocked())
        return;
    m_lock->unlock();
    QMutexLocker lock(&heldMutex);
    held().remove(key_of(path));
}

qint64 LockFile::holder_pid() const
{
    qint64 pid = 0;
    QString host, app;
    if (m_lock->isLocked() || !m_lock->getLockInfo(&pid, &host, &app))
        return 0;
    return pid;
}

bool LockFile::names_no_live_holder() const
{
    qint64 pid = 0;
    QString host, app;
    if (!m_lock->getLockInfo(&pid, &host, &app)) {
        // A holder writes its file right after making it: look once more
        // before calling an empty or unreadable one left behind.
        QThread::msleep(50);
        if (!m_lock->getLockInfo(&pid, &host, &app))
            return true;
    }
    // A holder on another computer (a shared folder) is not judged from here.
    if (other_computer(host))
        return false;
    if (pid == QCoreApplication::applicationPid()) {
        QMutexLocker lock(&heldMutex);
        return !held().contains(key_of(path));
    }
    return !is_this_program(app);
}

QString LockFile::describe_failure() const
{
    const QString shown = QDir::toNativeSeparators(path);
    switch (m_lock->error()) {
    case QLockFile::PermissionError:
        return QStringLiteral("the lock %1 cannot be made: the folder %2 cannot be written")
            .arg(shown, QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    case QLockFile::UnknownError:
        return QStringLiteral("the lock %1 cannot be made (the disk may be full or the file unreadable)").arg(shown);
    default:
        break;
    }
    qint64 pid = 0;
    QString host, app;
    if (QFileInfo(path).isDir())
        return QStringLiteral("the lock %1 cannot be made: a folder of that name is in the way").arg(shown);
    if (!m_lock->getLockInfo(&pid, &host, &app))
        return QStringLiteral("the lock %1 is held by a process that has not yet written its name").arg(shown);
    const QString who = app.isEmpty() ? QStringLiteral("process %1").arg(pid)
                                      : QStringLiteral("process %1 (%2)").arg(pid).arg(app);
    if (other_computer(host))
        return QStringLiteral("%1 on the computer %2 holds the lock %3").arg(who, host, shown);
    return QStringLiteral("%1 holds the lock %2").arg(who, shown);
}
