#!/usr/bin/env bash
# Fails if libqorvan.so exports a symbol outside the qorvan namespace, the
# C entry points and the compiler's own type-information helpers.
set -euo pipefail
lib=$1
bad=$(nm -D --defined-only "$lib" | awk '{print $3}' | c++filt |
  grep -v -E '^(qorvan::|typeinfo (name )?for qorvan::|vtable for qorvan::|VTT for qorvan::|non-virtual thunk to qorvan::|virtual thunk to qorvan::|guard variable for qorvan::)' |
  grep -v -E '^(QorvanModuleEntry|Initialize|Finalize|GetPackageInfoTable|GetPackageInfo|QorvanUnitNesting|QorvanModuleRegistered)$' |
  grep -v -E '^(_init|_fini|_edata|_end|__bss_start)$' || true)
if [ -n "$bad" ]; then
  echo "unexpected exported symbols:"; echo "$bad"; exit 1
fi
for sym in QorvanModuleEntry Initialize Finalize GetPackageInfoTable; do
  # grep -q would stop reading early and fail the pipe (SIGPIPE) on a large table.
  nm -D --defined-only "$lib" | awk '{print $3}' | grep -x "$sym" >/dev/null || { echo "missing $sym"; exit 1; }
done
echo "exports ok"
