#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages Brackenshade needs, and only those that are missing: running
# it again changes nothing. It says what it installs and why, and waits for another package
# installation to finish instead of failing on apt's lock.
#
#   scripts/setup.sh        everything: building, running, testing, packaging, fuzzing, benchmarks
#   scripts/setup.sh run    only what building and running the two programs needs
set -euo pipefail

# Each line: the packages, then what they are for. The first lines are all that running needs.
run=(
  "cmake g++ make ninja-build pkg-config|building"
  "qt6-base-dev libgl-dev|the desktop program"
  "libsodium-dev libunistring-dev|the strong folder format"
  "xvfb xauth|a virtual display for the pictures taken on machines without one"
)
development=(
  "libgtest-dev libgmock-dev|the tests"
  "dbus-daemon|a private message bus for the shutdown-lock test"
  "x11-apps|the tests on the virtual display"
  "weston qt6-wayland|the tray tests on a Wayland compositor"
  "libxcb1-dev|the X11 system tray watch and the notification-area host of the window-order test"
  "clang libclang-rt-14-dev|the fuzz targets"
  "libbenchmark-dev libssl-dev openssl|the benchmarks"
  "p7zip-full gnupg age|the tools the whole-run benchmark measures the engine against"
  "python3 attr time|the scripts and tests"
  "groff-base|checking the manual pages"
  "appstream desktop-file-utils lintian|checking the Debian package and its desktop metadata"
  "debhelper dpkg-dev fakeroot|building the Debian package (dpkg-buildpackage with debian/)"
)
case ${1:-all} in
  run) wanted=("${run[@]}") ;;
  all) wanted=("${run[@]}" "${development[@]}") ;;
  *)
    echo "usage: scripts/setup.sh [run]" >&2
    exit 2
    ;;
esac

missing=()
reasons=()
for line in "${wanted[@]}"; do
  for p in ${line%%|*}; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
      reasons+=("  $p (${line#*|})")
    fi
  done
done

if ((${#missing[@]} == 0)); then
  echo "Everything needed is installed."
  exit 0
fi
echo "Installing ${#missing[@]} Debian package(s):"
printf '%s\n' "${reasons[@]}"
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
# Another installation holding the package lock is waited for (up to 10 minutes).
lock=(-o DPkg::Lock::Timeout=600)
$SUDO apt-get "${lock[@]}" update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get "${lock[@]}" install -y -qq --no-install-recommends \
  "${missing[@]}"
