#!/usr/bin/env bash
# check_no_fma.sh <objdump> <library>: fails if the library's machine code
# holds a fused multiply-add (ARM64's fmadd/fmsub/fnmadd/fnmsub, x86's
# vfmadd/vfmsub/vfnmadd/vfnmsub families): results are fixed to the bit, so
# the compiler must never contract a*b+c, and ARM64 always has the
# instruction.
set -euo pipefail
found=$("$1" -d --no-show-raw-insn "$2" | grep -E '\s(v?f(n)?m(add|sub)[0-9a-z]*)\s' || true)
if [ -n "$found" ]; then
  echo "FAILED: fused multiply-adds in $2:"
  echo "$found" | head -20
  exit 1
fi
echo "no fused multiply-add in $(basename "$2")"
