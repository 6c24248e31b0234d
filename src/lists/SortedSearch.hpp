#ifndef QORVAN_SRC_LISTS_SORTEDSEARCH_HPP
#define QORVAN_SRC_LISTS_SORTEDSEARCH_HPP

#include <cstdint>
#include <vector>

#include "qorvan/rtl/Exceptions.hpp"

namespace qorvan::detail {

// The searches' binary search over [AStart, size - 1]: the first index whose
// item satisfies APred, or -1. The probe sequence is fixed (mid =
// floor((lo + hi) / 2), true moves hi, false moves lo), so unsorted input
// gives the same answer as the plain loop. mid is computed as lo + (hi - lo)
// / 2, which equals floor((lo + hi) / 2) for 0 <= lo <= hi without the
// overflow of lo + hi. Every probe lies in [AStart, size - 1], so the items
// are read without a further check.
template <typename T, typename Pred>
[[nodiscard]] std::int32_t first_satisfying(const std::vector<T>& AItems, std::int32_t AStart,
                                            Pred APred) {
  if (AStart < 0) throw rtl::EArgumentOutOfRangeException();
  const auto count = static_cast<std::int32_t>(AItems.size());
  std::int32_t lo = AStart;
  std::int32_t hi = count - 1;
  const T* const data = AItems.data();
  while (lo <= hi) {
    const std::int32_t mid = lo + (hi - lo) / 2;
    if (APred(data[mid])) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  return lo > count - 1 ? -1 : lo;
}

// The comparisons of TIntListExt and TDoubleListExt. For doubles the
// built-in relations are the ordered ones: false when either side is NaN.
template <typename T>
[[nodiscard]] constexpr bool ascending_equal_larger(T AItem, T AValue) noexcept {
  return AItem >= AValue;
}
template <typename T>
[[nodiscard]] constexpr bool ascending_larger(T AItem, T AValue) noexcept {
  return AItem > AValue;
}

}  // namespace qorvan::detail

#endif
