#!/usr/bin/env bash
# Every test: the normal build, the address+undefined sanitizer build and the
# thread sanitizer build, each run with CTest, then the benchmark build, then
# every fuzz target for a few seconds. QORVAN_PRESETS="default asan" narrows the builds;
# QORVAN_FUZZ_SECONDS sets the fuzzing time per target (0 skips it).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
presets=${QORVAN_PRESETS:-default asan tsan}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
passed=0
failed=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for preset in $presets; do
  echo "=== $preset ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs" | tee "$log"
  # "100% tests passed, 0 tests failed out of 96"
  total=$(sed -n 's/.* tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -1)
  bad=$(sed -n 's/.*passed, \([0-9]*\) tests failed out of.*/\1/p' "$log" | tail -1)
  passed=$((passed + ${total:-0} - ${bad:-0}))
  failed=$((failed + ${bad:-0}))
done
# The benchmarks are built (not run: speed is measured by bench/run.sh), so
# the optimised build with its peers stays sound.
echo "=== bench (build only) ==="
if bash scripts/setup.sh libboost-dev libboost-graph-dev libdouble-conversion-dev libmpfr-dev libgmp-dev &&
   cmake --preset bench >/dev/null && cmake --build --preset bench -j "$jobs"; then
  echo "bench build: ok"
  passed=$((passed + 1))
else
  echo "bench build: FAILED"
  failed=$((failed + 1))
fi
fuzz_seconds=${QORVAN_FUZZ_SECONDS:-10}
if [ "$fuzz_seconds" != 0 ]; then
  echo "=== fuzz (${fuzz_seconds}s per target) ==="
  set +e
  bash scripts/fuzz.sh "$fuzz_seconds" | tee "$log"
  rc=${PIPESTATUS[0]}
  set -e
  ok=$(grep -c 'no finding$' "$log" || true)
  found=$(grep -c 'FINDING' "$log" || true)
  # A failure without a finding (the fuzz build broke) counts as one.
  if [ "$rc" -ne 0 ] && [ "$found" -eq 0 ]; then found=1; fi
  passed=$((passed + ok))
  failed=$((failed + found))
fi
echo "all: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
