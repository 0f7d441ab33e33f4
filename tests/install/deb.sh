#!/usr/bin/env bash
# The .deb: its control fields, dependencies that cover every library the program links
# against plus the engine's helper process, and its files, installed with dpkg into a scratch
# root (the layout under /usr, plus Debian's copyright and changelog) and removed again.
set -euo pipefail
deb_dir=$1
source_dir=$2
version=$3
# shellcheck source=common.sh
. "$(dirname "$0")/common.sh"

debs=("$deb_dir"/*.deb)
deb=${debs[0]}
[ -f "$deb" ] || fail "no .deb in $deb_dir"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

field() { dpkg-deb -f "$deb" "$1"; }
for expected in "Package=quenzar1" "Version=$version" "Section=web" \
    "Architecture=$(dpkg --print-architecture)" \
    "Maintainer=The Quenzar1 developers <dev@example.org>"; do
    [ "$(field "${expected%%=*}")" = "${expected#*=}" ] ||
        fail "${expected%%=*} is '$(field "${expected%%=*}")', not '${expected#*=}'"
done
[ -n "$(field Description | sed 1d)" ] || fail "the package has no long description"

# Every entry lists the package itself; alternatives (a | b) count for each of their names.
names() { field "$1" | sed 's/[,|]/\n/g' | sed 's/(.*//; s/[[:space:]]//g' | sed '/^$/d'; }
depends=$(names Depends | sort -u)
echo "Depends: $(field Depends)"
echo "Recommends: $(field Recommends)"
twice=$(names Depends | sort | uniq -d)
[ -z "$twice" ] || fail "Depends names $(echo $twice) more than once: $(field Depends)"
# On a Wayland desktop the program needs Qt's Wayland platform to run as a Wayland client.
names Recommends | grep -qx qt6-wayland || names Depends | grep -qx qt6-wayland ||
    fail "neither Depends nor Recommends has qt6-wayland"

dpkg-deb -c "$deb" >"$scratch/contents"
if grep -v ' root/root ' "$scratch/contents"; then fail "files not owned by root"; fi
grep -qF './usr/bin/quenzar1 -> ../lib/quenzar1/quenzar1' "$scratch/contents" ||
    fail "the package has no relative link usr/bin/quenzar1"

# A scratch root with an empty dpkg database of its own: the real system stays untouched. Its
# lack of every dependency is expected.
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(fakeroot)
"${as_root[@]}" dpkg --root="$root" --force-depends --force-not-root -i "$deb" >"$scratch/dpkg.log" 2>&1 ||
    { cat "$scratch/dpkg.log" >&2; fail "dpkg could not install the package into a scratch root"; }
check_layout "$root/usr" "$source_dir" share/doc/quenzar1/copyright share/doc/quenzar1/changelog.gz

# The dependencies are computed from the program: each library it links against must come
# from a package in Depends.
program=$root/usr/lib/quenzar1/quenzar1
ldd "$program" >"$scratch/ldd"
for soname in $(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    path=$(awk -v so="$soname" '$1 == so && $2 == "=>" { print $3 }' "$scratch/ldd")
    [ -n "$path" ] || fail "$soname is not found on this system"
    owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "/usr$path" 2>/dev/null || dpkg -S "${path#/usr}") ||
        fail "no package owns $path"
    owner=${owner%%:*}
    grep -qx "$owner" <<<"$depends" || fail "Depends lacks $owner, which provides $soname"
done
# The page area's library, and the engine's helper process, which no library names.
for p in libqt6webenginewidgets6 libqt6webenginecore6-bin; do
    grep -qx "$p" <<<"$depends" || fail "Depends lacks $p"
done

"${as_root[@]}" dpkg --root="$root" --force-not-root --purge quenzar1 >"$scratch/dpkg.log" 2>&1 ||
    { cat "$scratch/dpkg.log" >&2; fail "dpkg could not remove the package"; }
left=$(find "$root" -mindepth 1 ! -path "$root/var" ! -path "$root/var/*")
[ -z "$left" ] || fail "removing the package left: $left"
echo "$(basename "$deb"): fields, dependencies, install and removal as expected"
