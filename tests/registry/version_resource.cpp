// Reads the version resource back out of this program's own file, as Explorer's properties
// page would, and checks the fields the program's identity fixes.

#include <cstdio>
#include <cstring>
#include <string>
#include <windows.h>

namespace {

// Name is the last part of the resource query, and expected is compared byte for byte, so case and
// spacing count.
struct Field
{
    const char *name;
    const char *expected;
};

const Field fields[] = {
    {"FileVersion", "0.00.0001"},
    {"ProductVersion", "0.00.0001"},
    {"ProductName", "Quenzar (1)"},
    {"InternalName", "quenzar1"},
    {"OriginalFilename", "quenzar1.exe"},
    {"Comments", "This isn't even in beta yet...not even alpha, are you kidding me?"},
    {"FileDescription", "Quenzar1 web browser"},
};

// Both counters are shared by all calls of check and decide the exit code at the end of main.
int passed = 0;
int failed = 0;

// The found text is printed only on failure, so callers can pass a placeholder when there was
// nothing to read.
void check(bool ok, const std::string &what, const std::string &found)
{
    if (ok) {
        ++passed;
        std::printf("PASS  %s\n", what.c_str());
    } else {
        ++failed;
        std::printf("FAIL  %s: found %s\n", what.c_str(), found.c_str());
    }
}

} // namespace

int main()
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    DWORD ignored = 0;
    // A failed path lookup gives length 0 and so size 0, which sends both failures into the one
    // early exit below.
    const DWORD size = length ? GetFileVersionInfoSizeA(path, &ignored) : 0;
    // The pointers VerQueryValueA hands out point into this buffer, so it must stay alive and
    // unchanged until the last field is read.
    std::string info(size, '\0');
    if (size == 0 || !GetFileVersionInfoA(path, 0, size, info.data())) {
        std::printf("FAIL  the program file has no version resource\n0 passed, 1 failed\n");
        return 1;
    }

    void *block = nullptr;
    UINT blockSize = 0;
    // The root block is accepted only if it is large enough for the whole structure, since it is
    // copied in full below.
    const bool hasFixed = VerQueryValueA(info.data(), "\\", &block, &blockSize)
        && blockSize >= sizeof(VS_FIXEDFILEINFO);
    const VS_FIXEDFILEINFO fixed
        = hasFixed ? *static_cast<VS_FIXEDFILEINFO *>(block) : VS_FIXEDFILEINFO {};
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "%lu.%lu.%lu.%lu",
        static_cast<unsigned long>(HIWORD(fixed.dwFileVersionMS)),
        static_cast<unsigned long>(LOWORD(fixed.dwFileVersionMS)),
        static_cast<unsigned long>(HIWORD(fixed.dwFileVersionLS)),
        static_cast<unsigned long>(LOWORD(fixed.dwFileVersionLS)));
    check(hasFixed && fixed.dwFileVersionMS == 0 && fixed.dwFileVersionLS == 1,
        "file version 0.0.0.1", numbers);
    std::snprintf(numbers, sizeof numbers, "%lu.%lu.%lu.%lu",
        static_cast<unsigned long>(HIWORD(fixed.dwProductVersionMS)),
        static_cast<unsigned long>(LOWORD(fixed.dwProductVersionMS)),
        static_cast<unsigned long>(HIWORD(fixed.dwProductVersionLS)),
        static_cast<unsigned long>(LOWORD(fixed.dwProductVersionLS)));
    check(hasFixed && fixed.dwProductVersionMS == 0 && fixed.dwProductVersionLS == 1,
        "product version 0.0.0.1", numbers);

    // The texts stand in the table of the first language and code page the resource lists.
    std::string table = "040904b0";
    // The preset table name stays in use when the resource lists no translation; the four bytes
    // asked for are the two words read below.
    if (VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", &block, &blockSize)
        && blockSize >= 4) {
        const WORD *translation = static_cast<const WORD *>(block);
        char name[16];
        // Language comes first, then code page, each padded to four hex digits: 0x0409 and 0x04b0
        // give "040904b0". Without the padding the name would not match the table's.
        std::snprintf(name, sizeof name, "%04x%04x", translation[0], translation[1]);
        table = name;
    }
    for (const Field &field : fields) {
        // For the first field and that table this gives \StringFileInfo\040904b0\FileVersion.
        const std::string query = "\\StringFileInfo\\" + table + "\\" + field.name;
        char *text = nullptr;
        UINT textLength = 0;
        const bool found = VerQueryValueA(info.data(), query.c_str(),
                               reinterpret_cast<void **>(&text), &textLength)
            && text;
        // A missing field is reported as "nothing" and fails through found, whatever text was
        // expected.
        const std::string value = found ? std::string(text) : std::string("nothing");
        check(found && value == field.expected,
            std::string(field.name) + " \"" + field.expected + "\"", "\"" + value + "\"");
    }

    std::printf("%d passed, %d failed\n", passed, failed);
    std::fflush(stdout);
    // Any single mismatch makes the exit code 1, so a calling script need not read the output.
    return failed == 0 ? 0 : 1;
}
