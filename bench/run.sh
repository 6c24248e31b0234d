#!/usr/bin/env bash
# Installs the peer libraries, builds every benchmark optimised and runs
# them, printing one table per program. Extra arguments go to each program
# (e.g. --benchmark_filter=Tarjan). A program that crashes or exits non-zero,
# and a benchmark that reports an error ("ERROR OCCURRED"), are listed at
# the end and make the script exit with status 1; the other programs still
# run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh libboost-dev libboost-graph-dev libdouble-conversion-dev libmpfr-dev \
  libgmp-dev libfmt-dev
cmake --preset bench >/dev/null
. scripts/jobs.sh
cmake --build --preset bench -j "$jobs"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
failed=()
for prog in build/bench/bench/bench_* build/bench/bench/*/bench_*; do
  [ -x "$prog" ] && [ -f "$prog" ] || continue
  name=$(basename "$prog")
  echo "=== $name ==="
  # A filter that matches nothing prints "Failed to match any benchmarks"
  # and exits 0.
  set +e
  "$prog" --benchmark_counters_tabular=true "$@" 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  set -e
  if [ "$rc" -ne 0 ]; then
    failed+=("$name: exit status $rc")
  fi
  errors=$(grep -c "ERROR OCCURRED" "$log" || true)
  if [ "$errors" -ne 0 ]; then
    failed+=("$name: $errors benchmark(s) reported an error")
  fi
done
if [ "${#failed[@]}" -ne 0 ]; then
  echo "FAILED:" >&2
  printf '  %s\n' "${failed[@]}" >&2
  exit 1
fi
