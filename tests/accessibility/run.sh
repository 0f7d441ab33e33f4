#!/usr/bin/env bash
# Runs one accessibility test the way a screen reader's user has the program: a session bus of
# its own with the accessibility bus on it (at-spi2-core) and accessibility turned on there, as a
# desktop does when a screen reader is on; with --orca, what Orca needs to run here as well (its
# speech through speech-dispatcher's dummy module). The test (a Python script using pyatspi,
# Debian's python3 whatever python3 comes first on PATH) starts the program, and Orca, itself.
# Runs on a desktop of its own (support/desktop.sh).
#   run.sh [--orca] SCRIPT PROGRAM
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/timeout.sh"
orca=0
if [ "${1:-}" = --orca ]; then
    orca=1
    shift
fi
[ $# -eq 2 ] || {
    echo "usage: run.sh [--orca] SCRIPT PROGRAM" >&2
    exit 2
}
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || { echo "FAIL: at-spi2-core is missing (scripts/setup.sh test)" >&2; exit 1; }
if [ $orca -eq 1 ]; then
    for tool in orca speech-dispatcher; do
        command -v $tool >/dev/null 2>&1 ||
            { echo "FAIL: $tool is missing (scripts/setup.sh test)" >&2; exit 1; }
    done
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/runtime" "$scratch/config/speech-dispatcher" "$scratch/data" \
    "$scratch/cache" "$scratch/orca"
chmod 700 "$scratch/runtime"
# The user's own home and configuration are neither read nor written, and nothing of the test
# meets another's: Orca's preferences, the speech server's socket and the program's runtime
# folder live in the scratch folder, the buses are the session's own (dbus-run-session below),
# and reader.Orca keeps Orca from looking for other Orcas of the user.
export HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/runtime XDG_CONFIG_HOME=$scratch/config \
    XDG_DATA_HOME=$scratch/data XDG_CACHE_HOME=$scratch/cache
# Speech goes to the dummy module and, with no sound card, to ALSA's null device; Orca's log
# says what it spoke whether a voice could be heard or not.
printf '%s\n' 'AddModule "dummy" "sd_dummy" ""' 'DefaultModule dummy' \
    'AudioOutputMethod "alsa"' 'AudioALSADevice "null"' "LogDir \"$scratch\"" \
    >"$scratch/config/speech-dispatcher/speechd.conf"

# With --orca, the test starts Orca itself (reader.Orca), with its preferences here.
export QUENZAR1_ORCA_PREFS=''
[ $orca -eq 1 ] && QUENZAR1_ORCA_PREFS=$scratch/orca
dbus-run-session -- bash -c '
    "$1" --launch-immediately &
    bus=$!
    # What GNOME does when its screen reader is switched on.
    for _ in $(seq "$4"); do
        gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
            --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled "<true>" \
            >/dev/null 2>&1 && break
        sleep 0.05
    done
    status=0
    /usr/bin/python3 "$2" "$3" || status=$?
    kill $bus 2>/dev/null
    wait 2>/dev/null
    # Orca started the speech server; it would outlive the session.
    for pidfile in "$XDG_RUNTIME_DIR"/speech-dispatcher/pid/*.pid; do
        [ -f "$pidfile" ] && kill "$(cat "$pidfile")" 2>/dev/null
    done
    exit $status' run "$launcher" "$1" "$2" "$polls"
