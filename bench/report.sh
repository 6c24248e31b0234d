#!/usr/bin/env bash
# Scaling report: builds the benchmarks optimised, runs every workload that
# follows the naming convention <Workload>/<impl>/<size> (ours is "qorvan",
# any other impl a peer), pinned to one core and interleaved, and writes
# build/bench/report/: README.md with one table of ratios per workload, two
# plots per workload (time per item on a log x axis, total time log-log)
# with a line on how each cost grows, the raw JSON per program (json/) and
# the gnuplot inputs (plots/).
#
#   QORVAN_BENCH_CPU     core to pin to (default 2)
#   QORVAN_BENCH_REPS    repetitions per benchmark, medians taken (default 3)
#   QORVAN_REPORT_FILTER regex of workloads to run (default: all)
#   QORVAN_REPORT_TIME   "real" (default) or "cpu": which time the report
#                        uses (cpu time leaves out the time other programs
#                        held the core, on a shared machine)
#
# A program that crashes or exits non-zero, and a benchmark that reports an
# error, are listed at the top of the page, the other programs still run,
# and the script exits with status 1.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh libboost-dev libboost-graph-dev libdouble-conversion-dev libmpfr-dev \
  libgmp-dev libfmt-dev gnuplot-nox python3
cmake --preset bench >/dev/null
. scripts/jobs.sh
cmake --build --preset bench -j "$jobs"

cpu=${QORVAN_BENCH_CPU:-2}
reps=${QORVAN_BENCH_REPS:-3}
time_kind=${QORVAN_REPORT_TIME:-real}
if [ "$reps" -lt 3 ]; then
  echo "note: $reps repetition(s) per benchmark; medians of fewer than 3 are noisy" >&2
fi
out=build/bench/report
rm -rf "$out"
mkdir -p "$out/json" "$out/plots"
failures=$out/failures.txt
: >"$failures"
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
  # Listing prints "Failed to match any benchmarks" on stderr for a program
  # with nothing under the filter; a listing that fails is a failure.
  set +e
  listing=$("$prog" --benchmark_list_tests=true --benchmark_filter="$filter" 2>"$out/$name.list.err")
  rc=$?
  set -e
  if [ "$rc" -ne 0 ]; then
    cat "$out/$name.list.err" >&2
    echo "\`$name\`: listing its benchmarks failed (exit status $rc)" >>"$failures"
    continue
  fi
  rm -f "$out/$name.list.err"
  printf '%s\n' "$listing" | grep -Eq "$convention" || continue
  echo "=== $name ==="
  set +e
  taskset -c "$cpu" "$prog" \
    --benchmark_filter="$filter" \
    --benchmark_enable_random_interleaving=true \
    --benchmark_repetitions="$reps" \
    --benchmark_report_aggregates_only=true \
    --benchmark_out="$out/json/$name.json" --benchmark_out_format=json
  rc=$?
  set -e
  if [ "$rc" -ne 0 ]; then
    if [ "$rc" -gt 128 ]; then
      why="killed by signal $((rc - 128)) ($(kill -l $((rc - 128)) 2>&1))"
    else
      why="exit status $rc"
    fi
    echo "FAILED: $name ($why)" >&2
    echo "\`$name\`: the program failed ($why); its results are partial or missing" >>"$failures"
  fi
  ran=$((ran + 1))
done
if [ "$ran" -eq 0 ] && [ ! -s "$failures" ]; then
  echo "no benchmark follows the naming convention" >&2
  exit 1
fi
# The page is written even when something failed; its status is the script's.
status=0
python3 bench/report_page.py "$out" --cpu "$cpu" --reps "$reps" --time "$time_kind" || status=$?
echo "report: $out/README.md"
exit "$status"
