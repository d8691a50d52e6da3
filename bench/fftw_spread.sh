#!/usr/bin/env bash
# The spread of the FFTW_MEASURE pair at 4096 x 4096: FFTW's planner times
# its candidate plans in each process and picks a different one from run to
# run, so one process gives one draw.  Runs the pair (program forward and
# inverse RealFFT2D against FFTW's r2c and c2r, one thread) in several
# separate processes and prints each ratio (program / FFTW) and their
# minimum, median and maximum, with the machine's load.
#   bench/fftw_spread.sh [processes (5)] [bench_fft (build-bench/bench/bench_fft)] [threads (1)]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
program=${2:-build-bench/bench/bench_fft}
threads=${3:-1}
filter="^RealFFT2DVsFftw/n:4096/measure:1/threads:${threads}/"
ratios=()
for ((i = 1; i <= runs; i++)); do
  json=$("$program" --benchmark_filter="$filter" --benchmark_format=json 2>/dev/null)
  ratio=$(python3 -c '
import json, sys
runs = [b for b in json.load(sys.stdin)["benchmarks"] if "ratio" in b]
if not runs:
    sys.exit("no pair ran: is FFTW there?")
print("%.3f %.1f %.1f" % (runs[0]["ratio"], runs[0]["program_ms"], runs[0]["yardstick_ms"]))
' <<<"$json")
  echo "process $i: ratio program_ms fftw_ms = $ratio"
  ratios+=("${ratio%% *}")
done
printf '%s\n' "${ratios[@]}" | sort -g | awk -v load="$(cut -d' ' -f1-3 /proc/loadavg)" '
  { r[NR] = $1 }
  END {
    m = (NR % 2) ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
    printf "FFTW_MEASURE 4096^2, %d processes: ratio min %.3f median %.3f max %.3f (load average %s)\n",
           NR, r[1], m, r[NR], load
  }'
