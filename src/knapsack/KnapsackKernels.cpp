#include "knapsack/KnapsackKernels.hpp"

#include <algorithm>
#include <bit>
#include <limits>
#include <new>

#include "qorvan/rtl/Wrap.hpp"
#include "rtl/internal/MaxPlusBlock.hpp"

namespace qorvan::knapsack_internal {

namespace {

// Enumerations split a mask into a low block of kLowBits bits, whose sums
// are tabulated once, and the remaining high bits. The inner loop then runs
// over a block of fixed length, which the compiler vectorises.
constexpr std::int32_t kLowBits = 10;
constexpr std::size_t kBlock = std::size_t{1} << kLowBits;

// Bits per word of the table's change bits, and cells per kernel block.
constexpr std::size_t kWordBits = 64;
static_assert(kWordBits == rtl_internal::kMaxPlusBlockCells);

// The same step, cell by cell, on columns AFrom..ATo-1 (AFrom >= AW) of the
// word starting at column ABase; the columns of that word below AFrom keep
// their value (bit 0). From the highest column down, so reads of lower
// columns see the previous row.
std::uint64_t step_cells(std::int32_t* ARow, std::size_t AFrom, std::size_t ATo,
                         std::size_t ABase, std::size_t AW, std::int32_t AV) noexcept {
  std::uint64_t bits = 0;
  for (std::size_t j = ATo; j-- > AFrom;) {
    const std::int32_t c = rtl::WrapAdd(ARow[j - AW], AV);
    if (c > ARow[j]) {
      ARow[j] = c;
      bits |= std::uint64_t{1} << (j - ABase);
    }
  }
  return bits;
}

// One row step of the 0/1 table in place, from the highest word down, so
// every read of a lower column still sees the previous row's value: the
// partial top word cell by cell, then the run of whole words at or above
// the weight with one kernel call, then the word holding the weight.
template <rtl_internal::MaxPlusBlocksFn Blocks>
void step_row(std::int32_t* ARow, std::size_t ACols, std::size_t AW, std::int32_t AV,
              std::uint64_t* ABits) noexcept {
  const std::size_t words = (ACols + kWordBits - 1) / kWordBits;
  const std::size_t full = ACols / kWordBits;  // words of 64 columns
  // First word whose columns are all at or above the weight.
  const std::size_t first = std::min((AW + kWordBits - 1) / kWordBits, full);
  for (std::size_t k = words; k-- > full;) {
    const std::size_t lo = k * kWordBits;
    ABits[k] = ACols <= AW ? 0 : step_cells(ARow, std::max(lo, AW), ACols, lo, AW, AV);
  }
  if (first < full) Blocks(ARow, first, full - first, AW, AV, ABits + first);
  for (std::size_t k = first; k-- > 0;) {
    const std::size_t lo = k * kWordBits;
    const std::size_t hi = lo + kWordBits;
    ABits[k] = hi <= AW ? 0 : step_cells(ARow, std::max(lo, AW), hi, lo, AW, AV);
  }
}

// Largest value among the lanes whose weight fits, INT32_MIN if none.
std::int32_t block_best_int(const std::uint32_t* AWl, const std::uint32_t* AVl, std::size_t ALen,
                            std::uint32_t AWh, std::uint32_t AVh, std::int32_t AWmax) noexcept {
  std::int32_t best = std::numeric_limits<std::int32_t>::min();
  for (std::size_t i = 0; i < ALen; ++i) {
    const auto w = static_cast<std::int32_t>(AWl[i] + AWh);
    const auto v = static_cast<std::int32_t>(AVl[i] + AVh);
    // Branch-free select, so the loop is vectorised.
    const std::uint32_t fits = 0u - static_cast<std::uint32_t>(w <= AWmax);
    const auto c = static_cast<std::int32_t>((static_cast<std::uint32_t>(v) & fits) |
                                             (0x80000000u & ~fits));
    best = std::max(best, c);
  }
  return best;
}

// Largest value above AInitial among the lanes that fit, -inf if none. NaN
// weights fail the ordered comparison, NaN values the strict one.
double block_best_double(const double* AW, const double* AV, std::size_t ALen, double AWmax,
                         double AInitial) noexcept {
  constexpr double kNone = -std::numeric_limits<double>::infinity();
  double best = kNone;
  for (std::size_t i = 0; i < ALen; ++i) {
    const bool take = (AWmax >= AW[i]) & (AV[i] > AInitial);
    const double c = take ? AV[i] : kNone;
    best = c > best ? c : best;
  }
  return best;
}

}  // namespace

std::size_t knapsack_table_cells(std::int64_t ARows, std::int64_t ACols) {
  // Both factors are below 2^31 + 1, so the product fits in 63 bits.
  const auto cells = static_cast<std::uint64_t>(ARows) * static_cast<std::uint64_t>(ACols);
  constexpr std::uint64_t kMaxCells =
      static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()) /
      sizeof(std::int32_t);
  if (cells > kMaxCells) throw std::bad_alloc();
  return static_cast<std::size_t>(cells);
}

