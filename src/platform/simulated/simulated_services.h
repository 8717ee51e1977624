#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace platform::sim {

/// One installed service of the simulated machine.
struct SimulatedService
{
    enum StartType { Boot = 0, System = 1, Auto = 2, Demand = 3, Disabled = 4 };

    QString name;
    QString display_name;
    int service_type = 0x20;  // 0x10 own process, 0x20 shared process, 0x1 kernel driver
    int start_type = Demand;
    bool delayed_auto = false;
    bool running = false;
    QString binary_path;
    QString dependencies;     // names separated by '/'
    QString start_name = QStringLiteral("LocalSystem");
};

/// The simulated machine's services. As on Windows, the start type lives in the
/// registry (HKLM SYSTEM\CurrentControlSet\Services\<name> "Start"), so registry
/// tweaks and the sc tool see the same value; the service list and running state
/// live in machine.db.
class SimulatedServices
{
public:
    /// Looked up without regard to letter case, as Windows does.
    static std::optional<SimulatedService> find(const QString &name);
    static QStringList names();
    static bool add(const SimulatedService &service);
    static bool set_start_type(const QString &name, int start_type, bool delayed_auto = false);
    static bool set_running(const QString &name, bool running);
};

} // namespace platform::sim
