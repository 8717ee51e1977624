#include "platform/simulated/simulated_machine.h"

#include "platform/program_root.h"

#include <QDir>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QThreadStorage>
#include <QVariant>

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
    QSqlDatabase db = database();
    if (!db.isOpen())
        return fallback;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT value FROM machine_settings WHERE key = ?"));
    q.addBindValue(key);
    if (q.exec() && q.next())
        return q.value(0).toString();
    return fallback;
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

bool SimulatedMachine::process_elevated()
{
    if (qEnvironmentVariable(ElevatedEnv) == QLatin1String("1"))
        return true;
    return setting(QStringLiteral("elevated")) == QLatin1String("1");
}

} // namespace platform::sim
