#ifndef QORVAN_SRC_RTL_INTERNAL_PREFETCH_HPP
#define QORVAN_SRC_RTL_INTERNAL_PREFETCH_HPP

// A cache prefetch hint: the compiler's builtin (GCC, Clang) or the SSE
// intrinsic (MSVC on x86), and its portable twin, which does nothing; with
// QORVAN_PORTABLE_KERNELS defined, only the twin is compiled.
#if (defined(__GNUC__) || defined(__clang__)) && !defined(QORVAN_PORTABLE_KERNELS)
#define QORVAN_PREFETCH_BUILTIN 1
#elif defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86)) && \
    !defined(QORVAN_PORTABLE_KERNELS)
#define QORVAN_PREFETCH_MM 1
#include <xmmintrin.h>
#endif

namespace qorvan::rtl_internal {

/// The portable twin of prefetch: no hint at all. Any address is accepted.
inline void prefetch_portable(const void* AAddress) noexcept { static_cast<void>(AAddress); }

/// Asks the processor to start loading the cache line at AAddress. Only a
/// hint: any address is accepted, null and invalid ones included, and nothing
/// is read.
inline void prefetch(const void* AAddress) noexcept {
#if defined(QORVAN_PREFETCH_BUILTIN)
  __builtin_prefetch(AAddress);
#elif defined(QORVAN_PREFETCH_MM)
  _mm_prefetch(static_cast<const char*>(AAddress), _MM_HINT_T0);
#else
  prefetch_portable(AAddress);
#endif
}

/// Whether prefetch is a platform variant (false: the portable twin).
#if defined(QORVAN_PREFETCH_BUILTIN) || defined(QORVAN_PREFETCH_MM)
inline constexpr bool kPrefetchPlatform = true;
#else
inline constexpr bool kPrefetchPlatform = false;
#endif

}  // namespace qorvan::rtl_internal

#undef QORVAN_PREFETCH_BUILTIN
#undef QORVAN_PREFETCH_MM

#endif
