#!/usr/bin/env bash
# Every test. The CTest suites: the normal build, the address+undefined and
# the thread sanitizer builds and the portable-kernel build (QORVAN_PRESETS,
# default "default asan tsan portable"; "" skips them),
# then the platforms (QORVAN_PLATFORMS, default "libcxx windows arm64 msvc";
# "" skips them): Clang with libc++, the Windows DLL run under Wine, the
# ARM64 cross build run under qemu-aarch64, and the MSVC-mode check (compiled
# only: scripts/msvc-check.sh). Then the benchmark build, the release checks
# (Debian packages, ABI, API reference) and every fuzz target for QORVAN_FUZZ_SECONDS
# seconds each (default 10; 0 skips it). Builds use QORVAN_JOBS jobs
# (default: nproc). Ends with "all: N passed, N failed", every check counted.
#
# A new suite is one line in suite_packages (what it installs) and, for a
# CTest preset, a name in the lists; a check script that prints
# "ok:"/"FAILED:" lines is one call of run_check.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/jobs.sh
presets=${QORVAN_PRESETS-default asan tsan portable}
platforms=${QORVAN_PLATFORMS-libcxx windows arm64 msvc}
fuzz_seconds=${QORVAN_FUZZ_SECONDS:-10}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

# suite_packages <suite>: the Debian packages a suite needs beyond
# scripts/setup.sh's own. Every CTest build compiles the porting guide's
# Windows snippets when the MinGW compiler is there, so it is always
# installed.
suite_packages() {
  case "$1" in
    ctest) echo g++-mingw-w64-x86-64-posix python3 ;;
    libcxx) echo clang libc++-dev libc++abi-dev googletest ;;
    windows) echo g++-mingw-w64-x86-64-posix wine64 googletest ;;
    arm64) echo g++-aarch64-linux-gnu qemu-user googletest ;;
    msvc) echo clang-tools-14 lld llvm libc++-14-dev libwine-dev ninja-build python3 binutils ;;
    bench) echo libboost-dev libboost-graph-dev libdouble-conversion-dev libmpfr-dev libgmp-dev libfmt-dev ;;
    release) echo dpkg-dev file binutils abigail-tools doxygen ;;
    fuzz) echo clang libclang-rt-14-dev ;;
  esac
}
# Everything before the first configure, so that no build is configured
# without a tool a later suite installs.
needed="$(suite_packages ctest) $(suite_packages bench) $(suite_packages release)"
for suite in $platforms; do needed="$needed $(suite_packages "$suite")"; done
if [ "$fuzz_seconds" != 0 ]; then needed="$needed $(suite_packages fuzz)"; fi
# shellcheck disable=SC2086
bash scripts/setup.sh $(printf '%s\n' $needed | sort -u)

passed=0
failed=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT
mkdir -p build/junit

# junit_counts <file>: "passed failed skipped" from CTest's JUnit output.
# A test that ran and has no failure passed; one CTest skipped (disabled, or
# GoogleTest's GTEST_SKIP through SKIP_REGULAR_EXPRESSION) is neither.
junit_counts() {
  python3 - "$1" <<'EOF'
import sys
import xml.etree.ElementTree as ET
ok = bad = skipped = 0
for case in ET.parse(sys.argv[1]).getroot().iter("testcase"):
    if case.find("skipped") is not None or case.get("status") == "disabled":
        skipped += 1
    elif case.get("status") == "run" and case.find("failure") is None:
        ok += 1
    else:
        bad += 1
print(ok, bad, skipped)
EOF
}

# run_ctest <preset>: builds a preset and runs its CTest suite, adding the
# results CTest writes in JUnit form to the totals; a build that breaks, or a
# run that writes no results, counts as one failure, and the other suites
# still run. No terminal input for the programs (Wine would attach it).
run_ctest() {
  local junit=$PWD/build/junit/$1.xml counts
  rm -f "$junit"
  if ! { cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$jobs" </dev/null; }; then
    echo "$1: build FAILED"
    failed=$((failed + 1))
    return
  fi
  ctest --preset "$1" -j "$jobs" --output-junit "$junit" </dev/null || true
  if ! counts=$(junit_counts "$junit" 2>/dev/null); then
    echo "$1: CTest wrote no results"
    failed=$((failed + 1))
    return
  fi
  set -- "$1" $counts
  echo "$1: $2 passed, $3 failed, $4 skipped"
  passed=$((passed + $2))
  failed=$((failed + $3))
}

# run_check <script> [args...]: a check script that prints one "ok:" or
# "FAILED:" line per check; a script that fails without such a line counts
# as one failure.
run_check() {
  local rc ok bad
  set +e
  bash "$@" | tee "$log"
  rc=${PIPESTATUS[0]}
  set -e
  ok=$(grep -c '^ok: ' "$log" || true)
  bad=$(grep -c '^FAILED: ' "$log" || true)
  if [ "$rc" -ne 0 ] && [ "$bad" -eq 0 ]; then bad=1; fi
  passed=$((passed + ok))
  failed=$((failed + bad))
}

for preset in $presets; do
  echo "=== $preset ==="
  run_ctest "$preset"
done

# The Windows suite (the downstream program built against the CPack archive
# included) runs under wine64 in a scratch prefix made once per run.
wine_prefix="$PWD/build/wineprefix"
stop_wine() {
  if [ -x /usr/lib/wine/wineserver ] && [ -d "$wine_prefix" ]; then
    WINEPREFIX="$wine_prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
  fi
}
for platform in $platforms; do
  echo "=== $platform ==="
  case "$platform" in
    windows)
      stop_wine
      rm -rf "$wine_prefix" "$wine_prefix.lock"
      # Makes the prefix and starts the server the test programs share.
      QORVAN_WINEPREFIX="$wine_prefix" cmake/wine-run.sh --prefix-only
      trap 'stop_wine; rm -f "$log"' EXIT
      run_ctest windows
      stop_wine
      ;;
    msvc) run_check scripts/msvc-check.sh ;;
    *) run_ctest "$platform" ;;
  esac
done

# The benchmarks are built (not run: speed is measured by bench/run.sh), so
# the optimised build with its peers stays sound.
echo "=== bench (build only) ==="
if cmake --preset bench >/dev/null && cmake --build --preset bench -j "$jobs"; then
  echo "bench build: ok"
  passed=$((passed + 1))
else
  echo "bench build: FAILED"
  failed=$((failed + 1))
fi

# Release checks on the default build: the Debian packages (built, their
# control fields checked, a downstream project built against them unpacked),
# the binary interface against the committed baseline in abi/, and the API
# reference (any doxygen warning fails it).
for stage in package-check abi-check docs; do
  echo "=== ${stage%-check} ==="
  run_check "scripts/$stage.sh"
done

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
