#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (GUI tests under Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENK_BUILD_GUI=ON -DFENK_BUILD_TESTS=ON -DFENK_BUILD_BENCH=ON >/dev/null
cmake --build build -j "$jobs"

xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build -j "$jobs" --output-on-failure --timeout 120

# Fuzz targets: built with clang and its sanitizers, their corpora replayed.
if [ -f fuzz/CMakeLists.txt ] && ls fuzz/*.cpp >/dev/null 2>&1; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFENK_BUILD_FUZZ=ON -DFENK_BUILD_GUI=OFF -DFENK_BUILD_TESTS=ON >/dev/null
  cmake --build build-fuzz -j "$jobs"
  ctest --test-dir build-fuzz -j "$jobs" --output-on-failure -L fuzz
fi
