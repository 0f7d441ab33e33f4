#!/usr/bin/env bash
# Runs one test on a desktop of its own: a new Xvfb display at 1920x1080 with the openbox window
# manager on it, as a user's session has, gone again when the test ends. The test never sees the
# display it was started from, so a ctest on a developer's desktop cannot click or type into the
# developer's session, and tests running side by side do not take the focus from each other.
#
#   desktop.sh COMMAND [ARGS...]
#
# DESKTOP_DPI=192 makes it a screen of that density: the server reports it, and its resources
# carry Xft.dpi, which is how GNOME, KDE and Xfce tell their programs the density they chose.
#
# openbox runs with its stock configuration and keeps its log and session in the scratch folder
# (the user's own ~/.config and ~/.cache are neither read nor written), and the test
# starts only once the window manager has taken the screen, so the first window it shows is
# already managed. The test has a runtime folder of its own (XDG_RUNTIME_DIR), as a session
# has: not the developer's, nor the /tmp/runtime-USER that Qt falls back on without one, which
# every test of the same user would share. The test gets a session bus of its own, as a desktop session has one: without
# it libdbus would start one for the program itself wherever dbus-x11 is installed, writing under
# HOME and leaving it running.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
[ $# -ge 1 ] || {
    echo "usage: desktop.sh COMMAND [ARGS...]" >&2
    exit 2
}
for tool in Xvfb openbox xprop dbus-run-session; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "desktop.sh: $tool is missing (scripts/setup.sh test installs it)" >&2
        exit 1
    }
done

scratch=$(mktemp -d)
xvfb_pid='' wm_pid=''
finish() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$scratch"
}
trap finish EXIT
trap 'exit 130' INT TERM

mkdir -p "$scratch/runtime"
chmod 700 "$scratch/runtime"
export XDG_RUNTIME_DIR=$scratch/runtime

dpi=${DESKTOP_DPI:-96}
start_xvfb desktop.sh "$scratch" -screen 0 1920x1080x24 -dpi "$dpi"
export DISPLAY=":$number"
unset WAYLAND_DISPLAY XAUTHORITY DESKTOP_DPI
if [ "$dpi" != 96 ]; then
    xprop -root -format RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t%s\n' "$dpi")"
fi

mkdir -p "$scratch/config" "$scratch/cache" "$scratch/data"
XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" XDG_DATA_HOME="$scratch/data" \
    openbox >"$scratch/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq "$polls"); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.05
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    echo "desktop.sh: openbox did not take the screen" >&2
    cat "$scratch/openbox.log" >&2
    exit 1
fi

status=0
dbus-run-session -- "$@" || status=$?
exit $status
