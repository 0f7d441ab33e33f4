#!/usr/bin/env bash
# Debian's own checks of the .deb: no error and no warning.
set -euo pipefail
deb_dir=$1
debs=("$deb_dir"/*.deb)
[ -f "${debs[0]}" ] || { echo "FAIL: no .deb in $deb_dir" >&2; exit 1; }
lintian --display-info --fail-on error,warning "${debs[0]}"
