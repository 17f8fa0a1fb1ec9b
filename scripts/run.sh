#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the two programs (not the tests: ./scripts/test.sh builds
# those), and starts Brackenshade. On a machine without a display it runs the program on a
# virtual display (Xvfb) with a small demonstration set-up and saves pictures of its windows
# (scripts/screenshot.sh), so that it can still be seen working.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh run # the tests, fuzzing and benchmarks need more: ./scripts/setup.sh
if [[ ! -x build/bin/brackenshade || ! -x build/bin/brackenshade-cli ]]; then
  echo "Building Brackenshade for the first time: about 10 minutes on a 2-core machine" \
    "(later runs rebuild only what changed)."
fi
cmake -S . -B build
cmake --build build -j"$(nproc)" --target brackenshade brackenshade-cli
if [[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]]; then
  exec ./build/bin/brackenshade
fi
# screenshot.sh says itself that there is no display and what it does instead.
exec ./scripts/screenshot.sh build screenshots
