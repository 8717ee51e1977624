#pragma once

#include <QString>

#include <memory>

class QLockFile;

/// The one lock per program root that every writer (the window, the
/// command-line tool) holds while it may change the machine or the files
/// below the root. A lock left by a process that died is taken over.
class InstanceLock
{
public:
    /// The lock for this program root (config/instance.lock below it).
    InstanceLock();
    explicit InstanceLock(const QString &lock_path);
    ~InstanceLock();

    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    /// Takes the lock, waiting at most timeout_ms; false when another live
    /// process holds it (or the folder cannot be written).
    bool try_lock(int timeout_ms = 0);
    bool is_locked() const;
    void unlock();
    /// The process id of the holder when another process has the lock, else 0.
    qint64 holder_pid() const;
    /// Lets the holder bring its window in front of this process's (a second
    /// start hands over to the first).
    void let_holder_come_forward() const;

    const QString lock_path;

private:
    std::unique_ptr<QLockFile> m_lock;
};
