// A small Windows program for the package test, run under Wine:
//   folder_access_tool sddl PATH           prints PATH's owner and access list in SDDL
//   folder_access_tool make PATH SDDL      creates the folder PATH with that security descriptor
//                                          (and sets its access list again: Wine applies
//                                          one only when it is set, not at creation)
//   folder_access_tool standard COMMAND…   runs COMMAND as a standard (not elevated) process
//                                          and answers its exit code
// "standard" starts the command with the linked token of this elevated
// process: the filtered token that Windows gives an administrator's programs
// when they are not run as Administrator.

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <cstdio>
#include <string>

namespace {

int print_sddl(const wchar_t *path)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const SECURITY_INFORMATION what = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    const DWORD rc = GetNamedSecurityInfoW(path, SE_FILE_OBJECT, what, nullptr, nullptr, nullptr, nullptr, &descriptor);
    if (rc != ERROR_SUCCESS) {
        std::printf("error %lu\n", rc);
        return 1;
    }
    LPWSTR text = nullptr;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, what, &text, nullptr)) {
        std::printf("error %lu\n", GetLastError());
        return 1;
    }
    std::printf("%ls\n", text);
    LocalFree(text);
    LocalFree(descriptor);
    return 0;
}

int make_folder(const wchar_t *path, const wchar_t *sddl)
{
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &attributes.lpSecurityDescriptor,
                                                              nullptr)) {
        std::printf("error %lu\n", GetLastError());
        return 1;
    }
    DWORD code = CreateDirectoryW(path, &attributes) ? ERROR_SUCCESS : GetLastError();
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    if (code == ERROR_SUCCESS && GetSecurityDescriptorDacl(attributes.lpSecurityDescriptor, &present, &dacl, &defaulted)
        && present)
        code = SetNamedSecurityInfoW(const_cast<wchar_t *>(path), SE_FILE_OBJECT,
                                     DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                     dacl, nullptr);
    LocalFree(attributes.lpSecurityDescriptor);
    if (code != ERROR_SUCCESS) {
        std::printf("error %lu\n", code);
        return 1;
    }
    return 0;
}

std::wstring quoted(const wchar_t *argument)
{
    std::wstring out = L"\"";
    for (const wchar_t *c = argument; *c; ++c) {
        if (*c == L'"')
            out += L'\\';
        out += *c;
    }
    return out + L"\"";
}

int run_standard(int argc, wchar_t **argv)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        std::printf("error %lu\n", GetLastError());
        return 100;
    }
    TOKEN_LINKED_TOKEN linked{};
    DWORD size = 0;
    const BOOL got = GetTokenInformation(token, TokenLinkedToken, &linked, sizeof linked, &size);
    CloseHandle(token);
    if (!got) {
        std::printf("error %lu\n", GetLastError());
        return 100;
    }
    HANDLE primary = nullptr;
    if (!DuplicateTokenEx(linked.LinkedToken, MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenPrimary,
                          &primary)) {
        std::printf("error %lu\n", GetLastError());
        return 100;
    }
    CloseHandle(linked.LinkedToken);
    std::wstring line;
    for (int i = 0; i < argc; ++i)
        line += (i ? L" " : L"") + quoted(argv[i]);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessAsUserW(primary, nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                              &process)) {
        std::printf("error %lu\n", GetLastError());
        return 100;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 100;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(primary);
    return static_cast<int>(code);
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"sddl" && argc == 3)
        return print_sddl(argv[2]);
    if (command == L"make" && argc == 4)
        return make_folder(argv[2], argv[3]);
    if (command == L"standard" && argc > 2)
        return run_standard(argc - 2, argv + 2);
    std::printf("usage: folder_access_tool sddl PATH | make PATH SDDL | standard COMMAND...\n");
    return 2;
}
