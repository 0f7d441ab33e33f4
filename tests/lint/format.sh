#!/usr/bin/env bash
# Every C++ file of the tree is formatted as .clang-format says; lists the files that are not,
# with the first lines clang-format would change.
#   format.sh SOURCE_DIR CLANG_FORMAT
set -euo pipefail
cd "${1:?source dir}"
clang_format=${2:?clang-format}

mapfile -t files < <(find about app bench host info_windows main_window tests window_names \
    -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
bad=0
for f in "${files[@]}"; do
    if ! diff -q "$f" <("$clang_format" --style=file "$f") >/dev/null; then
        echo "not formatted: $f"
        diff -u "$f" <("$clang_format" --style=file "$f") | sed -n '3,12p'
        bad=$((bad + 1))
    fi
done
echo "format: ${#files[@]} files, $bad not formatted (clang-format -i fixes them)"
[ "$bad" -eq 0 ]
