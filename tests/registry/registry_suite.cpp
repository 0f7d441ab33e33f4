/*
 * Runs the shared GetKeyValue cases against a registry fixture, and checks separately that the
 * registry itself answers as the reader needs. For a case, runCase() prepares the key, calls the
 * reader through a HandleCounter and returns a CaseOutcome, which faults() then compares with the
 * expected values. The contract checks call the registry functions directly and collect mismatches
 * in Findings. In both halves an empty text means nothing was wrong, and a setup that cannot be
 * made is reported as a skip, not as a failure.
 */
#include "tests/registry/registry_suite.h"

#include "about/getkeyvalue.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace registrytest {

// Returns an empty string on success and otherwise the reason, which callers pass on as the cause
// of a skip. The key has to exist first, so values are stored only after it was accepted.
std::string MemoryFixture::addKey(
    const std::string &path, std::uint32_t grants, const std::vector<StoredValue> &values)
{
    if (!m_registry.addKey(root(), keyName(path), grants))
        return "the in-memory registry refused the key " + keyName(path);
    for (const StoredValue &value : values)
        m_registry.setValue(root(), keyName(path), value.name, value.type, value.data);
    return std::string();
}

void MemoryFixture::clear()
{
    m_registry.removeKey(root(), base());
}

long HandleCounter::RegOpenKeyExA(host::RegKey hKey, const std::string &lpSubKey,
    std::uint32_t ulOptions, std::uint32_t samDesired, host::RegKey *phkResult)
{
    const long result = m_registry.RegOpenKeyExA(hKey, lpSubKey, ulOptions, samDesired, phkResult);
    // Only a successful open yields a handle that must be closed; after a failure *phkResult is
    // not looked at.
    if (result == host::ERROR_SUCCESS && phkResult)
        m_open.insert(*phkResult);
    return result;
}

long HandleCounter::RegQueryValueExA(host::RegKey hKey, const std::string &lpValueName,
    std::uint32_t *lpType, std::uint8_t *lpData, std::uint32_t *lpcbData)
{
    return m_registry.RegQueryValueExA(hKey, lpValueName, lpType, lpData, lpcbData);
}

long HandleCounter::RegCloseKey(host::RegKey hKey)
{
    const long result = m_registry.RegCloseKey(hKey);
    auto it = m_open.find(hKey);
    // A handle leaves the set only when the close succeeded, so a failed close still counts as
    // left open. Closing a handle that was not opened through this counter, such as a predefined
    // key, changes nothing here.
    if (result == host::ERROR_SUCCESS && it != m_open.end())
        m_open.erase(it);
    return result;
}

// Runs one case from an empty fixture and leaves it empty again. If the key cannot be set up,
// GetKeyValue is not called and outcome.skipped carries the reason.
CaseOutcome runCase(RegistryFixture &fixture, const RegistryCase &c)
{
    CaseOutcome outcome;
    // Without this, a key left by an earlier run would make the NoKey case find what should be
    // missing.
    fixture.clear();
    switch (c.holds) {
    case Holds::Value:
        outcome.skipped = fixture.addKey(caseKey, c.grants, {{caseValue, c.type, c.data}});
        break;
    case Holds::OtherValue:
        // Same type and data under a different name, so the key opens and only the query can miss.
        outcome.skipped = fixture.addKey(caseKey, c.grants, {{otherValue, c.type, c.data}});
        break;
    case Holds::NoKey:
        // Only the last part of the path is missing.
        outcome.skipped = fixture.addKey(caseParent, host::KEY_ALL_ACCESS, {});
        break;
    }
    if (outcome.skipped.empty()) {
        // A new counter for each case, placed between reader and registry, so the count covers
        // this one call alone.
        HandleCounter counter(fixture.registry());
        // KeyVal goes in as well as out: for types the reader does not convert, the cases expect
        // the text given here to survive.
        outcome.keyVal = c.entryText;
        outcome.result = GetKeyValue(
            counter, fixture.root(), fixture.keyName(caseKey), caseValue, outcome.keyVal);
        outcome.handlesLeftOpen = counter.openHandles();
    }
    fixture.clear();
    return outcome;
}

