#!/usr/bin/env bash
# The program's accessibility tree as a screen reader reads it: a session bus of its own with
# the accessibility bus on it (at-spi2-core), the built program with Qt's accessibility on, and
# tree.py (pyatspi) reading the tree. Runs on a desktop of its own (support/desktop.sh).
#   run.sh PROGRAM
set -euo pipefail
program=$1
here=$(dirname "$0")
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || { echo "FAIL: at-spi2-core is missing (scripts/setup.sh test)" >&2; exit 1; }
# Debian's python3, which has pyatspi, whatever python3 comes first on PATH.
exec dbus-run-session -- bash -c '
    "$1" --launch-immediately &
    bus=$!
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$2" >/dev/null 2>&1 &
    app=$!
    status=0
    /usr/bin/python3 "$3" || status=$?
    kill "$app" "$bus" 2>/dev/null
    wait 2>/dev/null
    exit $status' run "$launcher" "$program" "$here/tree.py"
