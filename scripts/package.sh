#!/usr/bin/env bash
# Builds the .deb as Debian builds a package: the release preset (optimised), compiled and linked
# with Debian's build flags with every hardening feature on (dpkg-buildflags: fortify, the
# stack protector, relro and bind now), no path of this machine in the program, and the files
# dated by the latest changelog entry, so that the same sources give the same bytes in whatever
# folder they are built. Prints the path of the .deb.
#   package.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -eq 1 ] || {
    echo "usage: package.sh BUILD_DIR" >&2
    exit 2
}
source_dir=$PWD
build=$(realpath -m "$1")

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l packaging/changelog -S Timestamp)
flag() { dpkg-buildflags --get "$1"; }
# CMake reads no CPPFLAGS: they go with the compiler's flags. The folders are named by what they
# are, not where they lie: the build folder (last, so that it wins where it lies inside the
# sources) and the sources.
prefix_maps="-ffile-prefix-map=$source_dir=. -ffile-prefix-map=$build=build"
cxxflags="$(flag CXXFLAGS) $(flag CPPFLAGS) $prefix_maps"
ldflags=$(flag LDFLAGS)

cmake --preset release -B "$build" -DCMAKE_CXX_FLAGS="$cxxflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" >/dev/null
rm -rf "$build/deb"
cpack --config "$build/CPackConfig.cmake" -B "$build/deb" >/dev/null
debs=("$build"/deb/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "package.sh: cpack made no single .deb" >&2; exit 1; }
echo "${debs[0]}"
