# Sourced by the test desktops (desktop.sh, wayland.sh): starts an X server that picks a free
# display number itself and writes it once it accepts connections.
#   start_xvfb NAME SCRATCH XVFB-OPTIONS...
# sets xvfb_pid and number (the display's number), or ends the script with Xvfb's log.
# Each step of a desktop's start has the tests' one timeout (polls).
source "$(dirname "${BASH_SOURCE[0]}")/timeout.sh"
start_xvfb() {
    local name=$1 folder=$2
    shift 2
    : >"$folder/display"
    Xvfb -displayfd 3 "$@" -nolisten tcp -noreset 3>>"$folder/display" >"$folder/xvfb.log" 2>&1 &
    xvfb_pid=$!
    number=''
    for _ in $(seq "$polls"); do
        number=$(tr -dc 0-9 <"$folder/display")
        [ -n "$number" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.05
    done
    if [ -z "$number" ]; then
        echo "$name: Xvfb did not start" >&2
        cat "$folder/xvfb.log" >&2
        exit 1
    fi
}
