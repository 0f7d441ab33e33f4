#include "host/registry/registry_memory.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

bool isPredefined(RegKey key)
{
    return key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE
        || key == HKEY_USERS || key == HKEY_CURRENT_CONFIG;
}

// Windows compares names without regard to case. Only ASCII letters are folded: the names the
// program and its tests use are ASCII, and folding other bytes would depend on a code page.
std::string folded(const std::string &name)
{
    // An ANSI name ends at its first zero byte, as it does for advapi32.
    std::string result(name.c_str());
    std::transform(result.begin(), result.end(), result.begin(),
        [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; });
    return result;
}

// The folded path with empty parts left out ("A\\\\B\\" is "a\\b"), as Windows reads it; a
// path that starts with a backslash is refused, as Windows refuses it.
long normalizedPath(const std::string &path, std::string &result)
{
    const std::string name = folded(path);
    result.clear();
    if (!name.empty() && name.front() == '\\')
        return ERROR_BAD_PATHNAME;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('\\', start);
        if (end == std::string::npos)
            end = name.size();
        if (end > start) {
            if (!result.empty())
                result += '\\';
            result.append(name, start, end - start);
        }
        start = end + 1;
    }
    return ERROR_SUCCESS;
}

std::string joined(const std::string &parent, const std::string &child)
{
    if (parent.empty())
        return child;
    if (child.empty())
        return parent;
    return parent + '\\' + child;
}

// The rights an access mask asks for, with the generic rights mapped to the key rights they
// stand for and the flags that choose a registry view (not rights) left out.
std::uint32_t askedRights(std::uint32_t samDesired, std::uint32_t granted)
{
    std::uint32_t rights = samDesired & ~(KEY_WOW64_64KEY | KEY_WOW64_32KEY);
    if (rights & GENERIC_READ)
        rights |= KEY_READ;
    if (rights & GENERIC_WRITE)
        rights |= KEY_WRITE;
    if (rights & GENERIC_EXECUTE)
        rights |= KEY_EXECUTE;
    if (rights & GENERIC_ALL)
        rights |= KEY_ALL_ACCESS;
    rights &= ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL);
    if (rights & MAXIMUM_ALLOWED)
        rights = (rights & ~MAXIMUM_ALLOWED) | granted;
    return rights;
}

} // namespace

MemoryRegistry::MemoryRegistry(std::uint32_t defaultGrants)
    : m_defaultGrants(defaultGrants)
{
    for (RegKey root :
        {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG})
        m_keys[{root, std::string()}] = Key {defaultGrants, {}};
}

MemoryRegistry::Key *MemoryRegistry::keyAt(const Place &place)
{
    auto it = m_keys.find(place);
    return it == m_keys.end() ? nullptr : &it->second;
}

MemoryRegistry::Key &MemoryRegistry::ensureKey(const Place &place)
{
    std::size_t end = 0;
    while ((end = place.second.find('\\', end)) != std::string::npos) {
        m_keys.try_emplace({place.first, place.second.substr(0, end)}, Key {m_defaultGrants, {}});
        ++end;
    }
    return m_keys.try_emplace(place, Key {m_defaultGrants, {}}).first->second;
}

bool MemoryRegistry::addKey(RegKey root, const std::string &path, std::uint32_t grants)
{
    std::string normal;
    if (!isPredefined(root) || normalizedPath(path, normal) != ERROR_SUCCESS)
        return false;
    ensureKey({root, normal}).grants = grants;
    return true;
}

bool MemoryRegistry::addKey(RegKey root, const std::string &path)
{
    std::string normal;
    if (!isPredefined(root) || normalizedPath(path, normal) != ERROR_SUCCESS)
        return false;
    ensureKey({root, normal});
    return true;
}

bool MemoryRegistry::setValue(RegKey root, const std::string &path, const std::string &name,
    std::uint32_t type, const std::string &data)
{
    std::string normal;
    if (!isPredefined(root) || normalizedPath(path, normal) != ERROR_SUCCESS)
        return false;
    ensureKey({root, normal}).values[folded(name)] = Value {type, data};
    return true;
}

