// Runs the registry cases without Qt, for the Windows build, where they run under Wine: each
// case on each registry implementation the build has, one line each, then the counts.

#include "tests/registry/registry_suite.h"

#ifdef _WIN32
#include "win32_fixture.h"
#endif

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// One instance is handed to every run, so the closing totals and the exit code cover all the
// registries together.
struct Counts
{
    int passed = 0;
    int failed = 0;
    int skipped = 0;
};

void report(Counts &counts, const std::string &name, const std::string &tag,
    const std::string &faults, const std::string &skipped)
{
    // A skip reason outranks the faults: a case that could not be set up counts as skipped even if
    // its empty outcome differs from what was expected.
    if (!skipped.empty()) {
        ++counts.skipped;
        std::printf("SKIP  %s: %s (%s)\n", name.c_str(), tag.c_str(), skipped.c_str());
    } else if (faults.empty()) {
        ++counts.passed;
        std::printf("PASS  %s: %s\n", name.c_str(), tag.c_str());
    } else {
        ++counts.failed;
        std::printf("FAIL  %s: %s\n", name.c_str(), tag.c_str());
        std::size_t start = 0;
        // For "ab\ncd" the first pass prints "ab" and moves start to 3. The second finds no
        // newline, so end - start is a huge count that substr cuts down to "cd". A closing newline
        // adds no blank line.
        while (start < faults.size()) {
            const std::size_t end = faults.find('\n', start);
            std::printf("        %s\n", faults.substr(start, end - start).c_str());
            start = end == std::string::npos ? faults.size() : end + 1;
        }
    }
}

void runAll(Counts &counts, const std::string &name, registrytest::RegistryFixture &fixture)
{
    for (const auto &check : registrytest::contractChecks()) {
        // Emptied before and after, so neither leftovers of an earlier run nor this check's own
        // keys can sway the next answer.
        fixture.clear();
        const std::string found = check.run(fixture);
        fixture.clear();
        // rfind from position 0 matches only a prefix, whose six characters substr(6) then drops.
        const bool skipped = found.rfind("skip: ", 0) == 0;
        report(counts, name, check.tag, skipped ? std::string() : found,
            skipped ? found.substr(6) : std::string());
    }
    for (const auto &c : registrytest::registryCases()) {
        const registrytest::CaseOutcome outcome = registrytest::runCase(fixture, c);
        report(counts, name, c.tag, registrytest::faults(c, outcome), outcome.skipped);
    }
    // Nothing of the cases may stay behind in the registry.
    fixture.clear();
    host::RegKey key = 0;
    const long open
        = fixture.registry().RegOpenKeyExA(fixture.root(), fixture.base(), 0, host::KEY_READ, &key);
    if (open == host::ERROR_SUCCESS)
        fixture.registry().RegCloseKey(key);
    // Only "not found" passes; a refusal such as access denied would not prove that the key is
    // gone.
    report(counts, name, "the scratch key is removed afterwards",
        open == host::ERROR_FILE_NOT_FOUND ? std::string()
                                           : "opening it answered " + std::to_string(open),
        std::string());
}

} // namespace

int main()
{
    Counts counts;
#ifdef _WIN32
    {
        // The inner block ends the fixture's life here, and its destructor clears the scratch key
        // once more before the next registry runs.
        registrytest::Win32Fixture advapi32;
        runAll(counts, "advapi32", advapi32);
    }
#endif
    registrytest::MemoryFixture memory;
    runAll(counts, "memory", memory);

    if (counts.skipped > 0)
        std::printf("%d skipped\n", counts.skipped);
    std::printf("%d passed, %d failed\n", counts.passed, counts.failed);
    std::fflush(stdout);
    // Skipped cases are printed but leave the exit code at 0.
    return counts.failed == 0 ? 0 : 1;
}
