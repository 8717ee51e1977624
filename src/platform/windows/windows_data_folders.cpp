#include "platform/data_folders.h"

#include "platform/data_folder_trust.h"
#include "platform/elevation_backend.h"
#include "platform/process_account.h"

#include <QDateTime>
#include <QDir>

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <optional>

namespace platform {

namespace {

QString known_folder(REFKNOWNFOLDERID id)
{
    PWSTR path = nullptr;
    QString result;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)) && path)
        result = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    CoTaskMemFree(path);
    return result;
}

QString last_error_text(DWORD code)
{
    wchar_t *buffer = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                       | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    QString text = n ? QString::fromWCharArray(buffer, int(n)).trimmed() : QStringLiteral("error %1").arg(code);
    LocalFree(buffer);
    return text;
}

} // namespace

QString user_app_data_base()
{
    return known_folder(FOLDERID_LocalAppData);
}

QString machine_app_data_base()
{
    return known_folder(FOLDERID_ProgramData);
}

QString folder_identity(const QString &path)
{
    // Windows paths ignore case, and one folder may be written with its short
    // (8.3) names or the other separator.
    std::wstring full = QDir::toNativeSeparators(QDir::cleanPath(QDir(path).absolutePath())).toStdWString();
    const DWORD needed = GetLongPathNameW(full.c_str(), nullptr, 0);
    if (needed > 0) {
        std::wstring longPath(needed, L'\0');
        const DWORD n = GetLongPathNameW(full.c_str(), longPath.data(), needed);
        if (n > 0 && n < needed) {
            longPath.resize(n);
            full = longPath;
        }
    }
    QString text = QString::fromStdWString(full);
    while (text.size() > 3 && text.endsWith(u'\\'))
        text.chop(1);
    return text.toCaseFolded();
}

bool process_elevated()
{
    // The token does not change while the process runs.
    static const bool elevated = elevation().is_user_an_admin(nullptr);
    return elevated;
}

namespace {

static_assert((FILE_GENERIC_READ | FILE_GENERIC_EXECUTE) == 0x1200a9,
              "the Users entry of the machine folder's SDDL is read and execute");

QString sid_text(PSID sid)
{
    LPWSTR text = nullptr;
    if (!sid || !ConvertSidToStringSidW(sid, &text))
        return {};
    const QString result = QString::fromWCharArray(text);
    LocalFree(text);
    return result;
}

// Wine keeps no security descriptor of a file: it shows the Unix account
// that owns the file as its owner, with full control, and its mode bits as
// entries for that account and Everyone. There the account this process runs
// as stands where Administrators would.
bool under_wine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

QStringList trusted_sids()
{
    QStringList trusted{sids::LocalSystem, sids::Administrators};
    if (under_wine()) {
        const QString account = process_account();
        if (!account.isEmpty())
            trusted << account;
    }
    return trusted;
}

std::optional<FolderSecurity> read_security(const std::wstring &path, QString *error)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        *error = last_error_text(GetLastError());
        return std::nullopt;
    }
    FolderSecurity security;
    security.is_folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    security.is_link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD rc = GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT,
                                           OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                                           &dacl, nullptr, &descriptor);
    if (rc != ERROR_SUCCESS) {
        *error = last_error_text(rc);
        return std::nullopt;
    }
    security.owner = sid_text(owner);
    security.has_access_list = dacl != nullptr;
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        void *ace = nullptr;
        if (!GetAce(dacl, i, &ace))
            continue;
        FolderAccessEntry entry;
        switch (static_cast<ACE_HEADER *>(ace)->AceType) {
        case ACCESS_ALLOWED_ACE_TYPE:
        case ACCESS_DENIED_ACE_TYPE: {
            auto *basic = static_cast<ACCESS_ALLOWED_ACE *>(ace);
            entry.mask = basic->Mask;
            entry.sid = sid_text(&basic->SidStart);
            entry.allows = basic->Header.AceType == ACCESS_ALLOWED_ACE_TYPE;
            break;
        }
        case ACCESS_DENIED_OBJECT_ACE_TYPE:
        case ACCESS_DENIED_CALLBACK_ACE_TYPE:
        case ACCESS_DENIED_CALLBACK_OBJECT_ACE_TYPE:
            entry.allows = false; // a deny entry only takes rights away
            break;
        default:
            entry.readable = false;
            break;
        }
        security.entries.append(entry);
    }
    LocalFree(descriptor);
    return security;
}

