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
# moc includes each header by its path from the file it writes in the build folder, and the
# compiler keeps that path in the debug line tables as it is, "../" steps and all: from a build
# folder outside the sources it runs through wherever the two folders lie. So the build reads
# the sources through a link inside the build folder, from which they lie at the same steps
# wherever the folder is.
sources=$build/sources
mkdir -p "$build"
rm -f "$sources"
ln -s "$source_dir" "$sources"
# CMake reads no CPPFLAGS: they go with the compiler's flags. The folders are named by what they
# are, not where they lie: the sources, the build folder (later, so that it wins where it lies
# inside the sources) and the sources seen through the link (last, as it lies inside the build
# folder).
prefix_maps="-ffile-prefix-map=$source_dir=. -ffile-prefix-map=$build=build"
prefix_maps+=" -ffile-prefix-map=$sources=."
cxxflags="$(flag CXXFLAGS) $(flag CPPFLAGS) $prefix_maps"
ldflags=$(flag LDFLAGS)

cmake --preset release -S "$sources" -B "$build" -DCMAKE_CXX_FLAGS="$cxxflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" >/dev/null
rm -rf "$build/deb"
cpack --config "$build/CPackConfig.cmake" -B "$build/deb" >/dev/null
debs=("$build"/deb/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "package.sh: cpack made no single .deb" >&2; exit 1; }
echo "${debs[0]}"
