#!/usr/bin/env bash
# Installs the Debian 12 packages Quenzar1 needs and the machine lacks, by need:
#   setup.sh run    what building and running the program need (make run)
#   setup.sh check  that and what the everyday tests use (make check): the test desktop (a
#                   headless display, its window manager, the X tools), the accessibility tools,
#                   the lint tests' tools
#   setup.sh test   that and every tool the other tests use (make test): the Wayland session,
#                   the Windows build under Wine, the sanitizers' and the fuzzer's compiler, the
#                   install and package checks
#   setup.sh bench  that and the benchmarks' own tools: their pictures and their peer, another
#                   browser on Qt's engine (make bench)
# Idempotent: when all packages are present it does nothing and asks for no rights.
set -euo pipefail
need=${1:-test}

run_packages=(
    # build
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-svg-dev libgl-dev libxcb1-dev
    # the start-up of the engine's certificate store and of the session bus (libnss3, libdbus-1)
    libnss3-dev libdbus-1-dev
    # run: the engine's helper process and resources come with libqt6webenginecore6
    libqt6webenginecore6-bin qt6-qpa-plugins fonts-dejavu-core fonts-liberation
    # a Wayland session's own platform, rather than X11 through XWayland
    qt6-wayland
    # printing: a page goes to a printer as a job of the print system (libcups)
    libcups2-dev
    # what the forms runtime asks a Wayland compositor itself (host/forms/waylandwindows.h): the
    # client library and the activation protocol's description, and Qt's platform interface,
    # which hands out Qt's own connection
    libwayland-dev wayland-protocols qt6-base-private-dev
)
check_packages=(
    # the desktop of the window and end-to-end tests and of the benchmarks: a headless display
    # with a window manager and a session bus, the X tools that read its windows, and input
    xvfb xauth openbox dbus-daemon x11-utils xdotool
    # the tests' reader of the pointer's picture on that display (XFixes)
    libxfixes-dev
    # the accessibility tests: a session bus, the accessibility bus and Python's reader of it,
    # and a screen reader speaking to a speech server's dummy voice
    dbus-bin libglib2.0-bin at-spi2-core python3-pyatspi orca speech-dispatcher
    # libdbus's own session bus where none answers (dbus-launch), which the program must not
    # start: the no-bus cases of tst_nowrites have a point only where it could
    dbus-x11
    # a user's sound server, which a page's sound must reach (tst_nowrites)
    pulseaudio
    # desktops with a dark palette: GTK's theme through Qt's GTK platform theme, and qt6ct
    # (tst_colourscheme)
    qt6-gtk-platformtheme qt6ct
    # the accessibility tests', the lint tests' and the benchmarks' scripts
    python3
    # the format check
    clang-format
    # a self-signed certificate for the page area's certificate test
    openssl
    # a page's location as desktops have it: Qt Positioning's plug-ins (its GeoClue2 one among
    # them) and the desktop's location service, which the location test runs on a bus of its own
    libqt6positioning6-plugins geoclue-2.0
    # the printing test's print system: a print server of its own with a PDF printer, and the
    # reader of what it printed
    cups printer-driver-cups-pdf poppler-utils
)
test_packages=(
    # the Wayland session of the Wayland tests: weston's headless compositor and its tools, and
    # the compositors of GNOME and KDE, which the cases of focus and activation run under too
    weston mutter kwin-wayland
    # the Windows build of the registry reader, run under Wine
    g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine wine64
    # sanitizers and fuzzing
    clang-14 libfuzzer-14-dev libclang-rt-14-dev
    # install and package checks (hardening-check comes with devscripts)
    desktop-file-utils dpkg-dev fakeroot file lintian libxml2-utils appstream man-db devscripts
)

bench_packages=(
    # the benchmarks' pictures
    gnuplot-nox
    # the peer the benchmark reports beside the bare view, for information
    falkon
)

case $need in
run) packages=("${run_packages[@]}") ;;
check) packages=("${run_packages[@]}" "${check_packages[@]}") ;;
test) packages=("${run_packages[@]}" "${check_packages[@]}" "${test_packages[@]}") ;;
bench)
    packages=("${run_packages[@]}" "${check_packages[@]}" "${test_packages[@]}"
        "${bench_packages[@]}")
    ;;
*)
    echo "usage: setup.sh run|check|test|bench" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    run=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    run=(sudo)
elif command -v sudo >/dev/null 2>&1 && [ -t 0 ]; then
    run=(sudo)
else
    echo "setup: these Debian packages are missing: ${missing[*]}" >&2
    echo "setup: install them as root (apt-get install ${missing[*]}), or run this again where sudo works." >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${run[@]}" apt-get update
"${run[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
