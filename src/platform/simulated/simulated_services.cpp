#include "platform/simulated/simulated_services.h"

#include "platform/registry_backend.h"
#include "platform/simulated/simulated_system.h"

#include <QSqlQuery>
#include <QVariant>

namespace platform::sim {

namespace {

const QString Hive = QStringLiteral("HKLM");

QString service_key(const QString &name)
{
    return QStringLiteral("SYSTEM\\CurrentControlSet\\Services\\") + name;
}

} // namespace

std::optional<SimulatedService> SimulatedServices::find(const QString &name)
{
    QSqlQuery q(SimulatedSystem::database());
    q.prepare(QStringLiteral("SELECT name, display_name, service_type, start_type, delayed_auto, running,"
                             " binary_path, dependencies, start_name FROM sys_services WHERE name = ?"));
    q.addBindValue(name);
    if (!q.exec() || !q.next())
        return std::nullopt;

    SimulatedService s;
    s.name = q.value(0).toString();
    s.display_name = q.value(1).toString();
    s.service_type = q.value(2).toInt();
    s.start_type = q.value(3).toInt();
    s.delayed_auto = q.value(4).toBool();
    s.running = q.value(5).toBool();
    s.binary_path = q.value(6).toString();
    s.dependencies = q.value(7).toString();
    s.start_name = q.value(8).toString();

    // The registry value wins once anything (sc or a registry tweak) has written it.
    const auto start = registry().read(Hive, service_key(s.name), QStringLiteral("Start"));
    if (start && start->type == RegDword) {
        const qulonglong value = start->data.toULongLong();
        if (value <= SimulatedService::Disabled)
            s.start_type = int(value);
    }
    return s;
}

QStringList SimulatedServices::names()
{
    QStringList names;
    QSqlQuery q(SimulatedSystem::database());
    if (q.exec(QStringLiteral("SELECT name FROM sys_services ORDER BY name COLLATE NOCASE"))) {
        while (q.next())
            names.append(q.value(0).toString());
    }
    return names;
}

bool SimulatedServices::add(const SimulatedService &s)
{
    QSqlQuery q(SimulatedSystem::database());
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO sys_services VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const QVariant &v : {QVariant(s.name), QVariant(s.display_name), QVariant(s.service_type),
                              QVariant(s.start_type), QVariant(int(s.delayed_auto)), QVariant(int(s.running)),
                              QVariant(s.binary_path), QVariant(s.dependencies), QVariant(s.start_name)})
        q.addBindValue(v);
    return q.exec() && set_start_type(s.name, s.start_type, s.delayed_auto);
}

bool SimulatedServices::set_start_type(const QString &name, int start_type, bool delayed_auto)
{
    const auto service = find(name);
    if (!service)
        return false;
    QSqlQuery q(SimulatedSystem::database());
    q.prepare(QStringLiteral("UPDATE sys_services SET delayed_auto = ? WHERE name = ?"));
    q.addBindValue(int(delayed_auto && start_type == SimulatedService::Auto));
    q.addBindValue(service->name);
    if (!q.exec())
        return false;
    return registry().write(Hive, service_key(service->name), QStringLiteral("Start"),
                            RegistryData{RegDword, QVariant(qulonglong(start_type))});
}

bool SimulatedServices::set_running(const QString &name, bool running)
{
    QSqlQuery q(SimulatedSystem::database());
    q.prepare(QStringLiteral("UPDATE sys_services SET running = ? WHERE name = ?"));
    q.addBindValue(int(running));
    q.addBindValue(name);
    return q.exec() && q.numRowsAffected() > 0;
}

} // namespace platform::sim
