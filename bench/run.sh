#!/usr/bin/env bash
# Installs the peer libraries, builds every benchmark optimised and runs
# them, printing one table per program. Extra arguments go to each program
# (e.g. --benchmark_filter=Tarjan).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh libboost-dev libboost-graph-dev libdouble-conversion-dev libmpfr-dev libgmp-dev
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)"
for prog in build/bench/bench/bench_* build/bench/bench/*/bench_*; do
  [ -x "$prog" ] || continue
  echo "=== $(basename "$prog") ==="
  # A program none of whose benchmarks match a filter exits non-zero.
  "$prog" --benchmark_counters_tabular=true "$@" || echo "($(basename "$prog"): nothing run)"
done
