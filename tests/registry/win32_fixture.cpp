// Writes the cases' keys with advapi32 itself. Names no host constant after windows.h, whose
// macros they share.

#include "win32_fixture.h"

#include <cstdio>

// clang-format off
#include <windows.h>
#include <sddl.h>
// clang-format on

namespace registrytest {

namespace {

std::string failure(const char *call, LONG status)
{
    return std::string(call) + " failed with " + std::to_string(status);
}

// Replaces the key's access-control list by one entry allowing everyone `rights`, or none at
// all when rights is 0.
LONG restrictKey(HKEY key, DWORD rights)
{
    char sddl[64];
    if (rights == 0)
        std::snprintf(sddl, sizeof sddl, "D:P");
    else
        std::snprintf(sddl, sizeof sddl, "D:P(A;;0x%lx;;;WD)", static_cast<unsigned long>(rights));
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(
            sddl, SDDL_REVISION_1, &descriptor, nullptr))
        return static_cast<LONG>(GetLastError());
    const LONG status = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor);
    LocalFree(descriptor);
    return status;
}

} // namespace

Win32Fixture::Win32Fixture()
    : m_registry(host::createSystemRegistry())
{ }

Win32Fixture::~Win32Fixture()
{
    clear();
}

std::string Win32Fixture::addKey(
    const std::string &path, std::uint32_t grants, const std::vector<StoredValue> &values)
{
    const std::string name = keyName(path);
    HKEY key = nullptr;
    LONG status = RegCreateKeyExA(
        HKEY_CURRENT_USER, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS)
        return failure("RegCreateKeyExA", status);
    for (const StoredValue &value : values) {
        // For a text type RegSetValueExA takes a zero byte just past the size given as the
        // text's terminator and stores it too, so the copy ends in a byte that is not zero.
        std::string bytes = value.data + 'X';
        status = RegSetValueExA(key, value.name.c_str(), 0, value.type,
            reinterpret_cast<const BYTE *>(bytes.data()), static_cast<DWORD>(value.data.size()));
        if (status != ERROR_SUCCESS) {
            RegCloseKey(key);
            return failure("RegSetValueExA", status);
        }
    }
    if (grants != KEY_ALL_ACCESS) {
        m_restricted.push_back(name);
        status = restrictKey(key, grants);
        RegCloseKey(key);
        if (status != ERROR_SUCCESS)
            return failure("RegSetKeySecurity", status);
        // Only a registry that refuses what the list leaves out can run a case about rights.
        HKEY probe = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, name.c_str(), 0, KEY_ALL_ACCESS, &probe)
            == ERROR_SUCCESS) {
            RegCloseKey(probe);
            return "this registry does not enforce a key's access-control list";
        }
        return std::string();
    }
    RegCloseKey(key);
    return std::string();
}

void Win32Fixture::clear()
{
    // The owner may always rewrite the list of a key it locked itself out of; after that the
    // whole scratch key can go.
    for (const std::string &name : m_restricted) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, name.c_str(), 0, WRITE_DAC, &key) == ERROR_SUCCESS) {
            restrictKey(key, KEY_ALL_ACCESS);
            RegCloseKey(key);
        }
    }
    m_restricted.clear();
    const LONG status = RegDeleteTreeA(HKEY_CURRENT_USER, base().c_str());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        std::fprintf(stderr, "could not remove the scratch key: %ld\n", static_cast<long>(status));
    RegDeleteKeyA(HKEY_CURRENT_USER, base().c_str());
}

} // namespace registrytest
