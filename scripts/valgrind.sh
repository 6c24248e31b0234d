#!/usr/bin/env bash
# Runs every unit-test program of the default build under valgrind memcheck:
# any invalid access, use of uninitialised memory or leak fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/jobs.sh
bash scripts/setup.sh valgrind
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs" >/dev/null
mapfile -t programs < <(find build/default/tests -type f -executable -name '*_test' | sort)
# Valgrind cannot throw std::bad_alloc from a failed operator new (it aborts
# instead), so the test that asks for a table beyond any address space is
# left to the other builds.
filter='--gtest_filter=-KnapsackTables.TableBeyondMemoryIsABadAllocBeforeAnythingIsWritten'
status=0
pids=()
for prog in "${programs[@]}"; do
  log=build/default/valgrind-$(basename "$prog").log
  valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --show-leak-kinds=all \
    --errors-for-leak-kinds=definite,indirect,possible --track-origins=yes \
    --fair-sched=yes "$prog" --gtest_brief=1 "$filter" >"$log" 2>&1 &
  pids+=($!)
done
for i in "${!pids[@]}"; do
  prog=${programs[$i]}
  log=build/default/valgrind-$(basename "$prog").log
  if wait "${pids[$i]}"; then
    echo "valgrind $(basename "$prog"): $(grep -E 'ERROR SUMMARY' "$log" | tail -1 | sed 's/^==[0-9]*== //')"
  else
    echo "valgrind $(basename "$prog"): FAILED (see $log)"
    grep -E '==[0-9]+== (Invalid|Conditional|.*definitely|.*indirectly|.*possibly|ERROR SUMMARY)' "$log" | head -20
    status=1
  fi
done
# The host program too: load, use, unload.
hostlog=build/default/valgrind-qorvan_host.log
if valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \
    --errors-for-leak-kinds=definite,indirect,possible \
    build/default/examples/qorvan_host "$PWD/build/default/libqorvan.so" \
    "$PWD/build/default/examples/qorvan_host_work.so" >"$hostlog" 2>&1; then
  echo "valgrind qorvan_host: $(grep -E 'ERROR SUMMARY' "$hostlog" | tail -1 | sed 's/^==[0-9]*== //')"
else
  echo "valgrind qorvan_host: FAILED (see $hostlog)"
  status=1
fi
exit $status
