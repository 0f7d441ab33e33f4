#!/usr/bin/env bash
# Builds the .deb from the build folder into OUT_DIR, away from the build folder's own package.
set -euo pipefail
cpack=$1
build_dir=$2
out_dir=$3
rm -rf "$out_dir"
"$cpack" --config "$build_dir/CPackConfig.cmake" -B "$out_dir"
debs=("$out_dir"/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "FAIL: cpack made no single .deb in $out_dir" >&2
    exit 1
fi
