// The registry off Windows: there is none, so the program gets a read-only stand-in that holds
// only what the program looks for, the place of the system-information tool.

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

} // namespace

std::unique_ptr<Registry> createSystemRegistry()
{
    // Grants read rights only, as Windows does to a user below HKEY_LOCAL_MACHINE.
    auto registry = std::make_unique<MemoryRegistry>(KEY_READ);
    const std::string tool = systemInformationTool();
    if (!tool.empty()) {
        registry->setValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH",
            REG_SZ, tool + '\0');
    }
    return registry;
}

} // namespace host
