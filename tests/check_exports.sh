#!/usr/bin/env bash
# Fails if libqorvan.so exports a symbol outside the qorvan namespace and the
# C entry points. Weak and unique instantiations of standard-library
# templates are let through: libstdc++ declares namespace std with default
# visibility, so such instantiations are exported whatever our flags say;
# they are the standard library's, not part of qorvan's surface.
set -euo pipefail
lib=$1
syms=$(nm -D --defined-only "$lib" | awk '{print $2 "\t" $3}')
# kind <tab> demangled name, demangled in one pass.
rows=$(paste <(printf '%s\n' "$syms" | cut -f1) <(printf '%s\n' "$syms" | cut -f2 | c++filt))
bad=$(printf '%s\n' "$rows" | while IFS=$'\t' read -r kind demangled; do
  case "$demangled" in
    qorvan::*|"typeinfo for qorvan::"*|"typeinfo name for qorvan::"*|"vtable for qorvan::"*|\
    "VTT for qorvan::"*|"non-virtual thunk to qorvan::"*|"virtual thunk to qorvan::"*|\
    "guard variable for qorvan::"*) continue ;;
    QorvanModuleEntry|Initialize|Finalize|GetPackageInfoTable|GetPackageInfo|\
    QorvanUnitNesting|QorvanModuleRegistered|_init|_fini|_edata|_end|__bss_start) continue ;;
  esac
  case "$kind" in
    W|V|u) case "$demangled" in *std::*|*__gnu_cxx::*) continue ;; esac ;;
  esac
  printf '%s %s\n' "$kind" "$demangled"
done)
if [ -n "$bad" ]; then
  echo "unexpected exported symbols:"; echo "$bad"; exit 1
fi
for sym in QorvanModuleEntry Initialize Finalize GetPackageInfoTable; do
  printf '%s\n' "$syms" | awk '{print $2}' | grep -x "$sym" >/dev/null || { echo "missing $sym"; exit 1; }
done
echo "exports ok"
