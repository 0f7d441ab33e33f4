#!/usr/bin/env bash
# An install to a prefix: the program's folder whole, the bin link, the desktop entry and the
# icon it names, the software centres' metadata, the manual page, the docs, and nothing else.
set -euo pipefail
prefix=$1
source_dir=$2
# shellcheck source=common.sh
. "$(dirname "$0")/common.sh"

check_layout "$prefix" "$source_dir"

entry=$prefix/share/applications/quenzar1.desktop
# Hints count too: a desktop entry is read by many menus, some stricter than others.
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"

key() { sed -n "s/^$1=//p" "$entry"; }
[ "$(key Name)" = Quenzar1 ] || fail "desktop entry Name is '$(key Name)'"
categories=";$(key Categories)"
for c in Network WebBrowser; do
    [[ $categories == *";$c;"* ]] || fail "desktop entry Categories lack $c: $(key Categories)"
done
# The menu starts what Exec names through PATH and shows the icon Icon names from the theme, so
# both must be what this install put in bin/ and in the theme. The program reads no command
# line, so Exec passes it no file or address (no field codes).
exec_line=$(key Exec)
[[ $exec_line != *%* ]] || fail "desktop entry Exec passes arguments: $exec_line"
[ -x "$prefix/bin/$exec_line" ] || fail "desktop entry Exec '$exec_line' is not the installed program"
icon=$(key Icon)
[ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
    fail "desktop entry Icon '$icon' is not the installed icon"

svg=$prefix/share/icons/hicolor/scalable/apps/quenzar1.svg
xmllint --noout "$svg" || fail "the icon is not well-formed XML"
root=$(xmllint --xpath 'concat(namespace-uri(/*), " ", local-name(/*))' "$svg")
[ "$root" = "http://www.w3.org/2000/svg svg" ] || fail "the icon's root element is '$root', not an SVG"
# What software centres read: valid AppStream (every hint counts, as for the desktop entry),
# launching this desktop entry, for this version.
metainfo=$prefix/share/metainfo/org.example.quenzar1.metainfo.xml
report=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) ||
    fail "appstreamcli validate: $report"
launchable=$(xmllint --xpath 'string(/component/launchable[@type="desktop-id"])' "$metainfo")
[ -f "$prefix/share/applications/$launchable" ] ||
    fail "the metainfo launches '$launchable', which is not the installed desktop entry"
release=$(xmllint --xpath 'string(/component/releases/release[1]/@version)' "$metainfo")
version=$(sed -n 's/^project(Quenzar1 VERSION \([^ ]*\).*/\1/p' "$source_dir/CMakeLists.txt")
[ "$release" = "$version" ] || fail "the metainfo's latest release is $release, not $version"

# The manual page, as man reads it: no warnings of groff's.
warnings=$(man --warnings -l "$prefix/share/man/man1/quenzar1.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man --warnings: $warnings"
# It tells a keyboard user the keys that are not obvious: the captions have no access keys, so
# F10 is the way into the menus, and Enter in the address box loads nothing.
keyboard=$(man -l "$prefix/share/man/man1/quenzar1.1.gz" 2>/dev/null | sed -n '/^KEYBOARD/,/^[A-Z]/p')
for key in F10 Tab Space Enter; do
    grep -qw "$key" <<<"$keyboard" || fail "the manual page's KEYBOARD section does not tell of $key"
done
echo "layout, desktop entry, icon, metainfo and manual page in $prefix are as expected"
