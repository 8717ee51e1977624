// Runs the Win32 registry module against a real registry (under Wine here).
// Prints one line per check; the exit code is the number of failed checks.

#include "win32_registry.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

int failures = 0;

void check(bool ok, const char *what)
{
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok)
        ++failures;
}

const std::wstring Base = L"Software\\TovikWineCheck";

win32reg::Value number(std::uint32_t type, std::uint64_t n)
{
    win32reg::Value v;
    v.type = type;
    v.number = n;
    return v;
}

win32reg::Value text(std::uint32_t type, const std::wstring &t)
{
    win32reg::Value v;
    v.type = type;
    v.text = t;
    return v;
}

bool roundTrip(const std::wstring &name, const win32reg::Value &in, win32reg::Value &out)
{
    return win32reg::write_value(L"HKCU", Base, name, in) == 0 && win32reg::read_value(L"HKCU", Base, name, out) == 0
           && out.type == in.type;
}

} // namespace

int main()
{
    RegDeleteTreeW(HKEY_CURRENT_USER, Base.c_str());
    win32reg::Value out;

    const std::wstring deep = Base + L"\\Missing\\Deeper\\Key";
    check(!win32reg::key_exists(L"HKCU", Base + L"\\Missing"), "the key path is missing at first");
    check(win32reg::read_value(L"HKCU", deep, L"v", out) == ERROR_FILE_NOT_FOUND, "reading a missing key answers 2");
    check(win32reg::write_value(L"HKCU", deep, L"v", number(REG_DWORD, 1)) == 0, "writing creates the key path");
    check(win32reg::key_exists(L"HKCU", Base + L"\\Missing") && win32reg::key_exists(L"HKCU", Base + L"\\Missing\\Deeper")
              && win32reg::key_exists(L"HKCU", deep),
          "every key along the path exists");

    check(roundTrip(L"dword", number(REG_DWORD, 7), out) && out.number == 7, "REG_DWORD reads back");
    check(roundTrip(L"dwordmax", number(REG_DWORD, 4294967295ull), out) && out.number == 4294967295ull,
          "REG_DWORD 4294967295 reads back");
    check(win32reg::write_value(L"HKCU", Base, L"toolarge", number(REG_DWORD, 4294967296ull)) == ERROR_INVALID_PARAMETER,
          "REG_DWORD above 4294967295 is refused");
    check(roundTrip(L"qword", number(REG_QWORD, 0xFFFFFFFFFFFFFFFFull), out) && out.number == 0xFFFFFFFFFFFFFFFFull,
          "REG_QWORD reads back");
    const std::wstring unicode = L"Gr\u00fc\u00dfe \U0001F3AE";
    check(roundTrip(L"sz", text(REG_SZ, unicode), out) && out.text == unicode, "REG_SZ with non-ASCII reads back");
    check(roundTrip(L"emptysz", text(REG_SZ, L""), out) && out.text.empty(), "an empty REG_SZ reads back");
    {
        const wchar_t stored[] = L"20\0left over";
        HKEY key = nullptr;
        const bool written = RegOpenKeyExW(HKEY_CURRENT_USER, Base.c_str(), 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS
                             && RegSetValueExW(key, L"aftertext", 0, REG_SZ, reinterpret_cast<const BYTE *>(stored),
                                               sizeof stored) == ERROR_SUCCESS;
        if (key)
            RegCloseKey(key);
        check(written && win32reg::read_value(L"HKCU", Base, L"aftertext", out) == 0 && out.text == L"20",
              "a REG_SZ ends at its first null");
    }
    check(roundTrip(L"expand", text(REG_EXPAND_SZ, L"%SystemRoot%\\x"), out) && out.text == L"%SystemRoot%\\x",
          "REG_EXPAND_SZ reads back unexpanded");
    win32reg::Value multi;
    multi.type = REG_MULTI_SZ;
    multi.texts = {L"first", L"second \u00e9"};
    check(roundTrip(L"multi", multi, out) && out.texts == multi.texts, "REG_MULTI_SZ reads back");
    win32reg::Value binary;
    binary.type = REG_BINARY;
    binary.bytes = {0x00, 0x9e, 0xff, 0x00};
    check(roundTrip(L"binary", binary, out) && out.bytes == binary.bytes, "REG_BINARY reads back");

    check(roundTrip(L"", text(REG_SZ, L"default"), out) && out.text == L"default",
          "the empty name is the key's default value");
    check(win32reg::read_value(L"HKCU", Base, L"", out) == 0 && out.text == L"default", "the default value reads back");

    check(win32reg::write_value(L"hkcu", Base, L"lower", number(REG_DWORD, 3)) == 0
              && win32reg::read_value(L"HKCU", Base, L"LOWER", out) == 0 && out.number == 3,
          "hive text and value names compare without case");
    check(win32reg::write_value(L"HKXX", Base, L"unknown", number(REG_DWORD, 4)) == 0
              && win32reg::read_value(L"HKCU", Base, L"unknown", out) == 0,
          "an unknown hive text selects HKCU");

    check(win32reg::delete_value(L"HKCU", Base, L"dword") == 0, "deleting an existing value");
    check(win32reg::read_value(L"HKCU", Base, L"dword", out) == ERROR_FILE_NOT_FOUND, "the deleted value is gone");
    check(win32reg::key_exists(L"HKCU", Base), "the key stays after deleting its value");
    check(win32reg::delete_value(L"HKCU", Base, L"dword") == ERROR_FILE_NOT_FOUND, "deleting a missing value answers 2");
    check(win32reg::delete_value(L"HKCU", Base + L"\\NoSuchKey", L"v") == ERROR_FILE_NOT_FOUND,
          "deleting below a missing key answers 2");
    check(!win32reg::error_text(ERROR_FILE_NOT_FOUND).empty(), "error codes have a text");

    RegDeleteTreeW(HKEY_CURRENT_USER, Base.c_str());
    std::printf("%d failed\n", failures);
    return failures;
}
