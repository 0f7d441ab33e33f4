#!/usr/bin/env bash
# Runs one test in a Wayland session of its own: weston's headless compositor at 1920x1080 with
# its desktop shell (panel and background, as a user's weston session has), drawing in memory
# with its CPU renderer, gone again when the test ends. The test has no X display at all, so Qt
# cannot fall back to X11, and its Wayland socket lives in a runtime folder of its own.
#
#   wayland.sh COMMAND [ARGS...]
#
# The compositor runs with its debug protocol on, so that a test can read where it placed the
# windows (weston-debug scene-graph); a user's session does not need it.
set -euo pipefail
[ $# -ge 1 ] || {
    echo "usage: wayland.sh COMMAND [ARGS...]" >&2
    exit 2
}
command -v weston >/dev/null 2>&1 || {
    echo "wayland.sh: weston is missing (scripts/setup.sh test installs it)" >&2
    exit 1
}

scratch=$(mktemp -d)
chmod 700 "$scratch"
weston_pid=''
finish() {
    [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$scratch"
}
trap finish EXIT
trap 'exit 130' INT TERM

mkdir -p "$scratch/runtime"
chmod 700 "$scratch/runtime"
export XDG_RUNTIME_DIR="$scratch/runtime"
unset DISPLAY XAUTHORITY WAYLAND_DISPLAY
# Its own configuration (the user's ~/.config/weston.ini is not read): the desktop shell without
# its animations, so that a window closed leaves the screen at once rather than after a fade.
printf '%s\n' '[shell]' 'animation=none' 'close-animation=none' 'startup-animation=none' \
    'focus-animation=none' >"$scratch/weston.ini"
weston --config="$scratch/weston.ini" --backend=headless-backend.so --use-pixman \
    --width=1920 --height=1080 --socket=wayland-test --idle-time=0 --debug \
    >"$scratch/weston.log" 2>&1 &
weston_pid=$!
# The socket is there once weston listens; the test starts once the shell's panel is up.
for _ in $(seq 200); do
    [ -S "$XDG_RUNTIME_DIR/wayland-test" ] && break
    kill -0 "$weston_pid" 2>/dev/null || break
    sleep 0.05
done
if [ ! -S "$XDG_RUNTIME_DIR/wayland-test" ]; then
    echo "wayland.sh: weston did not start" >&2
    cat "$scratch/weston.log" >&2
    exit 1
fi
export WAYLAND_DISPLAY="$XDG_RUNTIME_DIR/wayland-test"
for _ in $(seq 200); do
    weston-debug scene-graph 2>/dev/null | grep -q 'panel for output' && break
    sleep 0.05
done
export QT_QPA_PLATFORM=wayland
# The headless compositor has no seat. Qt 6.4's Wayland text input takes the seat's device
# without asking whether there is one, and the first key a test sends a text box then crashes
# it; Qt's compose input context, the one it takes on X11, reads no seat.
export QT_IM_MODULE=compose

# Qt 6.4's Wayland plugin (Debian 12 has 6.4.2) reads frame callbacks on a thread of its own and
# does not lock against a window that is hidden or destroyed on the main thread at that moment:
# the callback is then destroyed twice (libwayland's "wl_proxy_unref: Assertion `proxy->refcount
# > 0' failed") or its handler runs on the freed window (a crash in handleFrameCallback). Later
# Qt releases take the lock. Tests destroy many windows that are still drawing, so on a loaded
# machine one run in a few dozen meets it; such a run, and only such a run, is run again, at
# most twice. Any other failure, or the race three times over, fails the test.
qt_frame_race() {
    grep -q -e "wl_proxy_unref: Assertion \`proxy->refcount > 0' failed" \
        -e 'QWaylandWindow::handleFrameCallback' "$1"
}
status=0
for attempt in 1 2 3; do
    set +e
    "$@" 2>&1 | tee "$scratch/output"
    status=${PIPESTATUS[0]}
    set -e
    [ $status -ne 0 ] && qt_frame_race "$scratch/output" && [ $attempt -lt 3 ] || break
    echo "wayland.sh: run $attempt met Qt 6.4's frame-callback race (see above); running it again" >&2
done
exit $status
