#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace platform::sim {

/// The simulated Windows machine used on every system but Windows.
///
/// Its state (registry, services, adapters, restore points, machine settings)
/// lives in one SQLite file, machine.db, in directory(). Several processes
/// (the program, the simulated command-line tools) and several threads may
/// use it at once: each thread gets its own connection.
class SimulatedMachine
{
public:
    /// $TOVIK_SIM_DIR when set, else sim/ below the program root.
    static QString directory();
    static QString database_path();

    /// This thread's open connection to machine.db (created with the folder when missing).
    /// Invalid when the file cannot be opened. The first open in a process
    /// checks the file (PRAGMA quick_check); a damaged one is moved aside to
    /// machine.db.damaged-<time> and a fresh machine is made.
    static QSqlDatabase database();

    /// What this process's check found for the current machine.db, as a
    /// sentence naming the paths.
    static QStringList problems();

    /// Machine settings: free-form key/value pairs ("elevated", "uac_response",
    /// "tool_delay_ms", ...). Missing keys answer the fallback.
    static QString setting(const QString &key, const QString &fallback = {});
    /// The same, read through a connection opened for this read alone, so that
    /// a thread which otherwise never touches the machine (a pool thread
    /// starting a tool) keeps no connection of its own.
    static QString setting_once(const QString &key, const QString &fallback = {});
    static bool set_setting(const QString &key, const QString &value);

    /// Whether this process runs elevated on the simulated machine: the machine
    /// says every process is ("elevated" = "1"), or this process was started
    /// elevated ($TOVIK_SIM_ELEVATED = "1").
    static bool process_elevated();

    /// Environment variable names shared with child processes.
    static constexpr const char *DirEnv = "TOVIK_SIM_DIR";
    static constexpr const char *ElevatedEnv = "TOVIK_SIM_ELEVATED";
};

} // namespace platform::sim
