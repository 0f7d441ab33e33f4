#!/usr/bin/env bash
# Runs one test in a Wayland session of its own, as a user's is: a compositor at 1920x1080 with
# a seat, that is a keyboard and a pointer, and a session bus of its own, gone again when the
# test ends. The compositor runs nested, on its X11 back end inside an X server of its own
# (Xvfb) that only the compositor is a client of: keys and pointer moves sent to that X server
# (xdotool) reach the compositor as the seat's input, and the program as Wayland input. The test
# has no X display of its own (QUENZAR1_SEAT_DISPLAY names the seat's, for xdotool), so Qt
# cannot fall back to X11, and its Wayland socket lives in a runtime folder of its own.
#
#   [WAYLAND_COMPOSITOR=weston|mutter|kwin] wayland.sh COMMAND [ARGS...]
#
# weston (the default) runs with its desktop shell (panel and background) and its debug
# protocol on, so that a test can read where it placed the windows (weston-debug scene-graph);
# a user's session does not need it. mutter is GNOME's compositor, kwin_wayland KDE's, each with
# its stock settings. QUENZAR1_COMPOSITOR tells the test which one it runs under.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
[ $# -ge 1 ] || {
    echo "usage: wayland.sh COMMAND [ARGS...]" >&2
    exit 2
}
compositor=${WAYLAND_COMPOSITOR:-weston}
case $compositor in
weston) program=weston ;;
mutter) program=mutter ;;
kwin) program=kwin_wayland ;;
*)
    echo "wayland.sh: WAYLAND_COMPOSITOR is weston, mutter or kwin, not $compositor" >&2
    exit 2
    ;;
esac
for tool in "$program" Xvfb xwininfo dbus-run-session xdotool; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "wayland.sh: $tool is missing (scripts/setup.sh test installs it)" >&2
        exit 1
    }
done

# The session bus first, as a desktop session has it: the compositor, the program and anything
# it starts share it, and it ends with them.
if [ -z "${QUENZAR1_WAYLAND_SESSION:-}" ]; then
    QUENZAR1_WAYLAND_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi
unset QUENZAR1_WAYLAND_SESSION

scratch=$(mktemp -d)
chmod 700 "$scratch"
xvfb_pid='' compositor_pid=''
finish() {
    [ -n "$compositor_pid" ] && kill "$compositor_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$scratch"
}
trap finish EXIT
trap 'exit 130' INT TERM

# The seat's X server. Its screen is a strip taller than the compositor's output: the compositor
# takes the pointer once it enters its window, and the pointer starts in that strip, outside.
start_xvfb wayland.sh "$scratch" -screen 0 1920x1090x24

mkdir -p "$scratch/runtime" "$scratch/config" "$scratch/cache" "$scratch/data"
chmod 700 "$scratch/runtime"
export XDG_RUNTIME_DIR="$scratch/runtime"
unset DISPLAY XAUTHORITY WAYLAND_DISPLAY
socket=wayland-test
# Each compositor's output fills the seat's X screen from its corner, so that a point of the X
# screen is the same point of the compositor's.
case $compositor in
weston)
    # Its own configuration (the user's ~/.config/weston.ini is not read): the desktop shell
    # without the animations that only delay a test, a window's first appearance and the dimming
    # of the others. A window closed fades out as in a user's session (weston's default), and
    # only then does weston give the keyboard to the next window.
    printf '%s\n' '[shell]' 'animation=none' 'startup-animation=none' 'focus-animation=none' \
        >"$scratch/weston.ini"
    DISPLAY=":$number" weston --config="$scratch/weston.ini" --backend=x11-backend.so \
        --use-pixman --width=1920 --height=1080 --socket="$socket" --idle-time=0 --debug \
        >"$scratch/compositor.log" 2>&1 &
    ;;
mutter)
    # Its settings in memory and its files in the scratch folder, not the user's.
    DISPLAY=":$number" MUTTER_DEBUG_DUMMY_MODE_SPECS=1920x1080 GSETTINGS_BACKEND=memory \
        XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" \
        XDG_DATA_HOME="$scratch/data" \
        mutter --wayland --nested --no-x11 --wayland-display="$socket" \
        >"$scratch/compositor.log" 2>&1 &
    ;;
