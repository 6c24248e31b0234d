/* msvc-shim: Wine's <winnt.h>, read by clang-cl, defines an inline
   _InterlockedCompareExchange128, which clang-cl has as a builtin (MSVC's
   own header only declares the intrinsic). Wine's definition is renamed out
   of the way. Not for building programs. */
#ifndef QORVAN_MSVC_SHIM_WINNT_H
#define QORVAN_MSVC_SHIM_WINNT_H
#define _InterlockedCompareExchange128 qorvan_msvc_shim_InterlockedCompareExchange128
#include_next <winnt.h>
#undef _InterlockedCompareExchange128
#endif
