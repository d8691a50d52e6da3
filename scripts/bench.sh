#!/usr/bin/env bash
# Builds the benchmarks in Release and runs every one of them; arguments go
# to each benchmark program (e.g. --benchmark_filter=RealFFT2D).  Where FFTW
# (libfftw3-dev), OpenCV (libopencv-dev) and Python with numpy and scipy
# (python3-dev, python3-numpy, python3-scipy) are installed, they run beside
# the program's own routines as yardsticks, in pairs that report the ratio
# program / yardstick (see bench/pairs.h).  Without arguments every
# benchmark runs three times, the repetitions of a program's benchmarks
# interleaved at random, and the medians are shown: other work on the
# machine moves single figures more than the differences measured.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DFENK_BUILD_GUI=OFF \
  -DFENK_BUILD_TESTS=OFF -DFENK_BUILD_BENCH=ON >/dev/null
cmake --build build-bench -j "$(nproc)"
args=("$@")
if [ ${#args[@]} -eq 0 ]; then
  args=(--benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
        --benchmark_display_aggregates_only=true)
fi
for program in build-bench/bench/bench_*; do
  "$program" "${args[@]}"
done
