#!/usr/bin/env bash
# The house rules on includes, which the seams depend on:
#  - the windows (main_window/, about/, info_windows/) reach the platform only through host/'s
#    contracts: no page engine, message box, file dialog, process or windows.h, nothing of
#    host/qt/ and nothing of app/, which stands above them (they name each other by
#    window_names/);
#  - host/qt/ is the only room of the program that knows Qt WebEngine, message boxes, file
#    dialogs and processes (tests and benchmarks look into it on purpose);
#  - host/registry/registry_win32.cpp is the only file of the program that includes windows.h.
#   includes.sh SOURCE_DIR
set -euo pipefail
cd "${1:?source dir}"

engine='(QtWebEngine[A-Za-z]*/|<QWebEngine|"QWebEngine)'
dialogs='[</"](QMessageBox|QFileDialog|QProcess|QInputDialog|QPrintDialog)[>"]'
windows_h='[<"]windows\.h[>"]'
violations=0

check() { # what, pattern, files...
    local what=$1 pattern=$2
    shift 2
    local hits
    hits=$(grep -HnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*.*$pattern" "$@" 2>/dev/null || true)
    if [ -n "$hits" ]; then
        echo "$what:"
        echo "$hits" | sed 's/^/  /'
        violations=$((violations + $(echo "$hits" | wc -l)))
    fi
}

mapfile -t windows < <(find main_window about info_windows -type f \( -name '*.cpp' -o -name '*.h' \))
mapfile -t program < <(find app host window_names main_window about info_windows -type f \( -name '*.cpp' -o -name '*.h' \) -not -path 'host/qt/*')
mapfile -t not_win32 < <(printf '%s\n' "${program[@]}" | grep -v '^host/registry/registry_win32\.cpp$')

check "a window includes the page engine" "$engine" "${windows[@]}"
check "a window includes a dialog or a process" "$dialogs" "${windows[@]}"
check "a window includes windows.h" "$windows_h" "${windows[@]}"
check "a window includes an implementation of host/qt/" '"host/qt/' "${windows[@]}"
check "a window includes app/, which is above it" '"app/' "${windows[@]}" window_names/*.h
check "the page engine outside host/qt/" "$engine" "${program[@]}"
check "a dialog or a process outside host/qt/" "$dialogs" "${program[@]}"
check "windows.h outside the advapi32 registry" "$windows_h" "${not_win32[@]}"

echo "includes: ${#program[@]} files of the program outside host/qt/, $violations breaking the house rules"
[ "$violations" -eq 0 ]
