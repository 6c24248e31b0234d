#!/usr/bin/env bash
# Coverage build: runs the test suite instrumented and writes an HTML report
# (build/coverage/report/index.html) and a per-file summary of the library's
# own sources.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/jobs.sh
bash scripts/setup.sh gcovr
cmake --preset coverage >/dev/null
cmake --build --preset coverage -j "$jobs" >/dev/null
find build/coverage -name '*.gcda' -delete
ctest --preset coverage -j "$jobs" >/dev/null || true
mkdir -p build/coverage/report
gcovr --root . --filter 'src/' --filter 'include/' --exclude-unreachable-branches \
  --html-details build/coverage/report/index.html --print-summary \
  --txt build/coverage/report/summary.txt build/coverage
cat build/coverage/report/summary.txt
