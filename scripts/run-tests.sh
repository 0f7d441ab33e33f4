#!/usr/bin/env bash
# Runs every test headless: the unit tests offscreen, the end-to-end tests on the real engine
# under one Xvfb display, then the registry reader's Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-dev}
jobs=$(nproc)

status=0
xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --preset "$preset" -j "$jobs" || status=1

if [ -f cmake/mingw-w64-x86_64.cmake ]; then
    [ -f build/windows/build.ninja ] || cmake --preset windows
    cmake --build --preset windows
    ctest --preset windows || status=1
fi
exit $status
