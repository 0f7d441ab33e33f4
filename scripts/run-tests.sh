#!/usr/bin/env bash
# Runs every test headless (make test): the unit tests offscreen (label unit), the window tests
# (desktop) and the end-to-end tests (e2e) each on a desktop of its own (an Xvfb display with
# openbox, tests/support/desktop.sh, which ctest starts for them), some again in a Wayland
# session (wayland); the same again built with
# AddressSanitizer and UndefinedBehaviorSanitizer; a minute of fuzzing the registry reader; then
# the registry reader's Windows build under Wine. Each step ends with its own summary; the
# script fails if any step failed. Builds go below BUILD_ROOT (default: build in the checkout),
# so a read-only checkout works with it elsewhere.
#
#   run-tests.sh PRESET         everything (make test)
#   run-tests.sh PRESET check   the everyday set (make check): the unit, window and lint tests
#                               and the end-to-end tests on X11, of the one build
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-dev}
what=${2:-all}
root=${BUILD_ROOT:-build}
jobs=$(nproc)

# Configures (once) and builds one preset in its folder below the root.
build() { # preset
    [ -f "$root/$1/build.ninja" ] || cmake --preset "$1" -B "$root/$1" >/dev/null
    cmake --build "$root/$1" -j "$jobs"
}
# Each step's summary ends with the Wayland runs that met Qt 6.4's frame-callback race and ran
# again (tests/support/wayland.sh), so that a growing count is seen.
tests() { # preset, ctest options...
    local dir=$root/$1 result=0
    shift
    export QUENZAR1_WAYLAND_RERUNS=$dir/Testing/wayland-reruns
    mkdir -p "$dir/Testing"
    : >"$QUENZAR1_WAYLAND_RERUNS"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@" || result=$?
    local reruns
    reruns=$(wc -l <"$QUENZAR1_WAYLAND_RERUNS")
    if [ "$reruns" -gt 0 ]; then
        echo "Wayland runs that met Qt 6.4's frame-callback race and ran again: $reruns" \
            "($(sort "$QUENZAR1_WAYLAND_RERUNS" | uniq -c | awk '{ printf "%s%s x%s", sep, $2, $1; sep=", " }'))"
    fi
    return $result
}

status=0
if [ "$what" = check ]; then
    echo "== unit, window, lint and X11 end-to-end tests ($preset)"
    tests "$preset" -L 'unit|desktop|lint|e2e' -LE wayland || status=1
    exit $status
fi

echo "== tests ($preset)"
tests "$preset" || status=1

if [ "$preset" != asan ]; then
    build asan

    # Leaks are checked for the unit tests and the window tests: they run our code on Qt alone,
    # offscreen or on the test desktop, and Qt frees what it allocates when the application
    # goes. Only libdbus, which Qt's X11 platform talks to on the desktop, is let off
    # (tests/leaks.supp).
    echo "== unit and window tests under AddressSanitizer and UndefinedBehaviorSanitizer, leaks checked"
    ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1 \
    LSAN_OPTIONS=suppressions=$PWD/tests/leaks.supp \
    UBSAN_OPTIONS=print_stacktrace=1 \
        tests asan -L 'unit|desktop' || status=1

    # The engine is not built with the sanitizers and does not pass them: Chromium's own code in
    # libQt6WebEngineCore deletes an object through a type of another size when a page goes
    # (ASan's new-delete-type-mismatch) and leaves allocations of its own, of D-Bus and of
    # fontconfig at exit. So the end-to-end tests run with those two checks off; every other
    # check of both sanitizers stays on for our code in the engine's callbacks.
    echo "== end-to-end tests under AddressSanitizer and UndefinedBehaviorSanitizer, leaks not checked"
    ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0:detect_stack_use_after_return=1 \
    UBSAN_OPTIONS=print_stacktrace=1 \
        tests asan -L e2e || status=1
fi

echo "== fuzzing GetKeyValue for a minute"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
bash tests/fuzz/run.sh 60 "$scratch/corpus" || status=1

# The cross compiler and Wine are test tools that scripts/setup.sh test installs, so a machine
# without them has not been set up for the tests: the step fails, saying so.
echo "== the registry reader for Windows, under Wine"
if command -v x86_64-w64-mingw32-g++ >/dev/null 2>&1 && command -v wine >/dev/null 2>&1; then
    build windows
    tests windows || status=1
else
    echo "FAILED: mingw-w64 or Wine is missing (scripts/setup.sh test installs them)"
    status=1
fi
exit $status
