#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages twice from the same sources, without a compiler cache, and checks
# that every .deb (the program's and its debug symbols') and the source package come out byte
# for byte the same. The second build runs in a different, longer path, later, with another
# umask, time zone and locale, so that a build path, a build time, a file mode or a local
# setting that slipped into a package shows up as a difference. On a difference it says which
# files inside the packages differ (and shows them with diffoscope when that is installed).
#
#   check_reproducible.sh SOURCE_DIR WORK_DIR [JOBS]
set -eu
source_dir=$1
work=$2
jobs=${3:-2}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
rm -rf "$work"
mkdir -p "$work"
first=$work/first
second=$work/second/a/build/path/of/another/length

# Both builds start from one snapshot of the sources (what scripts/package.sh would copy), so
# that an edit in the checkout while the test runs cannot pass for a difference of the builds.
snapshot=$work/sources
"$source_dir/scripts/package.sh" --no-setup --copy-only "$snapshot" >/dev/null ||
    fail "the sources could not be copied"
sources=$(ls -d "$snapshot"/brackenshade-*/)

unset BRACKENSHADE_CCACHE
export DEB_BUILD_OPTIONS="nocheck parallel=$jobs"
(umask 022 && TZ=UTC LC_ALL=C.UTF-8 "$sources/scripts/package.sh" --no-setup "$first") ||
    fail "the first build failed"
(umask 002 && TZ=Pacific/Kiritimati LC_ALL=C "$sources/scripts/package.sh" --no-setup "$second") ||
    fail "the second build failed"

compared=0
different=()
for made in "$first"/*.deb "$first"/*.dsc "$first"/*.tar.xz; do
    name=$(basename "$made")
    [ -f "$second/$name" ] || fail "the second build made no $name"
    compared=$((compared + 1))
    cmp -s "$made" "$second/$name" || different+=("$name")
done
[ "$compared" -ge 3 ] || fail "too few packages were made: $(ls "$first")"

for name in "${different[@]}"; do
    echo "$name differs between the builds" >&2
    case $name in
    *.deb)
        for build in "$first" "$second"; do
            mkdir -p "$build/unpacked/$name/control"
            dpkg-deb -R "$build/$name" "$build/unpacked/$name/control" 2>/dev/null
            dpkg-deb --fsys-tarfile "$build/$name" | tar -tv --full-time >"$build/unpacked/$name.list"
        done
        diff "$first/unpacked/$name.list" "$second/unpacked/$name.list" >&2 || true
        diff -rq "$first/unpacked/$name" "$second/unpacked/$name" >&2 || true
        ;;
    esac
    if command -v diffoscope >/dev/null; then
        diffoscope --text - "$first/$name" "$second/$name" >&2 || true
    fi
done
[ ${#different[@]} -eq 0 ] || fail "the packages are not reproducible: ${different[*]}"
echo "$compared packages built twice came out identical: $(cd "$first" && ls *.deb *.dsc *.tar.xz | tr '\n' ' ')"
