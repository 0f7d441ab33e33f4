// The registry on Windows: advapi32's ANSI calls, passed straight through. The only file of the
// program that includes windows.h, so it names none of host's constants after it (they are
// windows.h's macro names).

#include "host/registry/registry.h"

#include <windows.h>

namespace host {

namespace {

HKEY toHkey(RegKey key)
{
    return reinterpret_cast<HKEY>(key);
}

class Win32Registry : public Registry
{
public:
    long RegOpenKeyExA(RegKey hKey, const std::string &lpSubKey, std::uint32_t ulOptions,
        std::uint32_t samDesired, RegKey *phkResult) override
    {
        if (!phkResult)
            return ERROR_INVALID_PARAMETER;
        HKEY result = nullptr;
        const LONG status
            = ::RegOpenKeyExA(toHkey(hKey), lpSubKey.c_str(), ulOptions, samDesired, &result);
        *phkResult = status == ERROR_SUCCESS ? reinterpret_cast<RegKey>(result) : 0;
        return status;
    }

    long RegQueryValueExA(RegKey hKey, const std::string &lpValueName, std::uint32_t *lpType,
        std::uint8_t *lpData, std::uint32_t *lpcbData) override
    {
        // DWORD is unsigned long here, not the uint32_t of the contract, so go through locals.
        DWORD type = 0;
        DWORD size = lpcbData ? *lpcbData : 0;
        const LONG status = ::RegQueryValueExA(toHkey(hKey), lpValueName.c_str(), nullptr,
            lpType ? &type : nullptr, lpData, lpcbData ? &size : nullptr);
        if (lpType && (status == ERROR_SUCCESS || status == ERROR_MORE_DATA))
            *lpType = type;
        if (lpcbData && (status == ERROR_SUCCESS || status == ERROR_MORE_DATA))
            *lpcbData = size;
        return status;
    }

    long RegCloseKey(RegKey hKey) override { return ::RegCloseKey(toHkey(hKey)); }
};

} // namespace

std::unique_ptr<Registry> createSystemRegistry()
{
    return std::make_unique<Win32Registry>();
}

} // namespace host
