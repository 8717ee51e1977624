#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform::sim {

/// One network adapter of the simulated machine.
struct SimulatedAdapter
{
    QString name;
    bool enabled = true;        // admin state
    bool connected = false;     // link state
    QString type = QStringLiteral("Dedicated");
    bool dns_from_dhcp = true;
    QStringList dns_servers;    // the static servers, in order, when not from DHCP
};

/// The simulated machine's network adapters and their DNS servers, in machine.db.
class SimulatedNetwork
{
public:
    /// In the order the machine lists them.
    static QList<SimulatedAdapter> adapters();
    /// Looked up without regard to letter case.
    static std::optional<SimulatedAdapter> find(const QString &name);
    static bool add_adapter(const SimulatedAdapter &adapter);
    static bool remove_adapter(const QString &name);
    static bool set_dns(const QString &name, bool from_dhcp, const QStringList &servers);

    /// How often the DNS resolver cache was flushed.
    static int dns_flush_count();
    static bool record_dns_flush();
};

} // namespace platform::sim
