#!/usr/bin/env bash
# Builds the benchmarks in Release and runs every one of them; arguments go
# to each benchmark program (e.g. --benchmark_filter=RealFFT2D).  Where FFTW
# is installed (libfftw3-dev) its transforms run beside the program's own
# as a yardstick.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DFENK_BUILD_GUI=OFF \
  -DFENK_BUILD_TESTS=OFF -DFENK_BUILD_BENCH=ON >/dev/null
cmake --build build-bench -j "$(nproc)"
for program in build-bench/bench/bench_*; do
  "$program" "$@"
done
