#!/usr/bin/env bash
# Fails if the shared library exports a symbol outside the qorvan namespace
# and the C entry points, or lacks an entry point, the type information of
# an exception class (which hosts need to catch it across the boundary),
# the explicit template instances that hosts use instead of their own copy,
# or the exported copies of the inline tolerance comparisons (which hosts
# linked against earlier builds call).
#
# ELF (libqorvan.so): the dynamic symbol table. Weak and unique
# instantiations of standard-library templates are let through: libstdc++
# declares namespace std with default visibility, so such instantiations are
# exported whatever our flags say; they are the standard library's, not part
# of qorvan's surface.
# PE (qorvan.dll): the export table. A DLL exports exactly what dllexport
# marks, so nothing of the standard library may appear there.
set -euo pipefail
lib=$1
case "$lib" in
  *.dll|*.DLL)
    objdump=objdump
    command -v x86_64-w64-mingw32-objdump >/dev/null && objdump=x86_64-w64-mingw32-objdump
    # "[   7] _ZN6qorvan..." rows of the name pointer table; kind "-".
    names=$("$objdump" -p "$lib" |
      sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
      sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*\(.*\)$/\1/p')
    [ -n "$names" ] || { echo "no export table in $lib"; exit 1; }
    syms=$(printf '%s\n' "$names" | awk '{print "-\t" $1}')
    ;;
  *)
    syms=$(nm -D --defined-only "$lib" | awk '{print $2 "\t" $3}')
    ;;
esac
# kind <tab> demangled name, demangled in one pass.
rows=$(paste <(printf '%s\n' "$syms" | cut -f1) <(printf '%s\n' "$syms" | cut -f2 | c++filt))
bad=$(printf '%s\n' "$rows" | while IFS=$'\t' read -r kind demangled; do
  case "$demangled" in
    qorvan::*|"typeinfo for qorvan::"*|"typeinfo name for qorvan::"*|"vtable for qorvan::"*|\
    "VTT for qorvan::"*|"construction vtable for qorvan::"*|"non-virtual thunk to qorvan::"*|\
    "virtual thunk to qorvan::"*|\
    "guard variable for qorvan::"*) continue ;;
    QorvanModuleEntry|Initialize|Finalize|GetPackageInfoTable|GetPackageInfo|\
    QorvanUnitNesting|QorvanModuleRegistered) continue ;;
  esac
  case "$kind" in
    W|V|u) case "$demangled" in *std::*|*__gnu_cxx::*) continue ;; esac ;;
    -) ;;
    *) case "$demangled" in _init|_fini|_edata|_end|__bss_start) continue ;; esac ;;
  esac
  printf '%s %s\n' "$kind" "$demangled"
done)
if [ -n "$bad" ]; then
  echo "unexpected exported symbols:"; echo "$bad"; exit 1
fi
names=$(printf '%s\n' "$rows" | cut -f2)
for sym in QorvanModuleEntry Initialize Finalize GetPackageInfoTable GetPackageInfo \
           "typeinfo for qorvan::rtl::Exception" "typeinfo for qorvan::rtl::EInOutError" \
           "typeinfo for qorvan::rtl::EArgumentOutOfRangeException" \
           "typeinfo for qorvan::rtl::EConvertError" \
           "typeinfo for qorvan::CADUtils::EBaseUtilsError" \
           "typeinfo for qorvan::CADUtils::EParamError" \
           "typeinfo for qorvan::Container::ELinkedList" \
           "qorvan::CycleFinder::TDirectedGraph<int>::AddEdge(int, int)" \
           "typeinfo for qorvan::CycleFinder::TDirectedGraph<int>" \
           "typeinfo for qorvan::Container::TListExt<int>" \
           "typeinfo for qorvan::Container::TListExt<double>" \
           "qorvan::CADUtils::TMathUtils::CompareFloat(double, double, double)" \
           "qorvan::CADUtils::TMathUtils::FloatEquals(double, double, double)" \
           "qorvan::CADUtils::TMathUtils::FloatNotEquals(double, double, double)" \
           "qorvan::CADUtils::TMathUtils::FloatLess(double, double, double)" \
           "qorvan::CADUtils::TMathUtils::FloatGreater(double, double, double)" \
           "qorvan::CADUtils::TMathUtils::FloatLessEquals(double, double, double)" \
           "qorvan::CADUtils::TMathUtils::FloatGreaterEquals(double, double, double)" \
           "qorvan::CADUtils::TMathUtils::RelativeCompare(double, double, double, double)" \
           "qorvan::CADUtils::TMathUtils::IsInteger(double, double)"; do
  printf '%s\n' "$names" | grep -Fx "$sym" >/dev/null || { echo "missing $sym"; exit 1; }
done
echo "exports ok"
