# shellcheck shell=bash
# Sourced by the test scripts: the tests' one timeout (timeout.h) in milliseconds, and polls,
# how many times a step (a display, a window manager, a bus that starts) is looked at within it
# when it is looked at every 50 ms.
timeout_ms=$(sed -n 's/^constexpr int Timeout = \([0-9]*\);.*/\1/p' \
    "$(dirname "${BASH_SOURCE[0]}")/timeout.h")
polls=$((timeout_ms / 50))
