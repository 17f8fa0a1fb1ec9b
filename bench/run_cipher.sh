#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the cipher benchmark (Release, -O2) and runs it; prints bytes per second of
# EncryptBuffer / DecryptBuffer and OpenSSL's Blowfish ECB and the ratios ours/OpenSSL.
# Extra arguments go to the benchmark, e.g. --benchmark_repetitions=30.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DBRACKENSHADE_BENCH=ON -DBRACKENSHADE_BUILD_TESTS=OFF -DBRACKENSHADE_BUILD_GUI=OFF >/dev/null
cmake --build "$build" --target bench_cipher -j2 >/dev/null
exec "$build/bin/bench_cipher" "$@"