void knapsack01_row(std::int32_t* ARow, std::size_t ACols, std::size_t AW, std::int32_t AV,
                    std::uint64_t* ABits) noexcept {
  step_row<rtl_internal::max_plus_blocks>(ARow, ACols, AW, AV, ABits);
}

void knapsack01_row_portable(std::int32_t* ARow, std::size_t ACols, std::size_t AW,
                             std::int32_t AV, std::uint64_t* ABits) noexcept {
  step_row<rtl_internal::max_plus_blocks_portable>(ARow, ACols, AW, AV, ABits);
}

std::size_t knapsack_bit_words(std::int64_t ARows, std::int64_t ACols) {
  // ARows < 2^31 and the words of a row below 2^26: the product fits in 57 bits.
  const auto per_row = (static_cast<std::uint64_t>(ACols) + kWordBits - 1) / kWordBits;
  const std::uint64_t words = static_cast<std::uint64_t>(ARows) * per_row;
  constexpr std::uint64_t kMaxWords =
      static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()) /
      sizeof(std::uint64_t);
  if (words > kMaxWords) throw std::bad_alloc();
  return static_cast<std::size_t>(words);
}

Knapsack01Table::Knapsack01Table(const std::int32_t* AW, const std::int32_t* AV,
                                 std::int32_t ACount, std::int32_t AWmax)
    : FCols(static_cast<std::size_t>(AWmax) + 1),
      FWords((FCols + kWordBits - 1) / kWordBits),
      // Every word is written exactly once below, so the block is left
      // uninitialised (default-initialised). It is the large allocation and
      // comes first, so a table that cannot be held fails before any write.
      FChanged(new std::uint64_t[knapsack_bit_words(std::int64_t{ACount} - 1,
                                                    std::int64_t{AWmax} + 1)]),
      FBest(static_cast<std::size_t>(ACount)) {
  const std::size_t cols = FCols;
  std::vector<std::int32_t> row(cols);
  const auto w0 = static_cast<std::size_t>(AW[0]);
  for (std::size_t j = 0; j < cols; ++j) row[j] = j >= w0 ? AV[0] : 0;
  FBest[0] = row[cols - 1];
  std::int32_t* const cells = row.data();
  for (std::int32_t i = 1; i < ACount; ++i) {
    std::uint64_t* const bits = FChanged.get() + (static_cast<std::size_t>(i) - 1) * FWords;
    knapsack01_row(cells, cols, static_cast<std::size_t>(AW[i]), AV[i], bits);
    FBest[static_cast<std::size_t>(i)] = cells[cols - 1];
  }
}

void Knapsack01Table::Backtrack(const std::int32_t* AW, std::int32_t ARow,
                                std::int32_t* AFlags) const noexcept {
  auto j = static_cast<std::int32_t>(FCols - 1);
  for (std::int32_t k = ARow; k >= 1; --k) {
    // A changed cell means the item was added, so j >= AW[k] here.
    if (Changed(k, j)) {
      AFlags[k] = 1;
      j -= AW[k];
    }
  }
  if (j >= AW[0]) AFlags[0] = 1;
}

