#include "platform/simulated/simulated_machine.h"

#include "platform/program_root.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QThreadStorage>
#include <QVariant>

#include <optional>

namespace platform::sim {

namespace {

// Removes this thread's connections when the thread ends.
struct ThreadConnections
{
    QHash<QString, QString> byPath; // database path -> connection name
    ~ThreadConnections()
    {
        for (const QString &name : std::as_const(byPath)) {
            {
                QSqlDatabase db = QSqlDatabase::database(name, false);
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        }
    }
};

QThreadStorage<ThreadConnections *> connections;

QMutex healthMutex;
QSet<QString> checkedPaths;
QHash<QString, QString> foundProblems; // database path -> what was found

// Why the file is not a usable database, or nothing when it is.
std::optional<QString> damage(const QString &path)
{
    const QString name = QStringLiteral("simcheck-%1").arg(reinterpret_cast<quintptr>(QThread::currentThreadId()));
    std::optional<QString> reason;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open()) {
            reason = db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("PRAGMA quick_check"))) {
                reason = q.lastError().text();
            } else {
                QStringList findings;
                while (q.next())
                    findings << q.value(0).toString();
                if (findings != QStringList{QStringLiteral("ok")})
                    reason = findings.join(QStringLiteral("; ")).left(300);
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return reason;
}

// Once per process and file: a damaged machine is never used silently.
void check_once(const QString &path)
{
    QMutexLocker lock(&healthMutex);
    if (checkedPaths.contains(path))
        return;
    checkedPaths.insert(path);
    if (!QFileInfo::exists(path))
        return; // a fresh machine
    const std::optional<QString> reason = damage(path);
    if (!reason)
        return;
    const QString aside = path + QStringLiteral(".damaged-")
                          + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    bool moved = QFile::rename(path, aside);
    for (const char *suffix : {"-wal", "-shm"}) {
        const QString side = path + QLatin1String(suffix);
        if (QFileInfo::exists(side))
            moved = QFile::rename(side, aside + QLatin1String(suffix)) && moved;
    }
    const QString problem =
        moved ? QStringLiteral("The simulated Windows machine at %1 was damaged (%2). It was moved to %3 and a fresh "
                               "machine with Windows defaults was made.")
                    .arg(QDir::toNativeSeparators(path), *reason, QDir::toNativeSeparators(aside))
              : QStringLiteral("The simulated Windows machine at %1 is damaged (%2) and could not be moved aside; "
                               "close the program and delete the file.")
                    .arg(QDir::toNativeSeparators(path), *reason);
    foundProblems.insert(path, problem);
    qWarning("%s", qPrintable(problem)); // lands in the log
}

bool prepareConnection(QSqlDatabase &db)
{
    if (!db.open())
        return false;
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA busy_timeout = 10000"));
    q.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    q.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    return q.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS machine_settings ("
        " key TEXT PRIMARY KEY COLLATE NOCASE, value TEXT)"));
}

QString readSetting(const QSqlDatabase &db, const QString &key, const QString &fallback)
{
    if (!db.isOpen())
        return fallback;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT value FROM machine_settings WHERE key = ?"));
    q.addBindValue(key);
    if (q.exec() && q.next())
        return q.value(0).toString();
    return fallback;
}

} // namespace

QString SimulatedMachine::directory()
{
    const QString fromEnv = qEnvironmentVariable(DirEnv);
    if (!fromEnv.isEmpty())
        return QDir(fromEnv).absolutePath();
    return QDir(program_root()).filePath(QStringLiteral("sim"));
}

QString SimulatedMachine::database_path()
{
    return QDir(directory()).filePath(QStringLiteral("machine.db"));
}

QSqlDatabase SimulatedMachine::database()
{
    const QString path = database_path();
    if (!connections.hasLocalData())
        connections.setLocalData(new ThreadConnections);
    ThreadConnections *mine = connections.localData();

    const auto found = mine->byPath.constFind(path);
    if (found != mine->byPath.constEnd())
        return QSqlDatabase::database(*found, false);

    QDir().mkpath(directory());
    check_once(path);
    const QString name = QStringLiteral("simmachine-%1-%2")
                             .arg(reinterpret_cast<quintptr>(QThread::currentThreadId()))
                             .arg(mine->byPath.size());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    mine->byPath.insert(path, name);
    prepareConnection(db);
    return db;
}

QString SimulatedMachine::setting(const QString &key, const QString &fallback)
{
    return readSetting(database(), key, fallback);
}

QString SimulatedMachine::setting_once(const QString &key, const QString &fallback)
{
    const QString path = database_path();
    if (!QFileInfo::exists(path))
        return fallback; // no machine yet, so no settings either
    check_once(path);
    const QString name = QStringLiteral("simsetting-%1").arg(reinterpret_cast<quintptr>(QThread::currentThreadId()));
    QString value = fallback;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000;QSQLITE_OPEN_READONLY"));
        if (db.open())
            value = readSetting(db, key, fallback);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

bool SimulatedMachine::set_setting(const QString &key, const QString &value)
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO machine_settings (key, value) VALUES (?, ?) "
                             "ON CONFLICT(key) DO UPDATE SET value = excluded.value"));
    q.addBindValue(key);
    q.addBindValue(value);
    return q.exec();
}

QStringList SimulatedMachine::problems()
{
    const QString path = database_path();
    QMutexLocker lock(&healthMutex);
    const auto found = foundProblems.constFind(path);
    return found == foundProblems.constEnd() ? QStringList() : QStringList{*found};
}

bool SimulatedMachine::process_elevated()
{
    if (qEnvironmentVariable(ElevatedEnv) == QLatin1String("1"))
        return true;
    return setting(QStringLiteral("elevated")) == QLatin1String("1");
}

} // namespace platform::sim
