#ifndef QORVAN_SRC_RTL_INTERNAL_PREFETCH_HPP
#define QORVAN_SRC_RTL_INTERNAL_PREFETCH_HPP

#if !defined(__GNUC__) && !defined(__clang__) && defined(_MSC_VER) && \
    (defined(_M_X64) || defined(_M_IX86))
#include <xmmintrin.h>
#endif

namespace qorvan::rtl::detail {

/// Asks the processor to start loading the cache line at AAddress. Only a
/// hint: any address is accepted, null and invalid ones included, and nothing
/// is read.
inline void prefetch(const void* AAddress) noexcept {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(AAddress);
#elif defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
  _mm_prefetch(static_cast<const char*>(AAddress), _MM_HINT_T0);
#else
  static_cast<void>(AAddress);
#endif
}

}  // namespace qorvan::rtl::detail

#endif