kwin)
    # Debian's kwin_wayland carries a file capability (cap_sys_resource) that keeps it from
    # starting where the test may not have it; a copy without it starts, and runs the same.
    cp "$(command -v kwin_wayland)" "$scratch/kwin_wayland"
    DISPLAY=":$number" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" \
        XDG_DATA_HOME="$scratch/data" \
        "$scratch/kwin_wayland" --x11-display ":$number" --width 1920 --height 1080 \
        --socket "$socket" --no-lockscreen --no-global-shortcuts \
        >"$scratch/compositor.log" 2>&1 &
    ;;
esac
compositor_pid=$!
# The socket is there once the compositor listens, and its output once its window is on the
# seat's screen; weston's test starts once its shell's panel is up.
output_window=''
for _ in $(seq "$polls"); do
    if [ -S "$XDG_RUNTIME_DIR/$socket" ]; then
        output_window=$(DISPLAY=":$number" xwininfo -root -children 2>/dev/null |
            awk '/^ +0x/ { print $1; exit }')
        [ -n "$output_window" ] && break
    fi
    kill -0 "$compositor_pid" 2>/dev/null || break
    sleep 0.05
done
if [ -z "$output_window" ]; then
    echo "wayland.sh: $compositor did not start" >&2
    cat "$scratch/compositor.log" >&2
    exit 1
fi
export WAYLAND_DISPLAY="$XDG_RUNTIME_DIR/$socket"
if [ "$compositor" = weston ]; then
    for _ in $(seq "$polls"); do
        weston-debug scene-graph 2>/dev/null | grep -q 'panel for output' && break
        sleep 0.05
    done
fi
# The keyboard goes to the compositor's window wherever the pointer is (the X server has no
# window manager to hand it over), and the pointer waits in the strip. mutter's nested back end
# passes the pointer's moves on only once it has had a button pressed in its window: it gets
# one on its empty output, before the test's windows are there.
DISPLAY=":$number" xdotool windowfocus "$output_window"
[ "$compositor" = mutter ] && DISPLAY=":$number" xdotool mousemove 1900 1060 click 1
DISPLAY=":$number" xdotool mousemove 960 1085
export QUENZAR1_COMPOSITOR=$compositor
export QUENZAR1_SEAT_DISPLAY=":$number"
export QT_QPA_PLATFORM=wayland
# weston shows its on-screen keyboard beside a text box that takes input through its text-input
# protocol, and kwin offers text-input too; Qt's compose input context, the one it takes on X11,
# needs none, and a test types into the box as on X11.
export QT_IM_MODULE=compose

# Qt 6.4's Wayland plugin (Debian 12 has 6.4.2) reads frame callbacks on a thread of its own and
# takes no lock against a window hidden or destroyed on the main thread at that moment; the
# callback is then destroyed twice and libwayland aborts. The program's own windows wait for
# their frames (host/framesafety.h); a test that destroys windows of its own while they
# draw can still meet it, rarely. Such a run, ended by exactly that assertion, runs again, at
# most twice; every rerun is counted in QUENZAR1_WAYLAND_RERUNS (one line each, which
# scripts/run-tests.sh reports) and shown to ctest as a measurement. Any other failure, a crash
# included, fails the test, and so does the race itself in a test that is about it
# (QUENZAR1_WAYLAND_NO_RERUN).
qt_frame_race() {
    grep -q -E 'wl_proxy_unref: Assertion .proxy->(refcount > 0|flags & WL_PROXY_FLAG_DESTROYED). failed' "$1"
}
status=0
reruns=0
for attempt in 1 2 3; do
    set +e
    "$@" 2>&1 | tee "$scratch/output"
    status=${PIPESTATUS[0]}
    set -e
    [ $status -eq 134 ] && qt_frame_race "$scratch/output" && [ $attempt -lt 3 ] &&
        [ -z "${QUENZAR1_WAYLAND_NO_RERUN:-}" ] || break
    reruns=$((reruns + 1))
    echo "wayland.sh: run $attempt met Qt 6.4's frame-callback race (see above); running it again" >&2
    [ -n "${QUENZAR1_WAYLAND_RERUNS:-}" ] && echo "$(basename "$1")" >>"$QUENZAR1_WAYLAND_RERUNS"
done
[ $reruns -eq 0 ] ||
    echo "<CTestMeasurement type=\"numeric/double\" name=\"frame-callback reruns\">$reruns</CTestMeasurement>"
exit $status
