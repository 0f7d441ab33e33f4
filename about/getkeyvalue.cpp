#include "about/getkeyvalue.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace {

constexpr std::uint32_t bufferSize = 1024;

// The kept bytes of a number, least significant first, as a decimal text. Unsigned, so a number
// with its top bit set is written as the positive number Windows tools show for it
// (0x80000000 is 2147483648): the value is a count or a flag set, never a signed quantity.
// Data that is not four bytes long is read the same way from the bytes there are; only the
// first eight count, as eight is what 64 bits hold: a 64-bit number stored with the 32-bit type
// still reads right, and nothing can overflow. No bytes at all read as 0.
std::string decimalFromLittleEndian(const std::uint8_t *bytes, std::size_t count)
{
    std::uint64_t number = 0;
    const std::size_t used = std::min<std::size_t>(count, 8);
    for (std::size_t i = used; i-- > 0;)
        number = (number << 8) | bytes[i];
    return std::to_string(number);
}

} // namespace

bool GetKeyValue(host::Registry &registry, host::RegKey KeyRoot, const std::string &KeyName,
    const std::string &SubKeyRef, std::string &KeyVal)
{
    host::RegKey hKey = 0;
    // Read rights only. Asking for write rights as well (0x2003F) makes the open fail for a user
    // who may read the key but not change it, which is what most users are below
    // HKEY_LOCAL_MACHINE.
    if (registry.RegOpenKeyExA(KeyRoot, KeyName, 0, host::KEY_READ, &hKey) != host::ERROR_SUCCESS) {
        KeyVal.clear();
        return false;
    }

    std::array<std::uint8_t, bufferSize> tmpVal {};
    std::uint32_t KeyValSize = bufferSize;
    std::uint32_t KeyValType = host::REG_NONE;
    if (registry.RegQueryValueExA(hKey, SubKeyRef, &KeyValType, tmpVal.data(), &KeyValSize)
        != host::ERROR_SUCCESS) {
        KeyVal.clear();
        registry.RegCloseKey(hKey);
        return false;
    }

    // Never beyond the buffer, whatever size the registry reports.
    const std::size_t n = std::min<std::size_t>(KeyValSize, tmpVal.size());
    // Only the byte at position n is tested and dropped: the terminator of a text, or the top
    // byte of a number when it is 0. Data of size 0 keeps nothing and is not an error, so an
    // empty text value reads as "" and the key is still closed below.
    const std::size_t kept = (n > 0 && tmpVal[n - 1] == 0) ? n - 1 : n;

    switch (KeyValType) {
    case host::REG_SZ:
        // The bytes as they are, in the system's ANSI code page; the caller turns them into the
        // user interface's text, so a multi-byte character is never split here.
        KeyVal.assign(reinterpret_cast<const char *>(tmpVal.data()), kept);
        break;
    case host::REG_DWORD:
        KeyVal = decimalFromLittleEndian(tmpVal.data(), kept);
        break;
    default:
        break;
    }

    registry.RegCloseKey(hKey);
    return true;
}
