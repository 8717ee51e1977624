#include "platform/elevation_backend.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>

namespace platform {

namespace {

class WindowsElevation final : public ElevationBackend
{
public:
    // The token says whether this process runs elevated; IsUserAnAdmin only
    // answers when the token cannot be read.
    bool is_user_an_admin(QString *) override
    {
        HANDLE token = nullptr;
        if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
            TOKEN_ELEVATION elevation{};
            DWORD size = 0;
            const BOOL read = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size);
            CloseHandle(token);
            if (read)
                return elevation.TokenIsElevated != 0;
        }
        return IsUserAnAdmin() != FALSE;
    }

    qint64 shell_execute_runas(const QString &file, const QString &parameters) override
    {
        const std::wstring fileW = file.toStdWString();
        const std::wstring parametersW = parameters.toStdWString();
        const HINSTANCE result = ShellExecuteW(nullptr, L"runas", fileW.c_str(),
                                               parametersW.empty() ? nullptr : parametersW.c_str(),
                                               nullptr, SW_SHOWNORMAL);
        return static_cast<qint64>(reinterpret_cast<INT_PTR>(result));
    }
};

} // namespace

ElevationBackend &elevation()
{
    static WindowsElevation backend;
    return backend;
}

QString running_executable_path()
{
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, &buffer[0], static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return QString();
        if (length < buffer.size()) {
            buffer.resize(length);
            return QString::fromStdWString(buffer);
        }
        buffer.resize(buffer.size() * 2); // truncated: the path is longer than the buffer
    }
}

} // namespace platform