// Quotes bytes for a message, escaping whatever is not plain ASCII as well as backslash and quote,
// so the output is unambiguous: "abc" followed by a zero byte shows as "abc\x00". After 40 bytes
// it stops and adds the full size, so 1023 letters show as 40 and then (1023 bytes).
std::string printable(const std::string &bytes)
{
    constexpr std::size_t shown = 40;
    std::string text = "\"";
    for (std::size_t i = 0; i < bytes.size() && i < shown; ++i) {
        // Made unsigned first: where char is signed, byte 0x80 would be widened to a negative int
        // and print as ffffff80 instead of 80.
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7f && c != '\\' && c != '"') {
            text += char(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            text += escaped;
        }
    }
    text += '"';
    if (bytes.size() > shown)
        text += " (" + std::to_string(bytes.size()) + " bytes)";
    return text;
}

// Gives one line for each difference, so a case that fails in several ways reports them together.
// Handles left open are a fault even when the result and KeyVal are right.
std::string faults(const RegistryCase &c, const CaseOutcome &outcome)
{
    std::string found;
    if (outcome.result != c.result)
        found += std::string("result ") + (outcome.result ? "True" : "False") + ", expected "
            + (c.result ? "True" : "False") + "\n";
    if (outcome.keyVal != c.keyVal)
        found += "KeyVal " + printable(outcome.keyVal) + ", expected " + printable(c.keyVal) + "\n";
    if (outcome.handlesLeftOpen != 0)
        found += std::to_string(outcome.handlesLeftOpen) + " key handle(s) left open\n";
    return found;
}

namespace {

using host::ERROR_ACCESS_DENIED;
using host::ERROR_BAD_PATHNAME;
using host::ERROR_FILE_NOT_FOUND;
using host::ERROR_INVALID_HANDLE;
using host::ERROR_MORE_DATA;
using host::ERROR_SUCCESS;
using host::KEY_ALL_ACCESS;
using host::KEY_READ;
using host::RegKey;

// Collects what differs from the expected answers of one check.
class Findings
{
public:
    void code(const char *call, long got, long expected)
    {
        if (got != expected)
            m_text += std::string(call) + " answered " + std::to_string(got) + ", expected "
                + std::to_string(expected) + "\n";
    }
    // Takes 64 bits so that 32-bit types and sizes can be compared with a std::size_t without
    // narrowing.
    void number(const char *what, std::uint64_t got, std::uint64_t expected)
    {
        if (got != expected)
            m_text += std::string(what) + " is " + std::to_string(got) + ", expected "
                + std::to_string(expected) + "\n";
    }
    void bytes(const char *what, const std::string &got, const std::string &expected)
    {
        if (got != expected)
            m_text += std::string(what) + " is " + printable(got) + ", expected "
                + printable(expected) + "\n";
    }
    std::string text() const { return m_text; }

private:
    std::string m_text;
};

// The prefix is what tells a check that could not run from one that found differences, as both
// come back as text.
std::string skip(const std::string &why)
{
    return "skip: " + why;
}

const std::string someText = "abcdef\0"s; // 7 bytes

} // namespace

