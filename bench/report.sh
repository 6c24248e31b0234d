#!/usr/bin/env bash
# Scaling report: builds the benchmarks optimised, runs every workload that
# follows the naming convention <Workload>/<impl>/<size> (ours is "qorvan",
# any other impl a peer), pinned to one core and interleaved, and writes
# build/bench/report/: README.md with one table of ratios per workload,
# one log-log plot per workload (<workload>.png), the raw JSON per program
# (json/) and the gnuplot inputs (plots/).
#
#   QORVAN_BENCH_CPU     core to pin to (default 2)
#   QORVAN_BENCH_REPS    repetitions per benchmark, medians taken (default 3)
#   QORVAN_REPORT_FILTER regex of workloads to run (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh libboost-dev libboost-graph-dev libdouble-conversion-dev libmpfr-dev libgmp-dev gnuplot-nox python3
cmake --preset bench >/dev/null
cmake --build --preset bench -j "${QORVAN_JOBS:-$(nproc)}"

cpu=${QORVAN_BENCH_CPU:-2}
reps=${QORVAN_BENCH_REPS:-3}
if [ "$reps" -lt 3 ]; then reps=3; fi
out=build/bench/report
rm -rf "$out"
mkdir -p "$out/json" "$out/plots"
# The shared convention; Google Benchmark's filter is an extended regex.
convention='^[A-Za-z0-9_]+/[A-Za-z0-9_]+/[0-9]+$'
filter=$convention
if [ -n "${QORVAN_REPORT_FILTER:-}" ]; then
  filter="^(${QORVAN_REPORT_FILTER})/[A-Za-z0-9_]+/[0-9]+$"
fi

ran=0
for prog in build/bench/bench/bench_* build/bench/bench/*/bench_*; do
  [ -x "$prog" ] && [ -f "$prog" ] || continue
  name=$(basename "$prog")
  if ! "$prog" --benchmark_list_tests=true --benchmark_filter="$filter" 2>/dev/null |
      grep -Eq "$convention"; then
    continue
  fi
  echo "=== $name ==="
  taskset -c "$cpu" "$prog" \
    --benchmark_filter="$filter" \
    --benchmark_enable_random_interleaving=true \
    --benchmark_repetitions="$reps" \
    --benchmark_report_aggregates_only=true \
    --benchmark_out="$out/json/$name.json" --benchmark_out_format=json
  ran=$((ran + 1))
done
if [ "$ran" -eq 0 ]; then
  echo "no benchmark follows the naming convention" >&2
  exit 1
fi
python3 bench/report_page.py "$out" --cpu "$cpu" --reps "$reps"
echo "report: $out/README.md"
