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
# numpy and scipy load libblas.so.3 and liblapack.so.3, which the system's
# alternatives name for every program on the machine.  The script changes
# no alternatives, but installing libopenblas0 above does: Debian's package
# registers OpenBLAS for both at priority 100, above the reference BLAS, so
# where they are in auto mode the install makes OpenBLAS every program's
# BLAS and LAPACK.  The benchmarks take OpenBLAS's whatever the machine
# names: its folder goes first on their library path.
arch=$(gcc -dumpmachine)
openblas=""
for flavour in pthread openmp serial; do
  dir="/usr/lib/$arch/openblas-$flavour"
  if [ -e "$dir/libblas.so.3" ] && [ -e "$dir/liblapack.so.3" ]; then
    openblas="$dir"
    break
  fi
done
bench_path="${LD_LIBRARY_PATH:-}"
[ -n "$openblas" ] && bench_path="$openblas${bench_path:+:$bench_path}"
# The libraries that numpy and scipy load on that path, as the benchmarks'
# embedded interpreter (Debian's Python, whose numpy and scipy they use)
# loads them.
LD_LIBRARY_PATH="$bench_path" /usr/bin/python3 - <<'PYTHON' || echo "numpy and scipy could not be imported: their yardsticks skip themselves"
import numpy, scipy.linalg
with open("/proc/self/maps") as maps:
    loaded = sorted({line.split()[-1] for line in maps
                     if ("blas" in line.lower() or "lapack" in line.lower())
                     and "-packages/" not in line})
print("BLAS and LAPACK of the Python yardsticks:")
for path in loaded:
    print("  " + path)
if not any("openblas" in path for path in loaded):
    print("  (not OpenBLAS: numpy's yardsticks run on another BLAS)")
PYTHON
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DFENK_BUILD_GUI=OFF \
  -DFENK_BUILD_TESTS=OFF -DFENK_BUILD_BENCH=ON >/dev/null
cmake --build build-bench -j "$(nproc)"
args=("$@")
if [ ${#args[@]} -eq 0 ]; then
  args=(--benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
        --benchmark_display_aggregates_only=true)
fi
for program in build-bench/bench/bench_*; do
  LD_LIBRARY_PATH="$bench_path" "$program" "${args[@]}"
done
