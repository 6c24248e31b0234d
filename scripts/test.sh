#!/usr/bin/env bash
# Every test: the normal build, the address+undefined sanitizer build, the
# thread sanitizer build and the portable-kernel build, each run with CTest, then the same suite built with
# Clang and libc++ and as a Windows DLL run under Wine, then the benchmark
# build, then every fuzz target for a few seconds. QORVAN_PRESETS="default asan"
# narrows the builds; QORVAN_PLATFORMS="libcxx" narrows the platform builds
# ("" skips them); QORVAN_FUZZ_SECONDS sets the fuzzing time per target (0
# skips it).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
presets=${QORVAN_PRESETS:-default asan tsan portable}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
passed=0
failed=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Builds a preset and runs its CTest suite, adding the suite's counts to
# the totals; a build that breaks, or a run without CTest's summary, counts
# as one failure, and the other builds still run. No terminal input for the
# programs (Wine would attach it).
run_suite() {
  if ! { cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$jobs" </dev/null; }; then
    echo "$1: build FAILED"
    failed=$((failed + 1))
    return
  fi
  ctest --preset "$1" -j "$jobs" </dev/null | tee "$log" || true
  # "100% tests passed, 0 tests failed out of 96"
  local total bad
  total=$(sed -n 's/.* tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -1)
  bad=$(sed -n 's/.*passed, \([0-9]*\) tests failed out of.*/\1/p' "$log" | tail -1)
  if [ -z "$total" ]; then
    echo "$1: CTest gave no summary"
    failed=$((failed + 1))
  else
    passed=$((passed + total - ${bad:-0}))
    failed=$((failed + ${bad:-0}))
  fi
}
for preset in $presets; do
  echo "=== $preset ==="
  run_suite "$preset"
done
# Other platforms, one optimised build each: Clang with libc++, and the
# Windows DLL cross-built with MinGW-w64 whose whole suite (the downstream
# program built against the CPack archive included) runs under wine64 in a
# scratch prefix made once per run.
wine_prefix="$PWD/build/wineprefix"
stop_wine() {
  if [ -x /usr/lib/wine/wineserver ] && [ -d "$wine_prefix" ]; then
    WINEPREFIX="$wine_prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
  fi
}
for preset in ${QORVAN_PLATFORMS-libcxx windows}; do
  echo "=== $preset ==="
  case "$preset" in
    libcxx) bash scripts/setup.sh clang libc++-dev libc++abi-dev googletest ;;
    windows)
      bash scripts/setup.sh g++-mingw-w64-x86-64-posix wine64 googletest
      stop_wine
      rm -rf "$wine_prefix" "$wine_prefix.lock"
      # Makes the prefix and starts the server the test programs share.
      QORVAN_WINEPREFIX="$wine_prefix" cmake/wine-run.sh --prefix-only
      trap 'stop_wine; rm -f "$log"' EXIT
      ;;
  esac
  run_suite "$preset"
  if [ "$preset" = windows ]; then stop_wine; fi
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
# Release checks on the default build: the Debian packages (built, their
# control fields checked, a downstream project built against them unpacked)
# and the binary interface against the committed baseline in abi/.
# Each script prints one "ok:"/"FAILED:" line per check.
for stage in package-check abi-check; do
  echo "=== ${stage%-check} ==="
  set +e
  bash "scripts/$stage.sh" | tee "$log"
  rc=${PIPESTATUS[0]}
  set -e
  ok=$(grep -c '^ok: ' "$log" || true)
  bad=$(grep -c '^FAILED: ' "$log" || true)
  if [ "$rc" -ne 0 ] && [ "$bad" -eq 0 ]; then bad=1; fi
  passed=$((passed + ok))
  failed=$((failed + bad))
done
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
