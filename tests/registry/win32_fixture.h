#pragma once

#include "tests/registry/registry_suite.h"

#include <memory>
#include <string>
#include <vector>

namespace registrytest {

// The scratch key below HKEY_CURRENT_USER of the registry advapi32 reads (under Wine, whose
// HKEY_LOCAL_MACHINE is writable for everyone, so the user's own hive is the honest place).
// A key's grants become its access-control list: one entry allowing everyone those rights.
class Win32Fixture : public RegistryFixture
{
public:
    Win32Fixture();
    ~Win32Fixture() override;

    host::Registry &registry() override { return *m_registry; }
    host::RegKey root() const override { return host::HKEY_CURRENT_USER; }
    std::string base() const override { return "Software\\Quenzar1 Tests"; }
    std::string addKey(const std::string &path, std::uint32_t grants,
        const std::vector<StoredValue> &values) override;
    void clear() override;

private:
    std::unique_ptr<host::Registry> m_registry;
    std::vector<std::string> m_restricted;
};

} // namespace registrytest
