# shellcheck shell=bash
# What the install tests share: failing with a message, waiting for a condition, and the check
# of an installed tree against the layout the program needs.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Retries a command until it succeeds; the limit only stops a test that would otherwise hang.
wait_for() {
    local what=$1
    shift
    local deadline=$((SECONDS + 60))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "gave up waiting for $what"
        sleep 0.2
    done
}

# The sizes of the program icon's pictures in the hicolor theme, beside the scalable one: those
# desktops look up, from a menu's 16 to a launcher's 256.
theme_icon_sizes='16 22 24 32 48 64 128 256'

# The files (and the link) an install to a prefix must hold, relative to the prefix: the
# program's folder whole, with every help page and every page of the page area beside the
# program.
expected_files() {
    local source_dir=$1
    echo bin/quenzar1
    echo lib/quenzar1/quenzar1
    (cd "$source_dir" && find help pages -type f) | sed 's|^|lib/quenzar1/|'
    echo share/applications/quenzar1.desktop
    echo share/icons/hicolor/scalable/apps/quenzar1.svg
    local size
    for size in $theme_icon_sizes; do
        echo "share/icons/hicolor/${size}x${size}/apps/quenzar1.png"
    done
    echo share/metainfo/org.example.quenzar1.metainfo.xml
    echo share/man/man1/quenzar1.1.gz
    echo share/doc/quenzar1/README.md
    echo share/doc/quenzar1/LICENSE
}

# check_layout PREFIX SOURCE_DIR [EXTRA...]: the installed tree under PREFIX holds exactly the
# expected files plus EXTRA, copied unchanged from the sources, readable by everyone, with the
# bin link relative and leading to the program.
check_layout() {
    local prefix=$1 source_dir=$2
    shift 2
    [ -d "$prefix" ] || fail "nothing installed in $prefix"

    local expected actual
    expected=$({ expected_files "$source_dir"; [ $# -eq 0 ] || printf '%s\n' "$@"; } | sort)
    actual=$(cd "$prefix" && find . -mindepth 1 ! -type d | sed 's|^\./||' | sort)
    if [ "$expected" != "$actual" ]; then
        diff <(echo "$expected") <(echo "$actual") | sed -n 's/^< /missing: /p; s/^> /unexpected: /p' >&2
        fail "the installed files in $prefix are not the expected ones"
    fi

    # A relative link keeps working in a staging folder, under DESTDIR and in a moved prefix.
    local link=$prefix/bin/quenzar1 program=$prefix/lib/quenzar1/quenzar1
    [ -L "$link" ] || fail "bin/quenzar1 is not a link"
    [ "$(readlink "$link")" = ../lib/quenzar1/quenzar1 ] ||
        fail "bin/quenzar1 links to $(readlink "$link"), not ../lib/quenzar1/quenzar1"
    [ "$(realpath "$link")" = "$(realpath "$program")" ] || fail "bin/quenzar1 does not resolve"

    file -b "$program" | grep -q '^ELF .* executable' || fail "the program is not an ELF executable"
    # A runpath would let libraries beside the program (or a build folder) shadow the system Qt.
    if readelf -d "$program" | grep -E 'R(UN)?PATH'; then
        fail "the installed program keeps a library search path"
    fi

    local pair
    for pair in share/applications/quenzar1.desktop:packaging/quenzar1.desktop \
        share/icons/hicolor/scalable/apps/quenzar1.svg:resources/quenzar1.svg \
        share/metainfo/org.example.quenzar1.metainfo.xml:packaging/org.example.quenzar1.metainfo.xml \
        share/doc/quenzar1/README.md:README.md share/doc/quenzar1/LICENSE:LICENSE; do
        cmp -s "$prefix/${pair%%:*}" "$source_dir/${pair#*:}" || fail "${pair%%:*} differs from ${pair#*:}"
    done
    local size icon
    for size in $theme_icon_sizes; do
        icon=$prefix/share/icons/hicolor/${size}x${size}/apps/quenzar1.png
        file -b "$icon" | grep -q "^PNG image data, $size x $size, 8-bit/color RGBA" ||
            fail "$icon is not a $size by $size picture with transparency: $(file -b "$icon")"
    done
    zcat "$prefix/share/man/man1/quenzar1.1.gz" | cmp -s - "$source_dir/packaging/quenzar1.1" ||
        fail "share/man/man1/quenzar1.1.gz differs from packaging/quenzar1.1"
    local f
    while read -r f; do
        cmp -s "$prefix/lib/quenzar1/$f" "$source_dir/$f" || fail "lib/quenzar1/$f differs from $f"
    done < <(cd "$source_dir" && find help pages -type f)

    local wrong
    wrong=$(find "$prefix" -mindepth 1 \( -type d ! -perm 755 \) -o \( -type f ! -path "$program" ! -perm 644 \) \
        -o \( -path "$program" ! -perm 755 \))
    [ -z "$wrong" ] || fail "wrong permissions: $wrong"
}
