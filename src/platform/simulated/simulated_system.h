#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace platform::sim {

/// The simulated machine's state beyond its registry, services and network:
/// power schemes, memory compression, scheduled tasks, restore points, graphics
/// adapters, and a log of every tool run. It lives in machine.db beside the
/// registry; the tables are created and seeded as a plausible Windows 11 machine
/// on first use, by whichever process gets there first.
class SimulatedSystem
{
public:
    /// This thread's connection to machine.db with every simulated table ready.
    static QSqlDatabase database();

    static QString active_power_scheme();
    static bool has_power_scheme(const QString &guid);
    /// False when no scheme has that identifier.
    static bool set_active_power_scheme(const QString &guid);
    static bool add_power_scheme(const QString &guid, const QString &name);
    static bool remove_power_scheme(const QString &guid);
    /// Every scheme as (identifier, name), ordered by identifier.
    static QList<QPair<QString, QString>> power_schemes();

    static bool memory_compression();
    static bool set_memory_compression(bool enabled);

    /// "Ready", "Disabled" or "Running"; empty when the task does not exist.
    static QString task_state(const QString &path, const QString &name);
    static bool set_task_state(const QString &path, const QString &name, const QString &state);

    struct RestorePoint
    {
        int sequence = 0;
        QString description;
        QString type;
        QString created; // ISO date and time
    };
    static QList<RestorePoint> restore_points();
    static bool add_restore_point(const QString &description, const QString &type);

    struct VideoController
    {
        QString name;
        QString driver_version;
    };
    static QList<VideoController> video_controllers();
    static bool set_video_controllers(const QList<VideoController> &controllers);

    /// Every tool run, oldest first: the tool's name followed by its arguments.
    static QList<QStringList> tool_calls();
    static bool record_tool_call(const QString &tool, const QStringList &arguments);

    /// Free-form machine state ("memory_compression", "dns_flushes", ...).
    static QString state(const QString &key, const QString &fallback = {});
    static bool set_state(const QString &key, const QString &value);
};

} // namespace platform::sim
