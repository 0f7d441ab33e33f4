#pragma once

// The registry as the program reads it: the three advapi32 calls it uses, with Windows' own
// result codes, value types, access rights and predefined keys, so that the same reader runs on
// advapi32 and on the stand-ins used elsewhere. Texts are ANSI bytes; sizes are byte counts.
//
// The names are Windows' names on purpose. windows.h defines them as macros, so a file that
// includes windows.h must not name these constants after it. Of the program only
// registry_win32.cpp includes it; of the tests, only the Windows build's own set-up code.

#include <cstdint>
#include <memory>
#include <string>

namespace host {

// A registry key handle. Pointer-sized as HKEY is: on 64-bit Windows the predefined keys are
// 32-bit values sign-extended into a pointer, so a 32-bit integer would lose them.
using RegKey = std::uintptr_t;

constexpr RegKey predefinedKey(std::uint32_t value)
{
    return static_cast<RegKey>(static_cast<std::intptr_t>(static_cast<std::int32_t>(value)));
}

inline constexpr RegKey HKEY_CLASSES_ROOT = predefinedKey(0x80000000u);
inline constexpr RegKey HKEY_CURRENT_USER = predefinedKey(0x80000001u);
inline constexpr RegKey HKEY_LOCAL_MACHINE = predefinedKey(0x80000002u);
inline constexpr RegKey HKEY_USERS = predefinedKey(0x80000003u);
inline constexpr RegKey HKEY_CURRENT_CONFIG = predefinedKey(0x80000005u);

// Results of the calls (Windows system error codes).
inline constexpr long ERROR_SUCCESS = 0;
inline constexpr long ERROR_FILE_NOT_FOUND = 2;
inline constexpr long ERROR_ACCESS_DENIED = 5;
inline constexpr long ERROR_INVALID_HANDLE = 6;
inline constexpr long ERROR_INVALID_PARAMETER = 87;
inline constexpr long ERROR_BAD_PATHNAME = 161;
inline constexpr long ERROR_MORE_DATA = 234;
inline constexpr long ERROR_KEY_DELETED = 1018;

// Value types.
inline constexpr std::uint32_t REG_NONE = 0;
inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_EXPAND_SZ = 2;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;
inline constexpr std::uint32_t REG_DWORD_BIG_ENDIAN = 5;
inline constexpr std::uint32_t REG_LINK = 6;
inline constexpr std::uint32_t REG_MULTI_SZ = 7;
inline constexpr std::uint32_t REG_QWORD = 11;

// Access rights asked for when a key is opened.
inline constexpr std::uint32_t KEY_QUERY_VALUE = 0x0001;
inline constexpr std::uint32_t KEY_SET_VALUE = 0x0002;
inline constexpr std::uint32_t KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr std::uint32_t KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr std::uint32_t KEY_NOTIFY = 0x0010;
inline constexpr std::uint32_t KEY_CREATE_LINK = 0x0020;
inline constexpr std::uint32_t KEY_WOW64_64KEY = 0x0100;
inline constexpr std::uint32_t KEY_WOW64_32KEY = 0x0200;
inline constexpr std::uint32_t READ_CONTROL = 0x00020000;
inline constexpr std::uint32_t KEY_READ
    = READ_CONTROL | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY; // 0x20019
inline constexpr std::uint32_t KEY_WRITE = READ_CONTROL | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
inline constexpr std::uint32_t KEY_EXECUTE = KEY_READ;
inline constexpr std::uint32_t KEY_ALL_ACCESS = 0x000F003F;
inline constexpr std::uint32_t MAXIMUM_ALLOWED = 0x02000000;
inline constexpr std::uint32_t GENERIC_ALL = 0x10000000;
inline constexpr std::uint32_t GENERIC_EXECUTE = 0x20000000;
inline constexpr std::uint32_t GENERIC_WRITE = 0x40000000;
inline constexpr std::uint32_t GENERIC_READ = 0x80000000;

// The calls mirror advapi32's: same arguments in the same order (the reserved argument of the
// query left out), same results, and the same pointer rules (a null lpType is allowed; a null
// lpData asks only for the size).
class Registry
{
public:
    virtual ~Registry() = default;

    virtual long RegOpenKeyExA(RegKey hKey, const std::string &lpSubKey, std::uint32_t ulOptions,
        std::uint32_t samDesired, RegKey *phkResult)
        = 0;
    virtual long RegQueryValueExA(RegKey hKey, const std::string &lpValueName,
        std::uint32_t *lpType, std::uint8_t *lpData, std::uint32_t *lpcbData)
        = 0;
    virtual long RegCloseKey(RegKey hKey) = 0;
};

// The registry of the system the program runs on: advapi32 on Windows; elsewhere a read-only
// registry that names the desktop's system-information tool where Windows names MSINFO32.
std::unique_ptr<Registry> createSystemRegistry();

} // namespace host
