#!/usr/bin/env bash
# The house rules on includes, which the seams depend on:
#  - the windows (main_window/, about/, info_windows/) reach the platform only through host/'s
#    contracts: no page engine, message box, file dialog, process or windows.h, nothing of
#    host/qt/ or host/browser/, and nothing of app/, which stands above them (they name each
#    other by window_names/);
#  - host/ stands below the windows and app/ and includes none of them;
#  - host/browser/ is the only room that knows Qt WebEngine; host/qt/ (the desktop services)
#    never includes it, nor the engine; the page area never reaches into the forms runtime
#    (host/forms/): the rules every window keeps stand in host/ (framesafety, lastwindow);
#  - message boxes and file dialogs only in host/qt/ and host/browser/ (the page area's own
#    dialogs), processes only in host/qt/ (tests and benchmarks look into both on purpose);
#  - host/registry/registry_win32.cpp is the only file of the program that includes windows.h.
#   includes.sh SOURCE_DIR
set -euo pipefail
cd "${1:?source dir}"

engine='(QtWebEngine[A-Za-z]*/|<QWebEngine|"QWebEngine)'
dialogs='[</"](QMessageBox|QFileDialog|QInputDialog|QPrintDialog)[>"]'
process='[</"]QProcess[>"]'
windows_h='[<"]windows\.h[>"]'
violations=0

check() { # what, pattern, files...
    local what=$1 pattern=$2
    shift 2
    [ $# -gt 0 ] || return 0
    local hits
    hits=$(grep -HnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*.*$pattern" "$@" 2>/dev/null || true)
    if [ -n "$hits" ]; then
        echo "$what:"
        echo "$hits" | sed 's/^/  /'
        violations=$((violations + $(echo "$hits" | wc -l)))
    fi
}

sources() { find "$@" -type f \( -name '*.cpp' -o -name '*.h' \) | sort; }
mapfile -t windows < <(sources main_window about info_windows window_names)
mapfile -t hosts < <(sources host)
mapfile -t services < <(sources host/qt)
mapfile -t pagearea < <(sources host/browser)
mapfile -t program < <(sources app host window_names main_window about info_windows)
mapfile -t not_browser < <(printf '%s\n' "${program[@]}" | grep -v '^host/browser/')
mapfile -t not_dialogs < <(printf '%s\n' "${not_browser[@]}" | grep -v '^host/qt/')
mapfile -t not_services < <(printf '%s\n' "${program[@]}" | grep -v '^host/qt/')
mapfile -t not_win32 < <(printf '%s\n' "${program[@]}" | grep -v '^host/registry/registry_win32\.cpp$')

check "a window includes the page engine" "$engine" "${windows[@]}"
check "a window includes a dialog or a process" "$dialogs|$process" "${windows[@]}"
check "a window includes windows.h" "$windows_h" "${windows[@]}"
check "a window includes the desktop services of host/qt/" '"host/qt/' "${windows[@]}"
check "a window includes the page area of host/browser/" '"host/browser/' "${windows[@]}"
check "a window includes app/, which is above it" '"app/' "${windows[@]}"
check "host/ includes a window or app/, which are above it" \
    '"(app|main_window|about|info_windows|window_names)/' "${hosts[@]}"
check "the desktop services include the page area" '"host/browser/' "${services[@]}"
check "the page area includes the forms runtime" '"host/forms/' "${pagearea[@]}"
check "the page engine outside host/browser/" "$engine" "${not_browser[@]}"
check "a dialog outside host/qt/ and host/browser/" "$dialogs" "${not_dialogs[@]}"
check "a process outside host/qt/" "$process" "${not_services[@]}"
check "windows.h outside the advapi32 registry" "$windows_h" "${not_win32[@]}"

echo "includes: ${#program[@]} files of the program, $violations breaking the house rules"
[ "$violations" -eq 0 ]
