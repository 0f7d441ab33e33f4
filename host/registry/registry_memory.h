#pragma once

#include "host/registry/registry.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace host {

// A registry held in memory that answers as Windows' does: the same result codes, types and
// sizes, key and value names without regard to case, and the rights asked for at open checked
// against what the key grants the user. Any bytes of any type and size can be stored, and the
// handles still open can be counted, so a test can see that every key it opened was closed.
class MemoryRegistry : public Registry
{
public:
    // defaultGrants: the rights the user has on the predefined keys and on every key added
    // without rights of its own.
    explicit MemoryRegistry(std::uint32_t defaultGrants = KEY_ALL_ACCESS);

    // Adds the key path (backslash-separated) below a predefined key, with any missing parent
    // keys, granting the user `grants`; an existing key takes the new grants. False when root
    // is not a predefined key or the path is one Windows would refuse.
    bool addKey(RegKey root, const std::string &path, std::uint32_t grants);
    bool addKey(RegKey root, const std::string &path);
    // Stores a value's bytes exactly as given (nothing is added or checked against the type),
    // adding the key with the default grants when it is missing.
    bool setValue(RegKey root, const std::string &path, const std::string &name, std::uint32_t type,
        const std::string &data);
    // Removes the key with its values and subkeys; handles still open on it then answer
    // ERROR_KEY_DELETED.
    bool removeKey(RegKey root, const std::string &path);

    // While set to a code other than ERROR_SUCCESS, every open fails with it and opens nothing.
    void forceOpenResult(std::optional<long> code) { m_forcedOpenResult = code; }
    // While set, every query does its work as usual (filling in type, data and size, but never
    // more bytes than the buffer takes) and then answers this code instead of its own.
    void forceQueryResult(std::optional<long> code) { m_forcedQueryResult = code; }

    std::size_t openHandleCount() const { return m_handles.size(); }

    long RegOpenKeyExA(RegKey hKey, const std::string &lpSubKey, std::uint32_t ulOptions,
        std::uint32_t samDesired, RegKey *phkResult) override;
    long RegQueryValueExA(RegKey hKey, const std::string &lpValueName, std::uint32_t *lpType,
        std::uint8_t *lpData, std::uint32_t *lpcbData) override;
    long RegCloseKey(RegKey hKey) override;

private:
    struct Value
    {
        std::uint32_t type;
        std::string data;
    };
    struct Key
    {
        std::uint32_t grants;
        std::map<std::string, Value> values; // by folded name
    };
    // A key's place: its predefined root and its folded path below it ("" for the root itself).
    using Place = std::pair<RegKey, std::string>;
    struct Handle
    {
        Place place;
        std::uint32_t access;
    };

    long resolve(RegKey hKey, Place &place, std::uint32_t &access) const;
    Key *keyAt(const Place &place);
    Key &ensureKey(const Place &place);

    std::uint32_t m_defaultGrants;
    std::map<Place, Key> m_keys;
    std::map<RegKey, Handle> m_handles;
    RegKey m_nextHandle = 0x1000;
    std::optional<long> m_forcedOpenResult;
    std::optional<long> m_forcedQueryResult;
};

} // namespace host
