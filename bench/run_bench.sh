#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds a Release brackenshade-cli and runs the whole-run benchmark (arguments go to
# run_bench.py, e.g. --rounds 5 or --only small).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh >/dev/null
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DBRACKENSHADE_BUILD_GUI=OFF \
  -DBRACKENSHADE_BUILD_TESTS=OFF >/dev/null
cmake --build build-release --target brackenshade-cli -j"$(nproc)" >/dev/null
python3 bench/run_bench.py --cli build-release/bin/brackenshade-cli "$@"
