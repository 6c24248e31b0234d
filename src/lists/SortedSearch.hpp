#ifndef QORVAN_SRC_LISTS_SORTEDSEARCH_HPP
#define QORVAN_SRC_LISTS_SORTEDSEARCH_HPP

#include <cstdint>
#include <vector>

#include "Prefetch.hpp"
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

// first_satisfying without a branch on the items: each probe's outcome
// selects the new lo and hi through a mask, so an unpredictable comparison
// costs no mispredicted jump, only the loop's exit does. Same probes, same
// result as first_satisfying on every input, sorted or not. APred must be
// cheap and free of side effects (it is evaluated exactly once per probe).
//
// Without branches the processor no longer runs ahead into the next probe,
// so while the range is wide (beyond the cache lines near the probe) both
// possible next probes are prefetched: one of them is the next probe.
template <typename T, typename Pred>
[[nodiscard]] std::int32_t first_satisfying_branchless(const std::vector<T>& AItems,
                                                       std::int32_t AStart, Pred APred) {
  if (AStart < 0) throw rtl::EArgumentOutOfRangeException();
  const auto count = static_cast<std::int32_t>(AItems.size());
  std::int32_t lo = AStart;
  std::int32_t hi = count - 1;
  const T* const data = AItems.data();
  // floor((a + b) / 2) for a <= b + 1, without overflow.
  const auto middle = [](std::int32_t a, std::int32_t b) {
    return a + static_cast<std::int32_t>(static_cast<std::uint32_t>(b - a) >> 1U);
  };
  const auto step = [&](std::int32_t mid) {
    const std::int32_t take = -static_cast<std::int32_t>(APred(data[mid]));  // 0 or all ones
    hi = ((mid - 1) & take) | (hi & ~take);
    lo = (lo & take) | ((mid + 1) & ~take);
  };
  // Far apart (beyond the nearer caches) the four probes two steps ahead
  // are fetched as well. In both wide loops every range handed to middle
  // holds at least one item, so no sum leaves the 32-bit range.
  constexpr std::int32_t kFar = static_cast<std::int32_t>(16384 / sizeof(T));
  constexpr std::int32_t kWide = static_cast<std::int32_t>(64 / sizeof(T));
  while (hi - lo > kFar) {
    const std::int32_t mid = middle(lo, hi);
    const std::int32_t left = middle(lo, mid - 1);
    const std::int32_t right = middle(mid + 1, hi);
    prefetch_read(data + middle(lo, left - 1));
    prefetch_read(data + middle(left + 1, mid - 1));
    prefetch_read(data + middle(mid + 1, right - 1));
    prefetch_read(data + middle(right + 1, hi));
    step(mid);
  }
  while (hi - lo > kWide) {
    const std::int32_t mid = middle(lo, hi);
    prefetch_read(data + middle(lo, mid - 1));
    prefetch_read(data + middle(mid + 1, hi));
    step(mid);
  }
  while (lo <= hi) step(middle(lo, hi));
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
