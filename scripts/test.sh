#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (GUI tests under Xvfb).
# With --sanitize, the suite is built in build-sanitize with AddressSanitizer
# and UndefinedBehaviorSanitizer and run there instead.
set -euo pipefail
cd "$(dirname "$0")/.."

sanitize=0
for arg in "$@"; do
  case "$arg" in
    --sanitize) sanitize=1 ;;
    *) echo "usage: scripts/test.sh [--sanitize]" >&2; exit 2 ;;
  esac
done

bash scripts/setup.sh

jobs=$(nproc)

if [ "$sanitize" -eq 1 ]; then
  flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENK_BUILD_GUI=ON \
    -DFENK_BUILD_TESTS=ON -DFENK_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
  cmake --build build-sanitize -j "$jobs"
  # The toolkit (GTK, GLib, fontconfig, wxWidgets) keeps memory until the
  # process ends: its leaks are suppressed, the program's are not.
  export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:check_initialization_order=1"
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  # The tests of memory running out (label memory, given by their names in
  # tests/CMakeLists.txt) expect a failed allocation to give null, as the
  # plain allocator does, not a sanitizer report that ends the process.
  status=0
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir build-sanitize -j "$jobs" --output-on-failure --timeout 600 -LE memory ||
    status=1
  ASAN_OPTIONS="$ASAN_OPTIONS:allocator_may_return_null=1" xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir build-sanitize -j "$jobs" --output-on-failure --timeout 600 -L memory ||
    status=1
  exit $status
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENK_BUILD_GUI=ON -DFENK_BUILD_TESTS=ON -DFENK_BUILD_BENCH=ON >/dev/null
cmake --build build -j "$jobs"

xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build -j "$jobs" --output-on-failure --timeout 120

# The kernels hand their rows to every core; the display-free suite runs
# once more on a single thread, where every result must be the same.
FENK_THREADS=1 ctest --test-dir build -j "$jobs" --output-on-failure --timeout 120 \
  -L '^(base|processing|data|fieldkernels|filepool)$'

# Fuzz targets: built with clang and its sanitizers, their corpora replayed.
# Only the fuzzers are built there: the test suite ran above.
if [ -f fuzz/CMakeLists.txt ] && ls fuzz/*.cpp >/dev/null 2>&1; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFENK_BUILD_FUZZ=ON -DFENK_BUILD_GUI=OFF -DFENK_BUILD_TESTS=OFF >/dev/null
  cmake --build build-fuzz -j "$jobs" --target fuzz_targets
  ctest --test-dir build-fuzz -j "$jobs" --output-on-failure -L fuzz
fi
