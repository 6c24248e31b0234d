#ifndef QORVAN_SRC_RTL_INTERNAL_PREFETCH_HPP
#define QORVAN_SRC_RTL_INTERNAL_PREFETCH_HPP

namespace qorvan::rtl::detail {

/// Asks the processor to start loading the cache line at AAddress. Only a
/// hint: any address is accepted, null and invalid ones included, and nothing
/// is read.
inline void prefetch(const void* AAddress) noexcept {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(AAddress);
#else
  static_cast<void>(AAddress);
#endif
}

}  // namespace qorvan::rtl::detail

#endif
