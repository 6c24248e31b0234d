#ifndef QORVAN_SRC_LISTS_PREFETCH_HPP
#define QORVAN_SRC_LISTS_PREFETCH_HPP

namespace qorvan::detail {

// A hint to load the cache line at AAddress for reading; no effect on the
// result, and nothing at all where the compiler offers no such hint.
// Reading the address is never performed, so any pointer value is fine.
inline void prefetch_read(const void* AAddress) noexcept {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(AAddress, 0, 3);
#else
  (void)AAddress;
#endif
}

}  // namespace qorvan::detail

#endif
