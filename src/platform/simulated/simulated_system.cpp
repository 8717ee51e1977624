#include "platform/simulated/simulated_system.h"

#include "platform/simulated/simulated_machine.h"
#include "platform/simulated/simulated_seed.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QSqlQuery>
#include <QThreadStorage>
#include <QVariant>

namespace platform::sim {

namespace {

QThreadStorage<QSet<QString>> preparedPaths; // per thread, like the connections

bool run(QSqlQuery &q, const QString &sql, const QVariantList &values = {})
{
    if (!q.prepare(sql))
        return false;
    for (const QVariant &v : values)
        q.addBindValue(v);
    return q.exec();
}

bool change(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(SimulatedSystem::database());
    return run(q, sql, values) && q.numRowsAffected() > 0;
}

} // namespace

QSqlDatabase SimulatedSystem::database()
{
    QSqlDatabase db = SimulatedMachine::database();
    const QString path = SimulatedMachine::database_path();
    if (db.isOpen() && !preparedPaths.localData().contains(path)) {
        if (seed::create_tables(db) && seed::seed_machine(db))
            preparedPaths.localData().insert(path);
    }
    return db;
}

QString SimulatedSystem::state(const QString &key, const QString &fallback)
{
    QSqlQuery q(database());
    if (run(q, QStringLiteral("SELECT value FROM sys_state WHERE key = ?"), {key}) && q.next())
        return q.value(0).toString();
    return fallback;
}

bool SimulatedSystem::set_state(const QString &key, const QString &value)
{
    QSqlQuery q(database());
    return run(q, QStringLiteral("INSERT INTO sys_state (key, value) VALUES (?, ?) "
                                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value"),
               {key, value});
}

QString SimulatedSystem::active_power_scheme()
{
    return state(QStringLiteral("active_power_scheme"));
}

bool SimulatedSystem::has_power_scheme(const QString &guid)
{
    QSqlQuery q(database());
    return run(q, QStringLiteral("SELECT 1 FROM sys_power_schemes WHERE guid = ?"), {guid}) && q.next();
}

bool SimulatedSystem::set_active_power_scheme(const QString &guid)
{
    return has_power_scheme(guid) && set_state(QStringLiteral("active_power_scheme"), guid.toLower());
}

bool SimulatedSystem::add_power_scheme(const QString &guid, const QString &name)
{
    QSqlQuery q(database());
    return run(q, QStringLiteral("INSERT OR REPLACE INTO sys_power_schemes VALUES (?, ?)"), {guid.toLower(), name});
}

bool SimulatedSystem::remove_power_scheme(const QString &guid)
{
    return change(QStringLiteral("DELETE FROM sys_power_schemes WHERE guid = ?"), {guid});
}

QList<QPair<QString, QString>> SimulatedSystem::power_schemes()
{
    QList<QPair<QString, QString>> schemes;
    QSqlQuery q(database());
    if (run(q, QStringLiteral("SELECT guid, name FROM sys_power_schemes ORDER BY guid"))) {
        while (q.next())
            schemes.append({q.value(0).toString(), q.value(1).toString()});
    }
    return schemes;
}

bool SimulatedSystem::memory_compression()
{
    return state(QStringLiteral("memory_compression"), QStringLiteral("1")) == QLatin1String("1");
}

bool SimulatedSystem::set_memory_compression(bool enabled)
{
    return set_state(QStringLiteral("memory_compression"), enabled ? QStringLiteral("1") : QStringLiteral("0"));
}

QString SimulatedSystem::task_state(const QString &path, const QString &name)
{
    QSqlQuery q(database());
    if (run(q, QStringLiteral("SELECT state FROM sys_scheduled_tasks WHERE path = ? AND name = ?"), {path, name})
        && q.next())
        return q.value(0).toString();
    return {};
}

bool SimulatedSystem::set_task_state(const QString &path, const QString &name, const QString &state)
{
    QSqlQuery q(database());
    return run(q, QStringLiteral("INSERT INTO sys_scheduled_tasks (path, name, state) VALUES (?, ?, ?) "
                                 "ON CONFLICT(path, name) DO UPDATE SET state = excluded.state"),
               {path, name, state});
}

QList<SimulatedSystem::RestorePoint> SimulatedSystem::restore_points()
{
    QList<RestorePoint> points;
    QSqlQuery q(database());
    if (run(q, QStringLiteral("SELECT sequence, description, type, created FROM sys_restore_points ORDER BY sequence"))) {
        while (q.next())
            points.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    }
    return points;
}

bool SimulatedSystem::add_restore_point(const QString &description, const QString &type)
{
    QSqlQuery q(database());
    return run(q, QStringLiteral("INSERT INTO sys_restore_points (description, type, created) VALUES (?, ?, ?)"),
               {description, type, QDateTime::currentDateTime().toString(Qt::ISODate)});
}

QList<SimulatedSystem::VideoController> SimulatedSystem::video_controllers()
{
    QList<VideoController> controllers;
    QSqlQuery q(database());
    if (run(q, QStringLiteral("SELECT name, driver_version FROM sys_video_controllers ORDER BY position"))) {
        while (q.next())
            controllers.append({q.value(0).toString(), q.value(1).toString()});
    }
    return controllers;
}

bool SimulatedSystem::set_video_controllers(const QList<VideoController> &controllers)
{
    QSqlDatabase db = database();
    QSqlQuery q(db);
    bool ok = db.transaction() && run(q, QStringLiteral("DELETE FROM sys_video_controllers"));
    for (int i = 0; ok && i < controllers.size(); ++i) {
        ok = run(q, QStringLiteral("INSERT INTO sys_video_controllers VALUES (?, ?, ?)"),
                 {i + 1, controllers[i].name, controllers[i].driver_version});
    }
    return ok ? db.commit() : (db.rollback(), false);
}

QList<QStringList> SimulatedSystem::tool_calls()
{
    QList<QStringList> calls;
    QSqlQuery q(database());
    if (run(q, QStringLiteral("SELECT tool, arguments FROM sys_tool_calls ORDER BY id"))) {
        while (q.next()) {
            QStringList call{q.value(0).toString()};
            const QJsonArray arguments = QJsonDocument::fromJson(q.value(1).toString().toUtf8()).array();
            for (const auto &argument : arguments)
                call.append(argument.toString());
            calls.append(call);
        }
    }
    return calls;
}

bool SimulatedSystem::record_tool_call(const QString &tool, const QStringList &arguments)
{
    QSqlQuery q(database());
    const QByteArray json = QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact);
    return run(q, QStringLiteral("INSERT INTO sys_tool_calls (tool, arguments) VALUES (?, ?)"),
               {tool, QString::fromUtf8(json)});
}

} // namespace platform::sim