ExhaustiveBest<std::int32_t> knapsack_exhaustive_int(const std::int32_t* AW,
                                                     const std::int32_t* AV, std::int32_t ACount,
                                                     std::int32_t AWmax) {
  // Wrapped 32-bit sums do not depend on the order of addition, so a mask's
  // sums are the low block's tabulated sums plus the high bits' sums.
  const std::int32_t low_bits = std::min(ACount, kLowBits);
  const std::int32_t high_bits = ACount - low_bits;
  const std::size_t low_count = std::size_t{1} << low_bits;
  std::vector<std::uint32_t> wl(low_count), vl(low_count);
  for (std::size_t m = 1; m < low_count; ++m) {
    const int b = std::countr_zero(m);
    const auto item = static_cast<std::size_t>(ACount - 1 - b);
    wl[m] = wl[m & (m - 1)] + static_cast<std::uint32_t>(AW[item]);
    vl[m] = vl[m & (m - 1)] + static_cast<std::uint32_t>(AV[item]);
  }
  const auto high_of = [&](std::uint64_t AHigh, std::uint32_t& AWh, std::uint32_t& AVh) {
    AWh = 0;
    AVh = 0;
    for (std::uint64_t h = AHigh; h != 0; h &= h - 1) {
      const auto item = static_cast<std::size_t>(ACount - 1 - low_bits - std::countr_zero(h));
      AWh += static_cast<std::uint32_t>(AW[item]);
      AVh += static_cast<std::uint32_t>(AV[item]);
    }
  };

  ExhaustiveBest<std::int32_t> out{0, 0, false};
  std::uint64_t best_high = 0;
  const std::uint64_t high_count = std::uint64_t{1} << high_bits;
  for (std::uint64_t h = 0; h < high_count; ++h) {
    std::uint32_t wh = 0, vh = 0;
    high_of(h, wh, vh);
    const std::int32_t m = low_count == kBlock
                               ? block_best_int(wl.data(), vl.data(), kBlock, wh, vh, AWmax)
                               : block_best_int(wl.data(), vl.data(), low_count, wh, vh, AWmax);
    if (m > out.Best) {  // strictly better only: the first block with the best stays
      out.Best = m;
      out.Found = true;
      best_high = h;
    }
  }
  if (!out.Found) return out;
  std::uint32_t wh = 0, vh = 0;
  high_of(best_high, wh, vh);
  for (std::size_t lo = 0; lo < low_count; ++lo) {
    if (static_cast<std::int32_t>(wl[lo] + wh) <= AWmax &&
        static_cast<std::int32_t>(vl[lo] + vh) == out.Best) {
      out.Mask = (best_high << low_bits) | lo;
      break;
    }
  }
  return out;
}

