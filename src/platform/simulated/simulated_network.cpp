#include "platform/simulated/simulated_network.h"

#include "platform/simulated/simulated_system.h"

#include <QSqlQuery>
#include <QVariant>

namespace platform::sim {

namespace {

SimulatedAdapter adapter_from(const QSqlQuery &q)
{
    SimulatedAdapter a;
    a.name = q.value(0).toString();
    a.enabled = q.value(1).toBool();
    a.connected = q.value(2).toBool();
    a.type = q.value(3).toString();
    a.dns_from_dhcp = q.value(4).toBool();
    a.dns_servers = q.value(5).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    return a;
}

const QString Columns = QStringLiteral("name, enabled, connected, type, dns_from_dhcp, dns_servers");

} // namespace

QList<SimulatedAdapter> SimulatedNetwork::adapters()
{
    QList<SimulatedAdapter> list;
    QSqlQuery q(SimulatedSystem::database());
    if (q.exec(QStringLiteral("SELECT %1 FROM sys_network_adapters ORDER BY position").arg(Columns))) {
        while (q.next())
            list.append(adapter_from(q));
    }
    return list;
}

std::optional<SimulatedAdapter> SimulatedNetwork::find(const QString &name)
{
    QSqlQuery q(SimulatedSystem::database());
    q.prepare(QStringLiteral("SELECT %1 FROM sys_network_adapters WHERE name = ?").arg(Columns));
    q.addBindValue(name);
    if (q.exec() && q.next())
        return adapter_from(q);
    return std::nullopt;
}

bool SimulatedNetwork::add_adapter(const SimulatedAdapter &a)
{
    QSqlQuery q(SimulatedSystem::database());
    q.prepare(QStringLiteral("INSERT INTO sys_network_adapters (%1) VALUES (?, ?, ?, ?, ?, ?) "
                             "ON CONFLICT(name) DO UPDATE SET enabled = excluded.enabled,"
                             " connected = excluded.connected, type = excluded.type,"
                             " dns_from_dhcp = excluded.dns_from_dhcp, dns_servers = excluded.dns_servers")
                  .arg(Columns));
    for (const QVariant &v : {QVariant(a.name), QVariant(int(a.enabled)), QVariant(int(a.connected)), QVariant(a.type),
                              QVariant(int(a.dns_from_dhcp)), QVariant(a.dns_servers.join(QLatin1Char(',')))})
        q.addBindValue(v);
    return q.exec();
}

bool SimulatedNetwork::remove_adapter(const QString &name)
{
    QSqlQuery q(SimulatedSystem::database());
    q.prepare(QStringLiteral("DELETE FROM sys_network_adapters WHERE name = ?"));
    q.addBindValue(name);
    return q.exec() && q.numRowsAffected() > 0;
}

bool SimulatedNetwork::set_dns(const QString &name, bool from_dhcp, const QStringList &servers)
{
    QSqlQuery q(SimulatedSystem::database());
    q.prepare(QStringLiteral("UPDATE sys_network_adapters SET dns_from_dhcp = ?, dns_servers = ? WHERE name = ?"));
    q.addBindValue(int(from_dhcp));
    q.addBindValue(from_dhcp ? QString() : servers.join(QLatin1Char(',')));
    q.addBindValue(name);
    return q.exec() && q.numRowsAffected() > 0;
}

int SimulatedNetwork::dns_flush_count()
{
    return SimulatedSystem::state(QStringLiteral("dns_flushes"), QStringLiteral("0")).toInt();
}

bool SimulatedNetwork::record_dns_flush()
{
    QSqlQuery q(SimulatedSystem::database());
    return q.exec(QStringLiteral("INSERT INTO sys_state (key, value) VALUES ('dns_flushes', '1') "
                                 "ON CONFLICT(key) DO UPDATE SET value = CAST(value AS INTEGER) + 1"));
}

} // namespace platform::sim
