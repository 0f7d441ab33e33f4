#!/usr/bin/env bash
# The .deb as make package builds it (scripts/package.sh: the release preset with Debian's
# build flags), built twice from two copies of the sources in folders of other names and depths,
# one in the build folder inside its sources (make package), the other in a build folder
# elsewhere (make package BUILD_ROOT=...): the two packages are the same bytes, and the program
# in them is hardened as hardening-check asks and carries no path of the folder it was built
# in. One of them goes to DEB_DIR for the tests of its contents.
#   package.sh SOURCE_DIR DEB_DIR
set -euo pipefail
source_dir=$1
deb_dir=$2
# shellcheck source=common.sh
. "$(dirname "$0")/common.sh"
command -v hardening-check >/dev/null 2>&1 || fail "hardening-check is missing (scripts/setup.sh test installs devscripts)"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The sources without a build of them.
copy() {
    mkdir -p "$1"
    tar -C "$source_dir" --exclude-vcs --exclude=./build --exclude=./.cache \
        --exclude=./bench/results -cf - . | tar -C "$1" -xf -
}
first=$scratch/one/quenzar1
second=$scratch/two/deeper/src
copy "$first"
copy "$second"
deb_one=$(bash "$first/scripts/package.sh" "$first/build/release")
deb_two=$(bash "$second/scripts/package.sh" "$scratch/elsewhere/build/release")
[ "$(basename "$deb_one")" = "$(basename "$deb_two")" ] ||
    fail "the two builds named their packages $(basename "$deb_one") and $(basename "$deb_two")"
if ! cmp -s "$deb_one" "$deb_two"; then
    # What differs, for the one who has to find out why.
    diff <(dpkg-deb -c "$deb_one") <(dpkg-deb -c "$deb_two") >&2 || true
    mkdir -p "$scratch/x1" "$scratch/x2"
    dpkg-deb -x "$deb_one" "$scratch/x1"
    dpkg-deb -x "$deb_two" "$scratch/x2"
    diff -rq "$scratch/x1" "$scratch/x2" >&2 || true
    fail "two builds of the same sources in two folders gave packages of different bytes"
fi

root=$scratch/root
dpkg-deb -x "$deb_one" "$root"
program=$root/usr/lib/quenzar1/quenzar1
# Debian 12 builds nothing with control-flow protection's mark (its C library's start files do
# not carry it), so that one check is left out; PIE, the stack protector, fortify, relro and
# bind now are asked for.
hardening-check --nocfprotection "$program" || fail "hardening-check failed on the packaged program"
if grep -a -q -e "$scratch" "$program"; then
    fail "the packaged program carries the path of the folder it was built in: $(grep -a -o -e "$scratch[^[:space:]]*" "$program" | head -n 3)"
fi

rm -rf "$deb_dir"
mkdir -p "$deb_dir"
cp "$deb_one" "$deb_dir/"
echo "$(basename "$deb_one"): the same bytes from two folders, hardened, no build path"
