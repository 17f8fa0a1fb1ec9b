#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian source and binary packages with dpkg-buildpackage (debian/), from a copy of
# this checkout's own files in OUT_DIR/brackenshade-VERSION, so that the packages land in
# OUT_DIR and no build product lands in the checkout. Prints the paths of the packages; install
# the program with  sudo apt install ./OUT_DIR/brackenshade_VERSION_ARCH.deb
#
#   scripts/package.sh [--no-setup] [--copy-only] [OUT_DIR]      (OUT_DIR: build-package)
#
# The copy holds the files git knows (tracked, or new and not ignored) as they are in the working
# tree, or, when this is not the top of a git checkout, everything but build directories. DEB_BUILD_OPTIONS passes
# through ("nocheck" skips building and running the tests; "parallel=N" defaults to every
# processor). BRACKENSHADE_CCACHE=/usr/bin/ccache lets repeated local builds share the compiler
# cache; a distribution's build uses none.
set -euo pipefail
cd "$(dirname "$0")/.."
setup=1
copy_only=0
while [[ ${1:-} == --* ]]; do
  case $1 in
  --no-setup) setup=0 ;;
  --copy-only) copy_only=1 ;; # only the copy of the sources, no build
  *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
((setup == 0)) || ./scripts/setup.sh
out=${1:-build-package}
mkdir -p "$out"
out=$(cd "$out" && pwd)

version=$(dpkg-parsechangelog -S Version)
source_dir=$out/brackenshade-$version
rm -rf "$source_dir"
rm -f "$out"/brackenshade_* "$out"/brackenshade-dbgsym_*
mkdir -p "$source_dir"
if [[ $(git rev-parse --show-toplevel 2>/dev/null) == "$PWD" ]]; then
  # Files deleted in the working tree but not yet in git's index are left out.
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do
      if [[ -e $file || -L $file ]]; then printf '%s\0' "$file"; fi
    done | tar --null -T - -cf - | tar -xf - -C "$source_dir"
else
  tar --exclude='./build*' --exclude='./obj-*' --exclude='./debian/.debhelper' -cf - . |
    tar -xf - -C "$source_dir"
fi
if ((copy_only)); then
  echo "$source_dir"
  exit 0
fi

export DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS:-}
if [[ $DEB_BUILD_OPTIONS != *parallel=* ]]; then
  export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=$(nproc)"
fi
if [[ -n ${BRACKENSHADE_CCACHE:-} ]]; then
  # debhelper gives the build a HOME of its own: name the user's cache and its settings.
  export BRACKENSHADE_CCACHE CCACHE_DIR=${CCACHE_DIR:-$("$BRACKENSHADE_CCACHE" -k cache_dir)}
  config=${XDG_CONFIG_HOME:-$HOME/.config}/ccache/ccache.conf
  if [[ -z ${CCACHE_CONFIGPATH:-} && -f $config ]]; then
    export CCACHE_CONFIGPATH=$config
  fi
fi
(cd "$source_dir" && dpkg-buildpackage -us -uc) >"$out/build.log" 2>&1 || {
  tail -n 60 "$out/build.log" >&2
  echo "dpkg-buildpackage failed; the whole log is $out/build.log" >&2
  exit 1
}
ls "$out"/brackenshade_*.dsc "$out"/brackenshade_*.deb
