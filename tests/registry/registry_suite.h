#pragma once

// What the runners of the registry cases share: a scratch area in the registry under test, the
// run of one case, and the checks that hold the in-memory registry to Windows' own answers.

#include "host/registry/registry.h"
#include "host/registry/registry_memory.h"
#include "tests/registry/registry_cases.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace registrytest {

// A registry under test with a scratch key in it that the cases may fill and empty.
class RegistryFixture
{
public:
    struct StoredValue
    {
        std::string name;
        std::uint32_t type;
        std::string data; // the bytes exactly as they are to be stored
    };

    virtual ~RegistryFixture() = default;

    virtual host::Registry &registry() = 0;
    virtual host::RegKey root() const = 0;
    // The scratch key below root, without a trailing backslash.
    virtual std::string base() const = 0;
    // Adds base\path with its parents and the values, then leaves the user only `grants` on it.
    // Returns "" when done, otherwise why this registry cannot be set up so (whatever needs it
    // is then skipped, not passed).
    virtual std::string addKey(
        const std::string &path, std::uint32_t grants, const std::vector<StoredValue> &values)
        = 0;
    // Removes the scratch key with everything below it.
    virtual void clear() = 0;

    std::string keyName(const std::string &path) const { return base() + '\\' + path; }
};

class MemoryFixture : public RegistryFixture
{
public:
    host::Registry &registry() override { return m_registry; }
    host::MemoryRegistry &memory() { return m_registry; }
    host::RegKey root() const override { return host::HKEY_LOCAL_MACHINE; }
    std::string base() const override { return "SOFTWARE\\Quenzar1 Tests"; }
    std::string addKey(const std::string &path, std::uint32_t grants,
        const std::vector<StoredValue> &values) override;
    void clear() override;

private:
    host::MemoryRegistry m_registry;
};

// Passes every call through to the registry under test and keeps the handles it opened and
// has not yet closed, so that any registry can tell whether a caller closed what it opened.
class HandleCounter : public host::Registry
{
public:
    explicit HandleCounter(host::Registry &registry)
        : m_registry(registry)
    { }

    std::size_t openHandles() const { return m_open.size(); }

    long RegOpenKeyExA(host::RegKey hKey, const std::string &lpSubKey, std::uint32_t ulOptions,
        std::uint32_t samDesired, host::RegKey *phkResult) override;
    long RegQueryValueExA(host::RegKey hKey, const std::string &lpValueName, std::uint32_t *lpType,
        std::uint8_t *lpData, std::uint32_t *lpcbData) override;
    long RegCloseKey(host::RegKey hKey) override;

private:
    host::Registry &m_registry;
    std::multiset<host::RegKey> m_open;
};

struct CaseOutcome
{
    std::string skipped; // why the case could not be set up; "" when it ran
    bool result = false;
    std::string keyVal;
    std::size_t handlesLeftOpen = 0;
};

// Sets the case up in the fixture's scratch key, calls GetKeyValue and empties the scratch key.
CaseOutcome runCase(RegistryFixture &fixture, const RegistryCase &c);

// What went wrong with an outcome, one line per fault; "" when it is what the case expects.
std::string faults(const RegistryCase &c, const CaseOutcome &outcome);

// A text with its non-printable bytes escaped, for reports.
std::string printable(const std::string &bytes);

// Checks of the registry's own answers that GetKeyValue and its callers build on. Each sets up
// what it needs in the fixture and returns "" when the registry answered as Windows does,
// otherwise what it answered; skipped checks return "skip: " and the reason.
struct ContractCheck
{
    const char *tag;
    std::function<std::string(RegistryFixture &)> run;
};
const std::vector<ContractCheck> &contractChecks();

} // namespace registrytest
