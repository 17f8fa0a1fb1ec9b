#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang and runs each for a bounded time on a copy of the
# committed corpus (fuzz/corpus/<target>), so that a run adds nothing to the checkout.
#
#   FUZZ_SECONDS   seconds per target (default 15: one minute for the four)
#   BUILD_DIR      the clang build directory (default build-fuzz)
#
# Prints the executions of each target and a summary line
#   fuzz: N targets, M executions, K crashes
# and exits non-zero when a target crashed, hung, ran out of memory or failed a check; the
# input that did it is kept in $BUILD_DIR/fuzz-artifacts.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-15}
targets=(fuzz_definition_readers fuzz_decrypt fuzz_settings fuzz_strong_reader)
declare -A max_len=([fuzz_definition_readers]=12000 [fuzz_decrypt]=20000 [fuzz_settings]=4096
  [fuzz_strong_reader]=8192)

CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -DBRACKENSHADE_FUZZ=ON \
  -DBRACKENSHADE_BUILD_GUI=OFF -DBRACKENSHADE_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD_DIR" --target "${targets[@]}" -j"$(nproc)"

work=$(mktemp -d "${TMPDIR:-/tmp}/brackenshade-fuzz-XXXXXX")
# The temporary drives of the targets: in memory when /dev/shm can take them.
drives=$(mktemp -d /dev/shm/brackenshade-fuzz-XXXXXX 2>/dev/null || mktemp -d "$work/drives-XXXXXX")
trap 'rm -rf "$work" "$drives"' EXIT
artifacts="$BUILD_DIR/fuzz-artifacts"
mkdir -p "$artifacts"

# ASan's quarantine of freed memory would count against the memory limit: keep it small.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=64"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
export BRACKENSHADE_TEST_TMPDIR="$drives"

total=0
crashes=0
for target in "${targets[@]}"; do
  corpus="$work/corpus/$target"
  mkdir -p "$corpus"
  cp fuzz/corpus/"$target"/* "$corpus"/
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=512 -malloc_limit_mb=256
           -max_len="${max_len[$target]}" -artifact_prefix="$artifacts/$target-")
  [[ -f fuzz/$target.dict ]] && options+=(-dict="fuzz/$target.dict")
  log="$work/$target.log"
  status=0
  timeout $((seconds + 120)) "$BUILD_DIR/bin/$target" "${options[@]}" "$corpus" >"$log" 2>&1 ||
    status=$?
  runs=$(sed -n 's/^Done \([0-9][0-9]*\) runs.*/\1/p' "$log" | tail -n 1)
  if [[ $status -ne 0 || -z $runs ]]; then
    crashes=$((crashes + 1))
    echo "fuzz: $target FAILED (exit status $status); the end of its log:"
    tail -n 60 "$log"
    echo "fuzz: inputs kept in $artifacts:"
    ls -l "$artifacts"
    continue
  fi
  echo "fuzz: $target: $runs executions in ${seconds} s"
  total=$((total + runs))
done

echo "fuzz: ${#targets[@]} targets, $total executions, $crashes crashes"
[[ $crashes -eq 0 ]]
