#!/usr/bin/env bash
# Every test: the normal build, the address+undefined sanitizer build and the
# thread sanitizer build, each run with CTest, then every fuzz target for a
# few seconds. QORVAN_PRESETS="default asan" narrows the builds;
# QORVAN_FUZZ_SECONDS sets the fuzzing time per target (0 skips it).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
presets=${QORVAN_PRESETS:-default asan tsan}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
for preset in $presets; do
  echo "=== $preset ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
fuzz_seconds=${QORVAN_FUZZ_SECONDS:-10}
if [ "$fuzz_seconds" != 0 ]; then
  echo "=== fuzz (${fuzz_seconds}s per target) ==="
  bash scripts/fuzz.sh "$fuzz_seconds"
fi
