#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian source and binary packages with scripts/package.sh (dpkg-buildpackage, the
# tests left to CTest), then checks them as a distribution and a user would meet them: lintian
# on both at --pedantic (no tag at all but the justified overrides), the version against the
# program's, the package's files, its fields and dependencies, the programs' hardening, the
# links of its README, the desktop metadata validators, and the command-line tool run from the
# unpacked package.
#
#   check_package.sh SOURCE_DIR OUT_DIR VERSION [JOBS]
set -eu
source_dir=$1
out=$2
version=$3
jobs=${4:-2}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/brackenshade-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The Debian version is the program's own (a native package: no Debian revision).
package_version=$(cd "$source_dir" && dpkg-parsechangelog -S Version)
[ "$package_version" = "$version" ] ||
    fail "debian/changelog says $package_version, the program is $version"

# The same path every run, so that the compiler cache serves the next run.
if command -v ccache >/dev/null; then
    export BRACKENSHADE_CCACHE
    BRACKENSHADE_CCACHE=$(command -v ccache)
fi
DEB_BUILD_OPTIONS="nocheck parallel=$jobs" "$source_dir/scripts/package.sh" --no-setup "$out" ||
    fail "the packages could not be built"
arch=$(dpkg --print-architecture)
deb=$out/brackenshade_${version}_$arch.deb
for made in "$deb" "$out/brackenshade_$version.dsc" "$out/brackenshade_$version.tar.xz" \
    "$out/brackenshade_${version}_$arch.changes"; do
    [ -f "$made" ] || fail "no $(basename "$made"); made: $(ls "$out")"
done

# lintian on the source and binary packages at once, every tag shown: only the overrides (each
# with its reason in debian/) may stay silent.
if command -v lintian >/dev/null; then
    report=$(lintian --pedantic -I -E "$out/brackenshade_${version}_$arch.changes" 2>&1) ||
        fail "lintian failed:
$report"
    tags=$(echo "$report" | grep -E '^[EWIPXC]: ' || true)
    [ -z "$tags" ] || fail "lintian reports:
$tags"
fi

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in \
    ./usr/bin/brackenshade \
    ./usr/bin/brackenshade-cli \
    ./usr/share/man/man1/brackenshade.1.gz \
    ./usr/share/man/man1/brackenshade-cli.1.gz \
    ./usr/share/bash-completion/completions/brackenshade-cli \
    ./usr/share/doc/brackenshade/copyright \
    ./usr/share/doc/brackenshade/changelog.gz \
    ./usr/share/doc/brackenshade/README.md \
    ./usr/share/doc/brackenshade/docs/format.md \
    ./usr/share/applications/brackenshade.desktop \
    ./usr/share/icons/hicolor/48x48/apps/brackenshade.png \
    ./usr/share/icons/hicolor/256x256/apps/brackenshade.png \
    ./usr/share/metainfo/io.github.brackenshade.Brackenshade.metainfo.xml \
    ./usr/share/brackenshade/brackenshade.png \
    ./usr/share/brackenshade/brackenshade@2x.png \
    ./usr/share/brackenshade/help/index.html; do
    echo "$contents" | grep -qxF "$file" || fail "the package lacks $file"
done
# The pictures are compressed (PNG), not Windows bitmaps.
if echo "$contents" | grep -qi '\.bmp$'; then
    fail "the package holds bitmaps: $(echo "$contents" | grep -i '\.bmp$' | tr '\n' ' ')"
fi

depends=$(dpkg-deb -f "$deb" Depends)
case $depends in
*libqt6widgets6*libstdc++6*) ;;
*) fail "dependencies not computed from the programs: $depends" ;;
esac
# Without bash-completion the completion the package installs is never loaded.
case $(dpkg-deb -f "$deb" Recommends) in
*bash-completion*) ;;
*) fail "bash-completion is not recommended" ;;
esac
# No placeholder address in any field or file.
if dpkg-deb -f "$deb" | grep -q 'example\.'; then
    fail "a control field holds a placeholder address: $(dpkg-deb -f "$deb" | grep 'example\.')"
