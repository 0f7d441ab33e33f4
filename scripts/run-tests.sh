#!/usr/bin/env bash
# Runs every test headless: the unit tests offscreen and the end-to-end tests on the real engine
# under one Xvfb display; the same again built with AddressSanitizer and UndefinedBehaviorSanitizer;
# a minute of fuzzing the registry reader; then the registry reader's Windows build under Wine.
# Each step ends with its own summary; the script fails if any step failed.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-dev}
jobs=$(nproc)
display=(xvfb-run -a -s "-screen 0 1920x1080x24")

status=0
echo "== tests ($preset)"
"${display[@]}" ctest --preset "$preset" -j "$jobs" || status=1

if [ "$preset" != asan ]; then
    [ -f build/asan/build.ninja ] || cmake --preset asan
    cmake --build --preset asan -j "$jobs"

    # Leaks are checked for the unit tests, with nothing suppressed: they run our code on Qt
    # alone, and Qt frees what it allocates when the application goes.
    echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer, leaks checked"
    ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1 \
    UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --preset asan -L unit -j "$jobs" || status=1

    # The engine is not built with the sanitizers and does not pass them: Chromium's own code in
    # libQt6WebEngineCore deletes an object through a type of another size when a page goes
    # (ASan's new-delete-type-mismatch) and leaves allocations of its own, of D-Bus and of
    # fontconfig at exit. So the end-to-end tests run with those two checks off; every other
    # check of both sanitizers stays on for our code in the engine's callbacks.
    echo "== end-to-end tests under AddressSanitizer and UndefinedBehaviorSanitizer, leaks not checked"
    ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0:detect_stack_use_after_return=1 \
    UBSAN_OPTIONS=print_stacktrace=1 \
        "${display[@]}" ctest --preset asan -L e2e -j "$jobs" || status=1
fi

echo "== fuzzing GetKeyValue for a minute"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
bash tests/fuzz/run.sh 60 "$scratch/corpus" || status=1

if [ -f cmake/mingw-w64-x86_64.cmake ]; then
    echo "== the registry reader for Windows, under Wine"
    [ -f build/windows/build.ninja ] || cmake --preset windows
    cmake --build --preset windows
    ctest --preset windows || status=1
fi
exit $status
