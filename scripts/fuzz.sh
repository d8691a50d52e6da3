#!/usr/bin/env bash
# Builds the fuzz targets (clang with libFuzzer and the sanitizers) and runs
# each for the given number of seconds (default 60).  New inputs go into
# build-fuzz/corpus/<target>; the seed corpus in fuzz/corpus stays as it is.
# A crash leaves its input as build-fuzz/artifacts/<target>-crash-...
# Usage: scripts/fuzz.sh [seconds] [target ...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

seconds=${1:-60}
shift || true
jobs=$(( $(nproc) < 4 ? $(nproc) : 4 ))

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFENK_BUILD_FUZZ=ON -DFENK_BUILD_GUI=OFF -DFENK_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_targets

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in fuzz/*_fuzzer.cpp; do
    targets+=("$(basename "$source" .cpp)")
  done
fi

mkdir -p build-fuzz/artifacts
status=0
for target in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$target"
  echo "== $target: ${seconds}s"
  if ! "build-fuzz/fuzz/$target" "build-fuzz/corpus/$target" "fuzz/corpus/$target" \
      -max_total_time="$seconds" -max_len=65536 -print_final_stats=1 \
      -artifact_prefix="build-fuzz/artifacts/$target-" 2>"build-fuzz/$target.log"; then
    echo "   FAILED: see build-fuzz/$target.log and build-fuzz/artifacts/"
    status=1
  fi
  grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb" "build-fuzz/$target.log" | sed 's/^/   /' || true
done
exit $status
