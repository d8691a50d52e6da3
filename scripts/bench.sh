#!/usr/bin/env bash
# Installs the yardsticks when missing, builds the benchmarks in Release and
# runs every one of them; arguments go to each benchmark program (e.g.
# --benchmark_filter=RealFFT2D).  FFTW (libfftw3-dev), OpenCV
# (libopencv-dev) and Python with numpy, scipy and scikit-image run beside
# the program's own routines as yardsticks, in pairs that report the ratio
# program / yardstick (see bench/pairs.h).  numpy and scipy run on
# OpenBLAS (libopenblas0): on Debian's reference BLAS, which they fall back
# to, their matrix products are many times slower, and a yardstick that
# slow would flatter the program.  Without arguments every
# benchmark runs three times, the repetitions of a program's benchmarks
# interleaved at random, and the medians are shown: other work on the
# machine moves single figures more than the differences measured.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
yardsticks=(libfftw3-dev libopencv-dev python3-dev python3-numpy python3-scipy python3-skimage
            libopenblas0)
missing=()
for p in "${yardsticks[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing the yardsticks: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi
# numpy and scipy load the BLAS and LAPACK that the system's alternatives
# name: OpenBLAS's, where another package left the reference ones chosen.
for lib in libblas.so.3 liblapack.so.3; do
  name="$lib-$(gcc -dumpmachine)"
  choice=$(update-alternatives --list "$name" 2>/dev/null | grep -m1 openblas || true)
  [ -n "$choice" ] && $SUDO update-alternatives --set "$name" "$choice" >/dev/null
done
blas=$(readlink -f "/usr/lib/$(gcc -dumpmachine)/libblas.so.3" 2>/dev/null || true)
case "$blas" in
  *openblas*) ;;
  *) echo "libblas.so.3 is not OpenBLAS's ($blas): numpy's yardsticks run on another BLAS" ;;
esac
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
