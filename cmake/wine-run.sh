#!/bin/sh
# Runs one Windows program under Wine, for CTest (CMAKE_CROSSCOMPILING_EMULATOR): in a Wine
# prefix made for this run alone and removed after it, so runs share nothing and leave nothing
# behind. The program's exit status is this script's.
#
#   wine-run.sh PROGRAM.exe [ARGUMENT...]

if [ $# -lt 1 ]; then
    echo "usage: wine-run.sh PROGRAM.exe [ARGUMENT...]" >&2
    exit 2
fi
for tool in wine wineserver timeout; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "wine-run: $tool is not installed (scripts/setup.sh installs wine and wine64)" >&2
        exit 1
    fi
done

work=$(mktemp -d -t quenzar1-wine.XXXXXX) || exit 1
export WINEPREFIX="$work/prefix"
export WINEDEBUG=-all
# No Mono or Gecko installer dialogs, no menu entries written to the user's desktop, no window.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
mkdir "$WINEPREFIX" || exit 1

# In the background and waited for, so that a signal ends this script (and with it the prefix)
# at once instead of after the program.
in_background() {
    "$@" &
    wait $!
}

stop() {
    # This prefix's server only, and all its processes with it.
    wineserver -k >/dev/null 2>&1
    wineserver -w >/dev/null 2>&1
    rm -rf "$work"
}
trap stop EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# The services the first Wine call starts keep its output open for as long as the server runs,
# so that output goes to a file rather than to whoever waits for the end of ours (CTest). The
# server waits for the program instead of starting anew; should this script die without
# stopping it, it stops by itself a minute after the last program ended.
if ! wineserver -p60 </dev/null >"$work/boot.log" 2>&1 \
    || ! in_background timeout 60 wine wineboot -i </dev/null >>"$work/boot.log" 2>&1; then
    echo "wine-run: could not make a Wine prefix:" >&2
    cat "$work/boot.log" >&2
    exit 1
fi

in_background timeout 60 wine "$@" </dev/null >"$work/stdout" 2>"$work/stderr"
status=$?
cat "$work/stdout"
cat "$work/stderr" >&2
if [ $status -eq 124 ]; then
    echo "wine-run: $1 did not end within a minute" >&2
fi
exit $status