// The list is built once, on the first call. Each check takes the fixture and returns its
// findings. The checks do not clear the fixture themselves, and they use key names that differ
// from one another, so keys left by one do not get in the way of the next.
const std::vector<ContractCheck> &contractChecks()
{
    static const std::vector<ContractCheck> checks = {
        {"a missing key is not found",
            [](RegistryFixture &f) {
                // The parent exists, so the open below fails for its last part only.
                if (auto why = f.addKey("Here", KEY_ALL_ACCESS, {}); !why.empty())
                    return skip(why);
                Findings found;
                RegKey key = 0;
                found.code("open of a missing key",
                    f.registry().RegOpenKeyExA(f.root(), f.keyName("Here\\Not"), 0, KEY_READ, &key),
                    ERROR_FILE_NOT_FOUND);
                return found.text();
            }},
        {"key and value names ignore case, empty parts of a path are left out",
            [](RegistryFixture &f) {
                if (auto why
                    = f.addKey("Mixed\\Case", KEY_ALL_ACCESS, {{"Name", host::REG_SZ, someText}});
                    !why.empty())
                    return skip(why);
                Findings found;
                // The second spelling has a doubled backslash in the middle and another at the
                // end; both leave an empty part that must be skipped.
                for (const std::string &name :
                    {f.keyName("MIXED\\case"), f.keyName("mixed\\\\CASE\\")}) {
                    RegKey key = 0;
                    found.code(("open of " + name).c_str(),
                        f.registry().RegOpenKeyExA(f.root(), name, 0, KEY_READ, &key),
                        ERROR_SUCCESS);
                    std::uint8_t buffer[16] = {};
                    std::uint32_t size = sizeof buffer;
                    found.code("query of nAME",
                        f.registry().RegQueryValueExA(key, "nAME", nullptr, buffer, &size),
                        ERROR_SUCCESS);
                    f.registry().RegCloseKey(key);
                }
                RegKey key = 0;
                // The exception to the rule on empty parts: one at the very start makes the path
                // invalid instead of being ignored.
                found.code("open of a path with a leading backslash",
                    f.registry().RegOpenKeyExA(
                        f.root(), "\\" + f.keyName("Mixed\\Case"), 0, KEY_READ, &key),
                    ERROR_BAD_PATHNAME);
                return found.text();
            }},
        {"a query answers the type, the bytes and their size",
            [](RegistryFixture &f) {
                // Each type with data its type would not make: the bytes must come back as stored.
                const std::vector<RegistryFixture::StoredValue> values = {
                    {"text", host::REG_SZ, someText},
                    {"unterminated", host::REG_SZ, "abc"},
                    {"empty", host::REG_SZ, ""},
                    {"number", host::REG_DWORD, "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a"s},
                    {"binary", host::REG_BINARY, "\0\x01\0"s},
                };
                if (auto why = f.addKey("Types", KEY_ALL_ACCESS, values); !why.empty())
                    return skip(why);
                Findings found;
                RegKey key = 0;
                found.code("open",
                    f.registry().RegOpenKeyExA(f.root(), f.keyName("Types"), 0, KEY_READ, &key),
                    ERROR_SUCCESS);
                for (const auto &value : values) {
                    std::uint8_t buffer[32];
                    // Filled with a byte that is in none of the values, so data that was never
                    // written shows up; a zeroed buffer could hide missing zeros in "binary".
                    std::memset(buffer, 0x5a, sizeof buffer);
                    // Starts as a type none of the values has, so a query that fails to set it is
                    // noticed.
                    std::uint32_t type = 0xffff;
                    std::uint32_t size = sizeof buffer;
                    found.code(("query of " + value.name).c_str(),
                        f.registry().RegQueryValueExA(key, value.name, &type, buffer, &size),
                        ERROR_SUCCESS);
                    found.number(("type of " + value.name).c_str(), type, value.type);
                    found.number(("size of " + value.name).c_str(), size, value.data.size());
                    // The length is capped at the buffer, so a wrong size answer is reported above
                    // without reading past the 32 bytes here.
                    found.bytes(("data of " + value.name).c_str(),
                        std::string(reinterpret_cast<const char *>(buffer),
                            std::min<std::size_t>(size, sizeof buffer)),
                        value.data);
                }
                f.registry().RegCloseKey(key);
                return found.text();
            }},
        {"a buffer too small answers more data and the size needed",
            [](RegistryFixture &f) {
                if (auto why
                    = f.addKey("Sizes", KEY_ALL_ACCESS, {{"text", host::REG_SZ, someText}});
                    !why.empty())
                    return skip(why);
                Findings found;
                RegKey key = 0;
                found.code("open",
                    f.registry().RegOpenKeyExA(f.root(), f.keyName("Sizes"), 0, KEY_READ, &key),
                    ERROR_SUCCESS);
                std::uint8_t buffer[16] = {};
                std::uint32_t type = 0;
                // One byte less than the 7 stored, so only the terminator does not fit; the call
                // must still report 7 and the type.
                std::uint32_t size = 6;
                found.code("query into 6 bytes",
                    f.registry().RegQueryValueExA(key, "text", &type, buffer, &size),
                    ERROR_MORE_DATA);
                found.number("size needed", size, someText.size());
                found.number("type", type, host::REG_SZ);
                // With no data pointer the query only asks for the size, so 0 here must give
                // success and 7, not ERROR_MORE_DATA.
                size = 0;
                found.code("query of the size alone",
                    f.registry().RegQueryValueExA(key, "text", nullptr, nullptr, &size),
                    ERROR_SUCCESS);
                found.number("size alone", size, someText.size());
                // The last query overwrote size with 7, so the buffer's real size is set again
                // before it is passed along with the buffer.
                size = sizeof buffer;
                found.code("query of a missing value",
                    f.registry().RegQueryValueExA(key, "missing", &type, buffer, &size),
                    ERROR_FILE_NOT_FOUND);
                f.registry().RegCloseKey(key);
                return found.text();
            }},
        {"rights are checked at open against the key and at query against the handle",
            [](RegistryFixture &f) {
                // Two keys keep the two rules apart: "ReadOnly" limits what an open may ask for,
                // while "Open" grants everything, so a refusal there can only come from the
                // handle.
                if (auto why = f.addKey("ReadOnly", KEY_READ, {{"text", host::REG_SZ, someText}});
                    !why.empty())
                    return skip(why);
                if (auto why = f.addKey("Open", KEY_ALL_ACCESS, {{"text", host::REG_SZ, someText}});
                    !why.empty())
                    return skip(why);
                Findings found;
                RegKey key = 0;
                found.code("open of a read-only key asking 0x2003F",
                    f.registry().RegOpenKeyExA(f.root(), f.keyName("ReadOnly"), 0, 0x2003F, &key),
                    ERROR_ACCESS_DENIED);
                found.code("open of a read-only key asking KEY_READ",
                    f.registry().RegOpenKeyExA(f.root(), f.keyName("ReadOnly"), 0, KEY_READ, &key),
                    ERROR_SUCCESS);
                f.registry().RegCloseKey(key);
                // This open succeeds, but the handle carries just the right asked for. The query
                // after it must be denied although the key itself would allow reading.
                found.code("open asking KEY_SET_VALUE only",
                    f.registry().RegOpenKeyExA(
                        f.root(), f.keyName("Open"), 0, host::KEY_SET_VALUE, &key),
                    ERROR_SUCCESS);
                std::uint8_t buffer[16] = {};
                std::uint32_t size = sizeof buffer;
                found.code("query on a handle without KEY_QUERY_VALUE",
                    f.registry().RegQueryValueExA(key, "text", nullptr, buffer, &size),
                    ERROR_ACCESS_DENIED);
                f.registry().RegCloseKey(key);
                return found.text();
            }},
        {"a closed handle is invalid, a predefined key closes without harm",
            [](RegistryFixture &f) {
                if (auto why
                    = f.addKey("Handles", KEY_ALL_ACCESS, {{"text", host::REG_SZ, someText}});
                    !why.empty())
                    return skip(why);
                Findings found;
                RegKey key = 0;
                found.code("open",
                    f.registry().RegOpenKeyExA(f.root(), f.keyName("Handles"), 0, KEY_READ, &key),
                    ERROR_SUCCESS);
                // key keeps its old number after the close, and the next two calls use it on
                // purpose to show that it is no longer accepted.
                found.code("close", f.registry().RegCloseKey(key), ERROR_SUCCESS);
                std::uint8_t buffer[16] = {};
                std::uint32_t size = sizeof buffer;
                found.code("query on the closed handle",
                    f.registry().RegQueryValueExA(key, "text", nullptr, buffer, &size),
                    ERROR_INVALID_HANDLE);
                found.code("second close", f.registry().RegCloseKey(key), ERROR_INVALID_HANDLE);
                // Unlike an opened handle, the root answers success, so code that closes whatever
                // key it was given does not fail on a predefined one.
                found.code("close of the predefined key", f.registry().RegCloseKey(f.root()),
                    ERROR_SUCCESS);
                return found.text();
            }},
    };
    return checks;
}

} // namespace registrytest
