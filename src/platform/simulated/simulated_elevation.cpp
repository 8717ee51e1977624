#include "platform/elevation_backend.h"

#include "platform/simulated/simulated_machine.h"
#include "platform/windows_arguments.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace platform {

namespace {

// ShellExecute's answers: launched (any number above 32), file not found, access denied.
constexpr qint64 Launched = 42;
constexpr qint64 FileNotFound = 2;
constexpr qint64 AccessDenied = 5;

class SimulatedElevation final : public ElevationBackend
{
public:
    bool is_user_an_admin(QString *error) override
    {
        if (sim::SimulatedMachine::process_elevated())
            return true;
        if (!sim::SimulatedMachine::database().isOpen() && error)
            *error = QStringLiteral("the simulated machine %1 cannot be opened")
                         .arg(sim::SimulatedMachine::database_path());
        return false;
    }

    // The machine settings "uac_response" ("accept", "decline") and
    // "elevation_launch" ("start", "record") say how the prompt goes.
    qint64 shell_execute_runas(const QString &file, const QString &parameters) override
    {
        using sim::SimulatedMachine;
        SimulatedMachine::set_setting(QStringLiteral("last_runas_file"), file);
        SimulatedMachine::set_setting(QStringLiteral("last_runas_parameters"), parameters);

        if (SimulatedMachine::setting(QStringLiteral("uac_response"), QStringLiteral("accept"))
            == QLatin1String("decline"))
            return AccessDenied;
        if (SimulatedMachine::setting(QStringLiteral("elevation_launch"), QStringLiteral("start"))
            == QLatin1String("record"))
            return Launched;

        QProcess process;
        process.setProgram(file);
        process.setArguments(split_windows_arguments(parameters));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(SimulatedMachine::ElevatedEnv), QStringLiteral("1"));
        process.setProcessEnvironment(environment);
        process.setStandardInputFile(QProcess::nullDevice());
        return process.startDetached() ? Launched : FileNotFound;
    }
};

} // namespace

ElevationBackend &elevation()
{
    static SimulatedElevation backend;
    return backend;
}

QString running_executable_path()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

} // namespace platform
