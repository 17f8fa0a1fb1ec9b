#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from a build tree with CPack (no rebuild: CPack installs what the
# build made, stripping the programs), then checks it as a user would meet it: its name, its
# files, its dependencies, the programs' hardening, the links of its README, lintian's errors
# and hardening tags, the desktop metadata validators, and the command-line tool run from the
# unpacked package.
#
#   check_package.sh BUILD_DIR VERSION
set -eu
build=$1
version=$2
fortified=${3:-1} # 0 for builds without checked buffer functions (sanitizers, Debug)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/brackenshade-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

if ! (cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch") \
    >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    fail "cpack could not build the package"
fi
deb=$scratch/brackenshade_${version}-1_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"); made: $(ls "$scratch")"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in \
    ./usr/bin/brackenshade \
    ./usr/bin/brackenshade-cli \
    ./usr/share/man/man1/brackenshade.1.gz \
    ./usr/share/man/man1/brackenshade-cli.1.gz \
    ./usr/share/bash-completion/completions/brackenshade-cli \
    ./usr/share/doc/brackenshade/copyright \
    ./usr/share/doc/brackenshade/changelog.Debian.gz \
    ./usr/share/doc/brackenshade/README.md \
    ./usr/share/doc/brackenshade/docs/format.md \
    ./usr/share/applications/brackenshade.desktop \
    ./usr/share/icons/hicolor/48x48/apps/brackenshade.png \
    ./usr/share/icons/hicolor/256x256/apps/brackenshade.png \
    ./usr/share/metainfo/io.github.brackenshade.Brackenshade.metainfo.xml \
    ./usr/share/brackenshade/brackenshade.bmp \
    ./usr/share/brackenshade/brackenshade@2x.bmp \
    ./usr/share/brackenshade/help/index.html; do
    echo "$contents" | grep -qxF "$file" || fail "the package lacks $file"
done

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
    if [[ $fortified == 1 ]]; then
        echo "$symbols" | grep -qE '__[a-z_]+_chk@' || fail "$program uses no fortified function"
    fi
done
# The installed README's relative links lead to files of the package.
doc=$root/usr/share/doc/brackenshade
for link in $(grep -oE '\]\([^)#]+\)' "$doc/README.md" | sed -E 's/^\]\((.*)\)$/\1/' | grep -v '://'); do
    [ -e "$doc/$link" ] || fail "the installed README links to $link, which the package lacks"
done
said=$("$root/usr/bin/brackenshade-cli" --version)
[ "$said" = "brackenshade-cli $version" ] || fail "--version from the package said: $said"

if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/usr/share/applications/brackenshade.desktop" ||
        fail "desktop-file-validate found errors"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net \
        "$root/usr/share/metainfo/io.github.brackenshade.Brackenshade.metainfo.xml" ||
        fail "appstreamcli found errors"
fi
if command -v lintian >/dev/null; then
    # lintian warns when run as root; only its errors count here.
    report=$(lintian "$deb" 2>&1 || true)
    errors=$(echo "$report" | grep '^E:' || true)
    [ -z "$errors" ] || fail "lintian reports errors:
$errors"
    hardening=$(echo "$report" | grep 'hardening-' || true)
    [ -z "$hardening" ] || fail "lintian reports missing hardening:
$hardening"
    echo "$report"
fi
echo "$(basename "$deb"): every check passed"
