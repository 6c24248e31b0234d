#!/usr/bin/env bash
# Compares the binary interface of freshly built libqorvan.so and
# libtavrin.so with the baseline committed in abi/. A removed or changed
# function, variable or type fails the check and prints abidiff's report;
# added symbols are fine and are listed. Prints one "ok:"/"FAILED:" line
# per library.
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/abi-lib.sh
abi_prepare || { echo "FAILED: abi: building the libraries"; exit 1; }
failed=0
for lib in $abi_libs; do
  soname=$(abi_soname "$lib")
  base=abi/$soname.abi
  fresh=$abi_build/abi/dump/$soname.abi
  if [ ! -f "$base" ]; then
    echo "FAILED: abi $soname: no baseline $base (a new SONAME needs scripts/abi-update.sh)"
    failed=$((failed + 1))
    continue
  fi
  if ! abi_dump "$lib" "$fresh"; then
    echo "FAILED: abi $soname: abidw"
    failed=$((failed + 1))
    continue
  fi
  # Additions left out, so any report left is a removal or a change.
  report=$(abidiff --suppressions abi/std.suppr --no-added-syms "$base" "$fresh")
  rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "$report"
    if [ $((rc & 3)) -ne 0 ]; then
      echo "FAILED: abi $soname: abidiff could not compare (exit $rc)"
    else
      echo "FAILED: abi $soname: the interface changed against $base (abidiff exit $rc)"
    fi
    failed=$((failed + 1))
    continue
  fi
  added=$(abidiff --suppressions abi/std.suppr "$base" "$fresh")
  if [ -n "$added" ]; then
    echo "$added" | sed 's/^/  /'
    echo "ok: abi $soname: no removed or changed symbols; added symbols above (scripts/abi-update.sh records them)"
  else
    echo "ok: abi $soname: identical to $base"
  fi
done
[ "$failed" -eq 0 ]
