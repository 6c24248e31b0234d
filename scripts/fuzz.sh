#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, address+undefined) and runs each for
# the given number of seconds (default 10), in parallel, starting from its
# seed corpus in fuzz/corpus/<target>/ (read only: nothing is written into
# the source tree). New inputs go to build/fuzz/corpus/, crashes to
# build/fuzz/findings/<target>/. Usage: scripts/fuzz.sh [seconds] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/jobs.sh
bash scripts/setup.sh clang libclang-rt-14-dev
seconds=${1:-10}
shift || true
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in build/fuzz/fuzz/fuzz_*; do [ -x "$t" ] && targets+=("$(basename "$t")"); done
fi
pids=()
for t in "${targets[@]}"; do
  work=build/fuzz/corpus/$t
  findings=build/fuzz/findings/$t
  mkdir -p "$work" "$findings"
  # The seed corpus is read, never written: libFuzzer adds new inputs to the
  # first directory only, and a target without seeds starts from nothing.
  seeds=()
  [ -d "fuzz/corpus/$t" ] && seeds=("fuzz/corpus/$t")
  (
    "build/fuzz/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
      -print_final_stats=1 -artifact_prefix="$findings/" "$work" "${seeds[@]}" \
      >"build/fuzz/$t.log" 2>&1
  ) &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -E '^stat::number_of_executed_units' "build/fuzz/$t.log" | awk '{print $2}')
    echo "fuzz $t: ${seconds}s, ${runs:-?} runs, no finding"
  else
    echo "fuzz $t: FINDING (see build/fuzz/$t.log and build/fuzz/findings/$t/)"
    tail -30 "build/fuzz/$t.log"
    status=1
  fi
done
exit $status