bool MemoryRegistry::removeKey(RegKey root, const std::string &path)
{
    std::string normal;
    if (!isPredefined(root) || normalizedPath(path, normal) != ERROR_SUCCESS || normal.empty())
        return false;
    if (m_keys.erase({root, normal}) == 0)
        return false;
    const std::string below = normal + '\\';
    for (auto it = m_keys.lower_bound({root, below}); it != m_keys.end() && it->first.first == root
         && it->first.second.compare(0, below.size(), below) == 0;)
        it = m_keys.erase(it);
    return true;
}

long MemoryRegistry::resolve(RegKey hKey, Place &place, std::uint32_t &access) const
{
    if (isPredefined(hKey)) {
        place = {hKey, std::string()};
        access = m_keys.at(place).grants;
        return ERROR_SUCCESS;
    }
    auto handle = m_handles.find(hKey);
    if (handle == m_handles.end())
        return ERROR_INVALID_HANDLE;
    if (m_keys.count(handle->second.place) == 0)
        return ERROR_KEY_DELETED;
    place = handle->second.place;
    access = handle->second.access;
    return ERROR_SUCCESS;
}

long MemoryRegistry::RegOpenKeyExA(RegKey hKey, const std::string &lpSubKey,
    std::uint32_t /*ulOptions*/, std::uint32_t samDesired, RegKey *phkResult)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = 0;
    if (m_forcedOpenResult && *m_forcedOpenResult != ERROR_SUCCESS)
        return *m_forcedOpenResult;

    Place parent;
    std::uint32_t parentAccess = 0;
    if (long result = resolve(hKey, parent, parentAccess); result != ERROR_SUCCESS)
        return result;
    std::string relative;
    if (long result = normalizedPath(lpSubKey, relative); result != ERROR_SUCCESS)
        return result;
    // Windows hands back a predefined key itself for an empty path below it.
    if (relative.empty() && isPredefined(hKey)) {
        *phkResult = hKey;
        return ERROR_SUCCESS;
    }

    const Place place {parent.first, joined(parent.second, relative)};
    const Key *key = keyAt(place);
    if (!key)
        return ERROR_FILE_NOT_FOUND;
    const std::uint32_t rights = askedRights(samDesired, key->grants);
    if (rights & ~key->grants)
        return ERROR_ACCESS_DENIED;

    const RegKey handle = m_nextHandle;
    m_nextHandle += 4;
    m_handles[handle] = Handle {place, rights};
    *phkResult = handle;
    return ERROR_SUCCESS;
}

long MemoryRegistry::RegQueryValueExA(RegKey hKey, const std::string &lpValueName,
    std::uint32_t *lpType, std::uint8_t *lpData, std::uint32_t *lpcbData)
{
    Place place;
    std::uint32_t access = 0;
    long result = resolve(hKey, place, access);
    if (result == ERROR_SUCCESS && !(access & KEY_QUERY_VALUE))
        result = ERROR_ACCESS_DENIED;
    const Value *value = nullptr;
    if (result == ERROR_SUCCESS) {
        const Key &key = m_keys.at(place);
        auto it = key.values.find(folded(lpValueName));
        if (it == key.values.end())
            result = ERROR_FILE_NOT_FOUND;
        else
            value = &it->second;
    }
    if (value && lpData && !lpcbData) {
        result = ERROR_INVALID_PARAMETER;
    } else if (value) {
        if (lpType)
            *lpType = value->type;
        const std::size_t size = value->data.size();
        if (lpData) {
            const bool fits = size <= *lpcbData;
            if (!fits)
                result = ERROR_MORE_DATA;
            // Windows leaves the buffer undefined when the data does not fit; a forced answer
            // gets what the buffer takes, so a reader that believes it can be caught overrunning.
            const std::size_t copied = fits ? size : (m_forcedQueryResult ? *lpcbData : 0);
            if (copied > 0)
                std::memcpy(lpData, value->data.data(), copied);
        }
        if (lpcbData)
            *lpcbData = static_cast<std::uint32_t>(size);
    }
    return m_forcedQueryResult ? *m_forcedQueryResult : result;
}

long MemoryRegistry::RegCloseKey(RegKey hKey)
{
    if (isPredefined(hKey))
        return ERROR_SUCCESS;
    return m_handles.erase(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

} // namespace host
