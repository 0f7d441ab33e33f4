#!/usr/bin/env bash
# Debian's own checks of the .deb. One warning is accepted: the program has no manual page (it
# takes no options; its help pages are in the program).
set -euo pipefail
deb_dir=$1
debs=("$deb_dir"/*.deb)
[ -f "${debs[0]}" ] || { echo "FAIL: no .deb in $deb_dir" >&2; exit 1; }
lintian --display-info --fail-on error,warning --suppress-tags no-manual-page "${debs[0]}"
