#ifndef QORVAN_SRC_LISTS_SORTEDSEARCH_HPP
#define QORVAN_SRC_LISTS_SORTEDSEARCH_HPP

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "qorvan/rtl/Exceptions.hpp"
#include "rtl/internal/Prefetch.hpp"
#include "rtl/internal/SelectStep.hpp"

namespace qorvan::lists_internal {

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

// first_satisfying for the comparison of select_step (the ascending order of
// TIntListExt / TDoubleListExt), without a branch on the items. Same probes,
// same result as first_satisfying on every input, sorted or not.
//
// The range is kept as its first index lo and its size n. A probe at
// mid = lo + (n - 1) / 2 (= floor((lo + hi) / 2)) leaves [lo, mid - 1] of
// size (n - 1) / 2 when the comparison holds, else [mid + 1, hi] of size
// n / 2. Both have one bit fewer than n, except (n - 1) / 2 for n a power of
// two; so the first bit_width(n) - 1 probes all find a non-empty range and
// leave n at 0 or 1. Those probes run as a loop whose trip count depends on
// n alone (the processor predicts its exit), each selecting the next lo, n
// and mid: both candidate next probes are computed while the item loads, so
// a step costs a load, a compare and a move. A last guarded probe handles
// n = 1.
template <bool AStrict, typename T>
[[nodiscard]] inline std::int32_t first_past_branchless(const std::vector<T>& AItems,
                                                        std::int32_t AStart, T AValue) {
  if (AStart < 0) throw rtl::EArgumentOutOfRangeException();
  const auto count = static_cast<std::int32_t>(AItems.size());
  if (AStart >= count) return -1;
  const T* const data = AItems.data();
  std::int32_t lo = AStart;
  std::int32_t n = count - AStart;
  std::int32_t mid = lo + ((n - 1) >> 1);
  // Every value below lies in [-1, count]: no sum leaves the 32-bit range.
  const auto step = [&](auto APrefetch) {
    if constexpr (decltype(APrefetch)::value) {
      // The four probes two steps ahead lie near lo + (2i + 1) n / 8 (within
      // a few items); their cache lines load while this probe is compared.
      // Every such address lies inside the range.
      const std::int32_t eighth = n >> 3;
      for (std::int32_t i = 1; i < 8; i += 2) rtl_internal::prefetch(data + lo + i * eighth);
    }
    const std::int32_t size_true = (n - 1) >> 1;
    const std::int32_t mid_true = lo + ((size_true - 1) >> 1);
    const std::int32_t lo_true = lo;
    n >>= 1;  // the "false" outcome: [mid + 1, hi]
    lo = mid + 1;
    const std::int32_t probe = mid;
    mid = lo + ((n - 1) >> 1);
    rtl_internal::select_step<AStrict>(data[probe], AValue, lo, lo_true, n, size_true, mid,
                                       mid_true);
  };
  // A range that fits the nearer caches is searched without prefetching,
  // which there costs more than it saves. A larger one misses the caches on
  // its lower probes, which without a branch to run ahead on would each wait
  // in turn; so every step but the last few (whose probes share a cache line
  // or two) prefetches two steps ahead. Both loops' trip counts depend on n
  // alone.
  constexpr std::size_t kPrefetchBytes = std::size_t{512} * 1024;
  constexpr int kNearSteps = 3;
  const int steps = static_cast<int>(std::bit_width(static_cast<std::uint32_t>(n))) - 1;
  const int far = static_cast<std::size_t>(n) * sizeof(T) > kPrefetchBytes ? steps - kNearSteps : 0;
  for (int i = 0; i < far; ++i) step(std::true_type());
  for (int i = far; i < steps; ++i) step(std::false_type());
  // n = 1: probe lo (a valid index then). n = 0: lo is the result, and the
  // item read (clamped into the list) does not count.
  const T last = data[lo < count ? lo : count - 1];
  const bool take = AStrict ? ascending_larger(last, AValue) : ascending_equal_larger(last, AValue);
  lo += n & static_cast<std::int32_t>(!take);
  return lo > count - 1 ? -1 : lo;
}

}  // namespace qorvan::lists_internal

#endif
