#!/usr/bin/env bash
# Installs what is missing, builds FENK in Release and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DFENK_BUILD_TESTS=OFF >/dev/null
cmake --build build-release -j "$(nproc)" --target fenk
exec ./build-release/fenk "$@"
