#pragma once

// The cases of GetKeyValue, as plain data, run against every registry implementation the build
// has: the in-memory one natively, advapi32 under Wine in the Windows build.

#include "host/registry/registry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace registrytest {

using namespace std::string_literals;

// What the registry holds before the call.
enum class Holds {
    Value, // the key, with the value asked for
    OtherValue, // the key, with the data under another value name only
    NoKey, // not even the key
};

struct RegistryCase
{
    const char *tag;
    Holds holds;
    std::uint32_t grants; // the rights the user has on the key
    std::uint32_t type;
    std::string data; // the value's bytes exactly as stored
    std::string entryText; // KeyVal before the call
    bool result;
    std::string keyVal; // KeyVal after the call
};

// Where the cases live below the registry's scratch key, and what they read: the names the
// About window reads.
inline const std::string caseParent = "Shared Tools";
inline const std::string caseKey = caseParent + "\\MSINFO";
inline const std::string caseValue = "PATH";
inline const std::string otherValue = "MSINFO";

inline const std::vector<RegistryCase> &registryCases()
{
    using host::KEY_ALL_ACCESS;
    using host::KEY_READ;
    using host::REG_BINARY;
    using host::REG_DWORD;
    using host::REG_EXPAND_SZ;
    using host::REG_SZ;
    const std::string a1023(1023, 'a');
    const std::string a1024(1024, 'a');
    static const std::vector<RegistryCase> cases = {
        // tag, holds, grants, type, data, KeyVal before, result, KeyVal after
        {"text of 1023 characters comes back whole", Holds::Value, KEY_ALL_ACCESS, REG_SZ,
            a1023 + '\0', "before", true, a1023},
        {"text of 1024 characters does not fit", Holds::Value, KEY_ALL_ACCESS, REG_SZ, a1024 + '\0',
            "before", false, ""},
        {"1024 bytes without terminator fill the buffer", Holds::Value, KEY_ALL_ACCESS, REG_SZ,
            a1024, "before", true, a1024},
        {"empty text", Holds::Value, KEY_ALL_ACCESS, REG_SZ, "\0"s, "before", true, ""},
        {"text without terminator keeps every character", Holds::Value, KEY_ALL_ACCESS, REG_SZ,
            "C:\\msinfo32.exe", "", true, "C:\\msinfo32.exe"},
        {"text with two terminators keeps one", Holds::Value, KEY_ALL_ACCESS, REG_SZ, "abc\0\0"s,
            "", true, "abc\0"s},
        {"text of size 0", Holds::Value, KEY_ALL_ACCESS, REG_SZ, "", "before", true, ""},
        {"number 258 loses its zero top byte", Holds::Value, KEY_ALL_ACCESS, REG_DWORD,
            "\x02\x01\0\0"s, "", true, "258"},
        {"number 0", Holds::Value, KEY_ALL_ACCESS, REG_DWORD, "\0\0\0\0"s, "before", true, "0"},
        {"number with its top bit set is positive", Holds::Value, KEY_ALL_ACCESS, REG_DWORD,
            "\0\0\0\x80"s, "", true, "2147483648"},
        {"number of 2 bytes", Holds::Value, KEY_ALL_ACCESS, REG_DWORD, "\x34\x12"s, "", true,
            "4660"},
        {"number of 8 bytes", Holds::Value, KEY_ALL_ACCESS, REG_DWORD,
            "\x01\x02\x03\x04\x05\x06\x07\x08"s, "", true, "578437695752307201"},
        {"number of 10 bytes reads the first eight", Holds::Value, KEY_ALL_ACCESS, REG_DWORD,
            "\xff\xff\xff\xff\xff\xff\xff\xff\x01\x02"s, "", true, "18446744073709551615"},
        {"number of size 0", Holds::Value, KEY_ALL_ACCESS, REG_DWORD, "", "before", true, "0"},
        {"expandable text leaves KeyVal as it was", Holds::Value, KEY_ALL_ACCESS, REG_EXPAND_SZ,
            "%SystemRoot%\\msinfo32.exe\0"s, "before", true, "before"},
        {"expandable text leaves an empty KeyVal empty", Holds::Value, KEY_ALL_ACCESS,
            REG_EXPAND_SZ, "%SystemRoot%\\msinfo32.exe\0"s, "", true, ""},
        {"binary data leaves KeyVal as it was", Holds::Value, KEY_ALL_ACCESS, REG_BINARY,
            "\x01\x02\0"s, "before", true, "before"},
        {"missing key", Holds::NoKey, KEY_ALL_ACCESS, REG_SZ, "", "before", false, ""},
        {"missing value", Holds::OtherValue, KEY_ALL_ACCESS, REG_SZ, "C:\\msinfo32.exe\0"s,
            "before", false, ""},
        {"key the user may read but not change", Holds::Value, KEY_READ, REG_SZ,
            "C:\\msinfo32.exe\0"s, "", true, "C:\\msinfo32.exe"},
        {"key the user may not read", Holds::Value, 0, REG_SZ, "C:\\msinfo32.exe\0"s, "before",
            false, ""},
    };
    return cases;
}

} // namespace registrytest
