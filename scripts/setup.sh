#!/usr/bin/env bash
# Installs what building, running and testing Brackenshade needs on Debian 12, and only what is
# missing: running it again changes nothing.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  qt6-base-dev libgl-dev            # the desktop program
  libgtest-dev libgmock-dev         # the tests
  dbus-daemon                       # a private message bus for the shutdown-lock test
  xvfb xauth x11-apps               # a virtual display for machines without one
  clang libclang-rt-14-dev          # the fuzz targets
  libsodium-dev libunistring-dev     # the strong folder format
  libbenchmark-dev libssl-dev openssl  # the benchmarks
  python3 attr time
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Everything needed is installed."
fi
