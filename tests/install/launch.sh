#!/usr/bin/env bash
# The installed program started through its bin link: its window appears, and the commands that
# reach files beside the program find them in lib/quenzar1, where the link leads, not in bin/:
# Home shows pages/start.html, Help... shows help/index.html, and File > New > Browser Window
# starts lib/quenzar1/quenzar1.
#
# The program reads no command line: the arguments it is started with here are Qt's own options,
# which would put its window on no display (-platform offscreen) and mirror it (-reverse).
#
# The page area is watched through Qt WebEngine's remote debugging server, which lists each
# page's address and title; the menus are driven with xdotool on the display the test runs on.
set -euo pipefail
prefix=$1
source_dir=$2
# shellcheck source=common.sh
. "$(dirname "$0")/common.sh"

[ -n "${DISPLAY:-}" ] || fail "no display: run it through tests/support/desktop.sh (ctest does)"
app_dir=$(realpath "$prefix/lib/quenzar1")
caption='^--==\[ Quenzar1 \]==--$'

# The programs this test started, each in its own session so its engine helpers end with it.
started=()
finish() {
    local pid
    for pid in "${started[@]}"; do
        kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true
    done
}
trap finish EXIT

# Every visible main window of the started program or of another program file from this
# install, as "window pid".
our_windows() {
    local w pid
    for w in $(xdotool search --onlyvisible --name "$caption" 2>/dev/null); do
        pid=$(xdotool getwindowpid "$w" 2>/dev/null) || continue
        if [ "$pid" = "$main_pid" ] || [ "$(readlink "/proc/$pid/exe")" = "$app_dir/quenzar1" ]; then
            echo "$w $pid"
        fi
    done
    return 0
}
window_count_is() { [ "$(our_windows | wc -l)" -eq "$1" ]; }

# A port below the kernel's range for outgoing connections (the loopback tests use many), held
# by no socket in any state.
port_free() { ! grep -qi "^ *[0-9]*: [0-9A-F]*:$(printf '%04X' "$1") " /proc/net/tcp /proc/net/tcp6; }
read -r first_ephemeral _ </proc/sys/net/ipv4/ip_local_port_range
span=$((first_ephemeral > 11000 ? first_ephemeral - 10000 : 1000))
port=$((10000 + RANDOM % span))
until port_free "$port"; do port=$((10000 + RANDOM % span)); done

# GET /json/list by hand, to need no HTTP client: the server keeps the connection open, so read
# just the Content-Length it announces. Byte counts, hence the C locale.
devtools_pages() {
    local LC_ALL=C line length=0 body='' got=1
    exec 3<>"/dev/tcp/127.0.0.1/$port" || return 1
    printf 'GET /json/list HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n' >&3
    while IFS= read -r -t 5 line <&3 && [ "${line%$'\r'}" ]; do
        [[ ${line,,} =~ ^content-length:\ *([0-9]+) ]] && length=${BASH_REMATCH[1]}
    done
    if [ "$length" -gt 0 ] && IFS= read -r -d '' -N "$length" -t 5 body <&3; then got=0; fi
    exec 3<&-
    [ "$got" -eq 0 ] && printf '%s\n' "$body"
}
devtools_up() { devtools_pages >/dev/null 2>&1; }
# The page area shows URL with the title its source file gives it: loaded, not an error page.
page_is() {
    local url=$1 title=$2 pages
    pages=$(devtools_pages 2>/dev/null) || return 1
    grep -qF "\"url\": \"$url\"" <<<"$pages" && grep -qF "\"title\": \"$title\"" <<<"$pages"
}
# wait_for_page FILE: the page area shows FILE of the program's folder.
wait_for_page() {
    local title
    title=$(sed -n 's|.*<title>\(.*\)</title>.*|\1|p' "$source_dir/$1")
    [ -n "$title" ] || fail "$1 has no title to recognise it by"
    wait_for "$1 in the page area" page_is "file://$app_dir/$1" "$title"
}

# Opens the File menu with a click on its title at the menu bar's left end, then goes on with
# keys: the captions have no mnemonics, and Left from File wraps round to the last menu.
menu() {
    xdotool mousemove --window "$main_window" 12 10 click 1
    xdotool key "$@"
}

QTWEBENGINE_REMOTE_DEBUGGING=127.0.0.1:$port setsid "$prefix/bin/quenzar1" -platform offscreen -reverse &
main_pid=$!
started+=("$main_pid")
wait_for "the program's window" window_count_is 1
read -r main_window window_pid <<<"$(our_windows)"
[ "$window_pid" = "$main_pid" ] || fail "the window belongs to $window_pid, not to the started $main_pid"
[ "$(readlink "/proc/$main_pid/exe")" = "$app_dir/quenzar1" ] ||
    fail "bin/quenzar1 started $(readlink "/proc/$main_pid/exe"), not $app_dir/quenzar1"
wait_for "the remote debugging server" devtools_up

# Navigate > Home (File, Left to Quenzar, Left to Navigate: Forward Back Reload Home).
menu Left Left Down Down Down Return
wait_for_page pages/start.html

# Quenzar > Help... (File, Left to Quenzar, its first item).
menu Left Return
wait_for_page help/index.html

# File > New > Browser Window.
menu Down Right Return
wait_for "a second window" window_count_is 2
child_pid=$(our_windows | awk -v main="$main_pid" '$2 != main { print $2 }')
started+=("$child_pid")
child_program=$(tr '\0' '\n' <"/proc/$child_pid/cmdline" | head -n 1)
[ "$child_program" = "$app_dir/quenzar1" ] ||
    fail "Browser Window started $child_program, not $app_dir/quenzar1"

kill -0 "$main_pid" 2>/dev/null || fail "the program ended by itself"
echo "started through $prefix/bin/quenzar1: window, start page, help index and Browser Window as expected"
