#pragma once

#include <QString>

namespace platform {

/// Administrator rights as the platform offers them.
class ElevationBackend
{
public:
    virtual ~ElevationBackend() = default;

    /// Whether this process runs with Administrator rights (IsUserAnAdmin).
    /// When the question cannot be answered, sets *error and answers false.
    virtual bool is_user_an_admin(QString *error) = 0;

    /// Starts file elevated with the given command-line parameters through the
    /// UAC prompt (ShellExecuteW with "runas", normal window). Answers the
    /// ShellExecute number: above 32 the start was launched; 32 or less it
    /// failed or the user declined (5).
    virtual qint64 shell_execute_runas(const QString &file, const QString &parameters) = 0;
};

/// This platform's elevation (the real one on Windows, the simulated machine's elsewhere).
ElevationBackend &elevation();

/// The absolute path of the running executable; empty when it cannot be told.
QString running_executable_path();

} // namespace platform