fi

recommends=$(dpkg-deb -f "$deb" Recommends)
case $recommends in
*qt6-wayland*) ;;
*) fail "the package does not recommend Qt's Wayland platform: $recommends" ;;
esac

root=$scratch/root
dpkg -x "$deb" "$root"
for program in brackenshade brackenshade-cli; do
    if readelf -S "$root/usr/bin/$program" | grep -qE '\.symtab|\.debug_'; then
        fail "$program is not stripped"
    fi
done
# A free licence, in the machine-readable form, and no trace of the old proprietary notice.
copyright=$root/usr/share/doc/brackenshade/copyright
head -n 1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not machine-readable"
grep -q '^License: GPL-3+$' "$copyright" || fail "the copyright file names no GPL-3+"
if grep -rqi 'LicenseRef-proprietary' "$root"; then
    fail "a proprietary licence is named in $(grep -rli 'LicenseRef-proprietary' "$root" | tr '\n' ' ')"
fi
# Every file's time is at most the changelog's (SOURCE_DATE_EPOCH), not the build's.
epoch=$(cd "$source_dir" && dpkg-parsechangelog -S Timestamp)
newer=$(find "$root" -newermt "@$epoch")
[ -z "$newer" ] || fail "files newer than the changelog: $newer"
if grep -rl 'example\.org' "$root" >/dev/null; then
    fail "placeholder addresses in $(grep -rl 'example\.org' "$root" | tr '\n' ' ')"
fi
# Debian's hardening: position-independent, full RELRO with immediate binding, stack protector
# and fortified functions (their names stay among the dynamic symbols of a stripped program).
for program in brackenshade brackenshade-cli; do
    binary=$root/usr/bin/$program
    readelf -h "$binary" | grep -q 'Type:.*DYN' || fail "$program is not position-independent"
    readelf -l "$binary" | grep -q 'GNU_RELRO' || fail "$program has no RELRO"
    readelf -d "$binary" | grep -qE 'BIND_NOW|FLAGS.*NOW' || fail "$program is not bound now"
    symbols=$(readelf --dyn-syms -W "$binary")
    echo "$symbols" | grep -q '__stack_chk_fail' || fail "$program has no stack protector"
    echo "$symbols" | grep -qE '__[a-z_]+_chk@' || fail "$program uses no fortified function"
done
# The installed README's relative links lead to files of the package.
doc=$root/usr/share/doc/brackenshade
for link in $(grep -oE '\]\([^)#]+\)' "$doc/README.md" | sed -E 's/^\]\((.*)\)$/\1/' | grep -v '://'); do
    [ -e "$doc/$link" ] || fail "the installed README links to $link, which the package lacks"
done
said=$("$root/usr/bin/brackenshade-cli" --version)
[ "$said" = "brackenshade-cli $version" ] || fail "--version from the package said: $said"

# The autopkgtest: the round trip as an ordinary user, with the unpacked programs.
tmp=$scratch/round-trip
mkdir "$tmp"
if [ "$(id -u)" = 0 ]; then
    chmod 755 "$scratch"
    chown nobody "$tmp"
    setpriv --reuid=nobody --regid=nogroup --clear-groups env -i PATH="$root/usr/bin:/usr/bin:/bin" \
        AUTOPKGTEST_TMP="$tmp" HOME="$tmp" "$source_dir/debian/tests/round-trip" ||
        fail "the round trip failed"
else
    env PATH="$root/usr/bin:$PATH" AUTOPKGTEST_TMP="$tmp" "$source_dir/debian/tests/round-trip" ||
        fail "the round trip failed"
fi

if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/usr/share/applications/brackenshade.desktop" ||
        fail "desktop-file-validate found errors"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net \
        "$root/usr/share/metainfo/io.github.brackenshade.Brackenshade.metainfo.xml" ||
        fail "appstreamcli found errors"
fi
echo "$(basename "$deb"): every check passed"