// Made with its access list in one step, so that nobody can open it between
// its creation and the list being set. The owner is Administrators; a token
// that may not name that owner makes it with its own default owner.
bool create_guarded(const std::wstring &path, DWORD *code, QString *error)
{
    const QString full = machine_folder_sddl();
    const QString withoutOwner = full.mid(full.indexOf(QStringLiteral("G:")));
    for (const QString &sddl : {full, withoutOwner}) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.toStdWString().c_str(), SDDL_REVISION_1,
                                                                  &descriptor, nullptr)) {
            *code = GetLastError();
            *error = last_error_text(*code);
            return false;
        }
        SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
        const BOOL made = CreateDirectoryW(path.c_str(), &attributes);
        *code = made ? ERROR_SUCCESS : GetLastError();
        LocalFree(descriptor);
        if (made)
            return true;
        if (*code != ERROR_INVALID_OWNER)
            break;
    }
    *error = last_error_text(*code);
    return false;
}

std::wstring aside_name(const QString &dir)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = QStringLiteral("%1.untrusted-%2").arg(dir, stamp);
    for (int n = 2; GetFileAttributesW(QDir::toNativeSeparators(name).toStdWString().c_str()) != INVALID_FILE_ATTRIBUTES;
         ++n)
        name = QStringLiteral("%1.untrusted-%2-%3").arg(dir, stamp).arg(n);
    return QDir::toNativeSeparators(name).toStdWString();
}

} // namespace

bool secure_machine_folder(const QString &dir, QString *moved_to, QString *why, QString *error)
{
    const QString clean = QDir::cleanPath(QDir(dir).absolutePath());
    const std::wstring path = QDir::toNativeSeparators(clean).toStdWString();
    const QStringList trusted = trusted_sids();
    // A folder put back by someone else between the move and the creation
    // is met on the next round; three rounds are plenty for anything but a
    // process fighting this one.
    for (int round = 0; round < 3; ++round) {
        bool made = false;
        if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
            const DWORD missing = GetLastError();
            if (missing != ERROR_FILE_NOT_FOUND && missing != ERROR_PATH_NOT_FOUND) {
                *error = last_error_text(missing);
                return false;
            }
            DWORD code = ERROR_SUCCESS;
            if (!create_guarded(path, &code, error)) {
                if (code == ERROR_ALREADY_EXISTS)
                    continue;
                return false;
            }
            made = true;
        }
        const std::optional<FolderSecurity> security = read_security(path, error);
        if (!security)
            return false;
        const QString distrust = folder_distrust(*security, trusted);
        if (distrust.isEmpty())
            return true;
        if (made) {
            *error = QStringLiteral("the folder was made with an access list for Administrators only, but reads "
                                    "back otherwise: %1")
                         .arg(distrust);
            return false;
        }
        const std::wstring aside = aside_name(clean);
        if (!MoveFileExW(path.c_str(), aside.c_str(), 0)) {
            *error = QStringLiteral("it cannot be trusted (%1) and cannot be moved aside: %2")
                         .arg(distrust, last_error_text(GetLastError()));
            return false;
        }
        // Each folder moved is named (a second only when someone made one again at once).
        *moved_to += (moved_to->isEmpty() ? QString() : QStringLiteral(", ")) + QString::fromStdWString(aside);
        *why = distrust;
    }
    *error = QStringLiteral("another process keeps making the folder again");
    return false;
}

} // namespace platform
