// The registry off Windows: there is none, so the program gets a read-only stand-in that holds
// only what the program looks for, the place of the system-information tool, as it is at the
// moment of each read.

#include "host/registry/registry.h"
#include "host/registry/registry_memory.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

// The desktops' counterparts of MSINFO32, best first: hardinfo shows a system summary much as
// MSINFO32 does; the others are what KDE, GNOME and MATE offer in its place.
const char *const systemInformationTools[] = {
    "hardinfo",
    "hardinfo2",
    "kinfocenter",
    "gnome-system-monitor",
    "mate-system-monitor",
};

bool isExecutableFile(const std::string &path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)
        && ::access(path.c_str(), X_OK) == 0;
}

// The full path of the first tool of the list found on PATH, or "" when none is there. Only
// absolute folders count: the path goes to a registry value that names the file absolutely.
std::string systemInformationTool()
{
    const char *pathVariable = std::getenv("PATH");
    if (!pathVariable)
        return std::string();
    const std::string searchPath(pathVariable);
    for (const char *tool : systemInformationTools) {
        std::size_t start = 0;
        while (start <= searchPath.size()) {
            std::size_t end = searchPath.find(':', start);
            if (end == std::string::npos)
                end = searchPath.size();
            std::string folder = searchPath.substr(start, end - start);
            start = end + 1;
            if (folder.empty() || folder.front() != '/')
                continue;
            if (folder.back() != '/')
                folder += '/';
            const std::string candidate = folder + tool;
            if (isExecutableFile(candidate))
                return candidate;
        }
    }
    return std::string();
}

const char *const toolKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";

// Holds the one key and value in memory and brings them up to date at every open and every
// query, so that it answers as the system is at that moment: a tool installed or removed while
// the program runs is seen at the next read, as Windows' registry would show it.
class PortableRegistry : public Registry
{
public:
    long RegOpenKeyExA(RegKey hKey, const std::string &lpSubKey, std::uint32_t ulOptions,
        std::uint32_t samDesired, RegKey *phkResult) override
    {
        update();
        return m_keys.RegOpenKeyExA(hKey, lpSubKey, ulOptions, samDesired, phkResult);
    }

    long RegQueryValueExA(RegKey hKey, const std::string &lpValueName, std::uint32_t *lpType,
        std::uint8_t *lpData, std::uint32_t *lpcbData) override
    {
        update();
        return m_keys.RegQueryValueExA(hKey, lpValueName, lpType, lpData, lpcbData);
    }

    long RegCloseKey(RegKey hKey) override { return m_keys.RegCloseKey(hKey); }

private:
    void update()
    {
        const std::string tool = systemInformationTool();
        if (tool.empty())
            m_keys.removeKey(HKEY_LOCAL_MACHINE, toolKey);
        else
            m_keys.setValue(HKEY_LOCAL_MACHINE, toolKey, "PATH", REG_SZ, tool + '\0');
    }

    // Grants read rights only, as Windows does to a user below HKEY_LOCAL_MACHINE.
    MemoryRegistry m_keys {KEY_READ};
};

} // namespace

std::unique_ptr<Registry> createSystemRegistry()
{
    return std::make_unique<PortableRegistry>();
}

} // namespace host