ExhaustiveBest<double> knapsack_exhaustive_double(const double* AW, const double* AV,
                                                  std::int32_t ACount, double AWmax,
                                                  double AInitial) {
  // Double sums depend on their order: a subset's sum is folded from 0.0
  // over its bits from low to high (items from the highest index down). The
  // low block's folds are tabulated; the high bits are then added lane-wise
  // in the same order. High masks are visited with their lowest bit as the
  // slowest-changing one (bit-reversed order), so each level's partial sums
  // are reused by every mask that shares the lower high bits, and a visit
  // costs about one lane-wise addition. Ties are resolved by the mask, as an
  // increasing walk would.
  const std::int32_t low_bits = std::min(ACount, kLowBits);
  const std::int32_t high_bits = ACount - low_bits;
  const std::size_t low_count = std::size_t{1} << low_bits;
  const auto levels = static_cast<std::size_t>(high_bits) + 1;
  std::vector<double> buf_w(levels * low_count), buf_v(levels * low_count);
  std::vector<const double*> at_w(levels), at_v(levels);
  {
    double* pw = buf_w.data();
    double* pv = buf_v.data();
    pw[0] = 0.0;
    pv[0] = 0.0;
    for (std::size_t m = 1; m < low_count; ++m) {
      const int top = static_cast<int>(std::bit_width(m)) - 1;
      const std::size_t rest = m ^ (std::size_t{1} << top);
      const auto item = static_cast<std::size_t>(ACount - 1 - top);
      pw[m] = pw[rest] + AW[item];
      pv[m] = pv[rest] + AV[item];
    }
    at_w[0] = pw;
    at_v[0] = pv;
  }
  const auto high_item = [&](std::size_t ALevel) {  // item of high bit ALevel-1
    return static_cast<std::size_t>(ACount - 1 - low_bits - static_cast<std::int32_t>(ALevel - 1));
  };

  ExhaustiveBest<double> out{AInitial, 0, false};
  std::uint64_t best_high = 0;
  const std::uint64_t high_count = std::uint64_t{1} << high_bits;
  for (std::uint64_t r = 0; r < high_count; ++r) {
    // h is r with its high_bits bits reversed; the levels from `from` on
    // depend on the bits that changed since the previous r.
    std::uint64_t h = 0;
    for (std::int32_t b = 0; b < high_bits; ++b) h |= ((r >> b) & 1u) << (high_bits - 1 - b);
    const std::size_t from =
        r == 0 ? 1 : levels - 1 - static_cast<std::size_t>(std::countr_zero(r));
    for (std::size_t lev = from; lev < levels; ++lev) {
      if ((h >> (lev - 1)) & 1u) {
        const std::size_t item = high_item(lev);
        const double xw = AW[item];
        const double xv = AV[item];
        const double* sw = at_w[lev - 1];
        const double* sv = at_v[lev - 1];
        double* dw = buf_w.data() + lev * low_count;
        double* dv = buf_v.data() + lev * low_count;
        for (std::size_t i = 0; i < low_count; ++i) {
          dw[i] = sw[i] + xw;
          dv[i] = sv[i] + xv;
        }
        at_w[lev] = dw;
        at_v[lev] = dv;
      } else {
        at_w[lev] = at_w[lev - 1];
        at_v[lev] = at_v[lev - 1];
      }
    }
    const double m = low_count == kBlock
                         ? block_best_double(at_w[levels - 1], at_v[levels - 1], kBlock, AWmax,
                                             AInitial)
                         : block_best_double(at_w[levels - 1], at_v[levels - 1], low_count,
                                             AWmax, AInitial);
    if (m > out.Best || (out.Found && m == out.Best && h < best_high)) {
      out.Best = m;
      out.Found = true;
      best_high = h;
    }
  }
  if (!out.Found) return out;
  // Fold the chosen block again, lane by lane, to find its first lane with
  // the best value; its own sum (with its sign of zero) is the result.
  for (std::size_t lo = 0; lo < low_count; ++lo) {
    double w = at_w[0][lo];
    double v = at_v[0][lo];
    for (std::size_t lev = 1; lev < levels; ++lev) {
      if ((best_high >> (lev - 1)) & 1u) {
        w += AW[high_item(lev)];
        v += AV[high_item(lev)];
      }
    }
    if (AWmax >= w && v > AInitial && v == out.Best) {
      out.Best = v;
      out.Mask = (best_high << low_bits) | lo;
      break;
    }
  }
  return out;
}

void knapsack_binary_split(std::int32_t N, std::vector<std::int32_t>& AParts) {
  if (N <= 0) return;
  std::int32_t rest = N;
  std::int32_t k = 1;
  // Stopping before the doubling once k > rest keeps k far below 2^31.
  while (k <= rest) {
    AParts.push_back(k);
    rest -= k;
    if (k > rest) break;
    k *= 2;
  }
  if (rest > 0) AParts.push_back(rest);
}

}  // namespace qorvan::knapsack_internal
