// Plain arithmetic on base-10^9 naturals.
#include "bignum/Limbs.hpp"

#include <algorithm>
#include <cassert>
#include <initializer_list>
#include <memory>
#include <span>
#include <utility>

#include "rtl/internal/MulColumns.hpp"
#include "rtl/internal/MulSpread.hpp"
#include "rtl/internal/SpreadColumns.hpp"

namespace qorvan::bignum_internal {

using u64 = std::uint64_t;

void trim(Limbs& A) noexcept {
  while (!A.empty() && A.back() == 0) A.pop_back();
}

int compare(const Limbs& A, const Limbs& B) noexcept {
  if (A.size() != B.size()) return A.size() < B.size() ? -1 : 1;
  for (std::size_t i = A.size(); i-- > 0;) {
    if (A[i] != B[i]) return A[i] < B[i] ? -1 : 1;
  }
  return 0;
}

Limbs add(const Limbs& A, const Limbs& B) {
  const Limbs& longer = A.size() >= B.size() ? A : B;
  const Limbs& shorter = A.size() >= B.size() ? B : A;
  Limbs r(longer.size() + 1);
  std::uint32_t carry = 0;
  for (std::size_t i = 0; i < longer.size(); ++i) {
    std::uint32_t s = longer[i] + carry + (i < shorter.size() ? shorter[i] : 0);
    carry = s >= kLimbBase ? 1 : 0;
    if (carry != 0) s -= kLimbBase;
    r[i] = s;
  }
  r[longer.size()] = carry;
  trim(r);
  return r;
}

Limbs sub(const Limbs& A, const Limbs& B) {
  assert(compare(A, B) >= 0 && "sub: negative difference");
  Limbs r(A.size());
  std::uint32_t borrow = 0;
  for (std::size_t i = 0; i < A.size(); ++i) {
    const std::uint32_t take = (i < B.size() ? B[i] : 0) + borrow;
    borrow = A[i] < take ? 1 : 0;
    r[i] = borrow != 0 ? A[i] + kLimbBase - take : A[i] - take;
  }
  trim(r);
  return r;
}

Limbs mul_small(const Limbs& A, std::uint32_t AFactor) {
  Limbs r;
  if (AFactor == 0 || A.empty()) return r;
  r.reserve(A.size() + 2);
  u64 carry = 0;
  for (const std::uint32_t limb : A) {
    const u64 t = u64{limb} * AFactor + carry;
    r.push_back(static_cast<std::uint32_t>(t % kLimbBase));
    carry = t / kLimbBase;
  }
  while (carry != 0) {
    r.push_back(static_cast<std::uint32_t>(carry % kLimbBase));
    carry /= kLimbBase;
  }
  return r;
}

namespace {

using Digits = std::span<const std::uint32_t>;

// Schoolbook products summed in 64-bit columns (least significant first),
// every column kept below 2^37 between the steps (far below the 2^64 - 18
// 10^18 that a block of products may start from), then carried once.

// Outer operands shorter than this take the row form (or the one-pass
// kernel, see by_one_pass).
constexpr std::size_t kBlocksFrom = 20;
// Sums whose longest outer operand has at least this many rows fold their
// columns between blocks instead of spreading them.
constexpr std::size_t kFoldFrom = 96;
// Rows per block of the block form.
constexpr std::size_t kBlockRows = 18;
// Outer operands up to this long take the one-pass kernel where it has a
// platform form: its columns then stay below 513 10^9 < 2^39.
constexpr std::size_t kSpreadRowsUpTo = 512;
// Zero words on either side of a widened operand, for both kernels.
constexpr std::size_t kPadWords = 2 * rtl_internal::kMulSpreadPad;
static_assert(kPadWords >= 2 * kBlockRows, "schoolbook_columns: padding of the widened operand");
// Columns and widened operands up to this many words live on the stack.
constexpr std::size_t kStackWords = 1024;

// Columns [AFrom, ATo) keep their values mod 10^9 plus the quotient of the
// column below, and column ATo gains the last quotient: no carry chain, so
// the divisions overlap. Columns below 2^64 drop below 10^9 + 2^64 / 10^9
// < 2^35.
void spread(u64* acc, std::size_t AFrom, std::size_t ATo) noexcept {
  rtl_internal::spread_columns_kernel()(acc + AFrom, ATo - AFrom);
}

// Rows added between carries: sixteen products of limbs below 10^9 on a
// column below 2^37 stay below 2^64.
constexpr std::size_t kRowsPerCarry = 16;

// Adds rows [AFrom, ATo) of outer times inner into the columns, two rows at
// a time: column i + j gains a_i b[j] + a_(i+1) b[j - 1], one load and
// store of the column for two products. The inner loop is a plain
// multiply-add the compiler vectorises (two rows per pass measured 15-20%
// faster than one).
void add_row_group(u64* acc, Digits outer, std::size_t AFrom, std::size_t ATo, Digits inner) noexcept {
  const std::uint32_t* b = inner.data();
  const std::size_t nb = inner.size();
  std::size_t i = AFrom;
  for (; i + 1 < ATo; i += 2) {
    const u64 a0 = outer[i];
    const u64 a1 = outer[i + 1];
    u64* row = acc + i;
    row[0] += a0 * b[0];
    for (std::size_t j = 1; j < nb; ++j) row[j] += a0 * b[j] + a1 * b[j - 1];
    row[nb] += a1 * b[nb - 1];
  }
  for (; i < ATo; ++i) {
    const u64 a = outer[i];
    u64* row = acc + i;
    for (std::size_t j = 0; j < nb; ++j) row[j] += a * b[j];
  }
}

// Rows in pairs, spread every kRowsPerCarry rows. For short outer operands.
void add_rows(u64* acc, Digits outer, Digits inner) noexcept {
  for (std::size_t i0 = 0; i0 < outer.size(); i0 += kRowsPerCarry) {
    const std::size_t i1 = std::min(outer.size(), i0 + kRowsPerCarry);
    add_row_group(acc, outer, i0, i1, inner);
    spread(acc, i0, i1 + inner.size() - 1);  // the rows' columns, and the one above them
  }
}

// Moves each column's bits above 2^32 into AHigh (column k is worth
// acc[k] + 2^32 AHigh[k]): shifts and adds the compiler vectorises.
void fold(u64* acc, u64* AHigh, std::size_t AFrom, std::size_t ATo) noexcept {
  for (std::size_t k = AFrom; k < ATo; ++k) {
    AHigh[k] += acc[k] >> 32;
    acc[k] &= 0xffffffffu;
  }
}

// Blocks of 18 rows times the whole inner operand, column by column (the
// platform kernel), then one pass per block that is not a carry chain. With
// AHigh, the pass folds the columns below 2^32; without, column k keeps its
// value mod 10^9 plus the quotient of column k - 1, so the block's columns
// drop below 10^9 + 2^64 / 10^9 < 2^35 and the one above them gains less
// than 2^35. Either way 18 more products below 10^18 keep every column
// under 2^64. Folding saves a division per column and block, but costs two
// more passes at the end: it pays from about 100 rows. AWide has room for
// the inner operand with kBlockRows words on either side.
void add_blocks(u64* acc, u64* AHigh, Digits outer, Digits inner, u64* AWide) noexcept {
  const std::size_t m = outer.size();
  const std::size_t nb = inner.size();
  std::fill(AWide, AWide + kBlockRows, u64{0});
  u64* const b = AWide + kBlockRows;
  for (std::size_t j = 0; j < nb; ++j) b[j] = inner[j];
  std::fill(b + nb, b + nb + kBlockRows, u64{0});
  const rtl_internal::MulColumnsFn kernel = rtl_internal::mul_columns_kernel();
  u64 row[kBlockRows];
  for (std::size_t i0 = 0; i0 < m; i0 += kBlockRows) {
    const std::size_t rows = std::min(kBlockRows, m - i0);
    for (std::size_t r = 0; r < rows; ++r) row[r] = outer[i0 + r];
    const std::size_t columns = nb + rows - 1;
    kernel(acc + i0, columns, row, rows, b);
    if (AHigh != nullptr) {
      fold(acc, AHigh, i0, i0 + columns);
    } else {
      spread(acc, i0, i0 + columns);
    }
  }
}

// One product with a short outer operand: rows in pairs into columns on
// the stack, each group of 16 rows carried at once (the carry stops where
// it dies past the group), the columns already limbs at the end. Cheaper
// than spreading for the series' many short products.
Limbs mul_rows(const Limbs& outer, const Limbs& inner) {
  const std::size_t length = outer.size() + inner.size();
  constexpr std::size_t kStackColumns = 64;
  u64 stack_columns[kStackColumns];
  std::vector<u64> heap_columns;
  u64* acc = stack_columns;
  if (length > kStackColumns) {
    heap_columns.resize(length);
    acc = heap_columns.data();
  }
  std::fill(acc, acc + length, u64{0});
  for (std::size_t i0 = 0; i0 < outer.size(); i0 += kRowsPerCarry) {
    const std::size_t i1 = std::min(outer.size(), i0 + kRowsPerCarry);
    add_row_group(acc, outer, i0, i1, inner);
    u64 carry = 0;
    for (std::size_t k = i0; k < length; ++k) {
      const u64 t = acc[k] + carry;
      acc[k] = t % kLimbBase;
      carry = t / kLimbBase;
      if (carry == 0 && k >= i1 + inner.size()) break;
    }
  }
  Limbs r(length);
  for (std::size_t k = 0; k < length; ++k) r[k] = static_cast<std::uint32_t>(acc[k]);
  trim(r);
  return r;
}

// Column k is worth acc[k] + 2^32 AHigh[k], with acc[k] < 2^32 after a
// fold. AHigh[k] = h1 10^9 + h0 makes it h1 2^32 10^9 + (h0 2^32 + acc[k]),
// the second term below 2^63: its limb and quotient q_k take two divisions
// by 10^9 and no 128-bit arithmetic, independent of the other columns.
// Column k is left with its limb plus q_(k-1) < 2 m 10^9 for m rows, which
// one spread brings below 10^9 + 2 m + 1: for any m below 10^8 the carries
// of the final chain stay 0 or 1.
void carry_folded(u64* acc, u64* AHigh, std::size_t ALength) noexcept {
  fold(acc, AHigh, 0, ALength);
  u64 below = 0;
  for (std::size_t k = 0; k < ALength; ++k) {
    const u64 hi = AHigh[k];
    const u64 h1 = hi / kLimbBase;
    const u64 rest = (hi - h1 * kLimbBase) * (u64{1} << 32) + acc[k];
    const u64 q = rest / kLimbBase;
    acc[k] = rest - q * kLimbBase + below;
    below = (h1 << 32) + q;
  }
  assert(below == 0 && "mul_schoolbook: product longer than its columns");
}

// Whether a product of ARows rows by AInner limbs takes the one-pass kernel
// (it has a platform form here, and its 32-column steps are not mostly
// padding: measured faster than the row form from 8 rows by 40 limbs).
bool by_one_pass(std::size_t ARows, std::size_t AInner) noexcept {
  return rtl_internal::mul_spread_platform_kernel() != nullptr && ARows <= kSpreadRowsUpTo &&
         (ARows >= kBlocksFrom || (ARows >= 8 && AInner >= 40));
}

// The sum of AProducts (pairs of non-empty operands), shorter operand of
// each pair as the rows.
Limbs schoolbook_sum(std::initializer_list<std::pair<const Limbs*, const Limbs*>> AProducts) {
  std::size_t length = 0;
  std::size_t widest = 0;
  std::size_t rows = 0;
  for (const auto& [a, b] : AProducts) {
    length = std::max(length, a->size() + b->size());
    widest = std::max(widest, schoolbook_wide_words(std::max(a->size(), b->size())));
    const std::size_t m = std::min(a->size(), b->size());
    if (!by_one_pass(m, std::max(a->size(), b->size()))) rows = std::max(rows, m);
  }
  ++length;  // room for the carry of a sum
  const bool folding = rows >= kFoldFrom;
  const std::size_t columns = folding ? 2 * length : length;  // the columns, and their high words
  // Then the widened inner operand, and a one-pass product's columns.
  const std::size_t words_needed = columns + widest + length;
  u64 stack_words[kStackWords];
  std::unique_ptr<u64[]> heap_words;
  u64* words = stack_words;
  if (words_needed > kStackWords) {
    heap_words.reset(new u64[words_needed]);  // uninitialised: each part is written before it is read
    words = heap_words.get();
  }
  u64* const acc = words;
  u64* const high = folding ? words + length : nullptr;
  u64* const wide = words + columns;
  u64* const part = wide + widest;
  bool first = true;
  for (const auto& [a, b] : AProducts) {
    const Limbs& outer = a->size() <= b->size() ? *a : *b;
    const Limbs& inner = a->size() <= b->size() ? *b : *a;
    const std::size_t spans = outer.size() + inner.size();
    const bool one_pass = by_one_pass(outer.size(), inner.size());
    if (first && one_pass) {  // straight into the columns
      std::fill(acc + spans, acc + columns, u64{0});
      schoolbook_columns(outer, inner, acc, wide);
    } else {
      if (first) std::fill(acc, acc + columns, u64{0});
      if (one_pass) {
        // Columns below 2^39 added (at most two products): every bound
        // below still holds (the blocks add at most 18 10^18 to a column
        // below 2^41; carry_folded folds first).
        schoolbook_columns(outer, inner, part, wide);
        for (std::size_t k = 0; k < spans; ++k) acc[k] += part[k];
      } else if (outer.size() < kBlocksFrom) {
        add_rows(acc, outer, inner);
      } else {
        add_blocks(acc, high, outer, inner, wide);
      }
    }
    first = false;
  }
  if (folding) carry_folded(acc, high, length);
  // Columns below 2^41 (or left by carry_folded) spread to below 10^9 +
  // 2200 (or 10^9 + 2 m + 1), so the carries are 0 or 1 and the chain is a
  // comparison.
  spread(acc, 0, length - 1);
  Limbs r(length);
  u64 carry = 0;
  for (std::size_t k = 0; k < length; ++k) {
    u64 t = acc[k] + carry;
    carry = t >= kLimbBase ? 1 : 0;
    t -= carry * kLimbBase;
    r[k] = static_cast<std::uint32_t>(t);
  }
  assert(carry == 0 && "mul_schoolbook: product longer than its columns");
  trim(r);
  return r;
}

}  // namespace

Limbs mul_schoolbook(const Limbs& A, const Limbs& B) {
  if (A.empty() || B.empty()) return {};
  const Limbs& outer = A.size() <= B.size() ? A : B;
  const Limbs& inner = A.size() <= B.size() ? B : A;
  if (outer.size() < kBlocksFrom && !by_one_pass(outer.size(), inner.size())) return mul_rows(outer, inner);
  return schoolbook_sum({{&A, &B}});
}

void schoolbook_columns(std::span<const std::uint32_t> A, std::span<const std::uint32_t> B, std::uint64_t* ACols,
                        std::uint64_t* AWide) noexcept {
  assert(!A.empty() && !B.empty() && "schoolbook_columns: an empty operand");
  const Digits outer = A.size() <= B.size() ? A : B;
  const Digits inner = A.size() <= B.size() ? B : A;
  if (const rtl_internal::MulSpreadFn kernel = rtl_internal::mul_spread_platform_kernel();
      kernel != nullptr && by_one_pass(outer.size(), inner.size())) {
    constexpr std::size_t pad = rtl_internal::kMulSpreadPad;
    std::fill(AWide, AWide + pad, u64{0});
    u64* const b = AWide + pad;
    for (std::size_t j = 0; j < inner.size(); ++j) b[j] = inner[j];
    std::fill(b + inner.size(), b + inner.size() + pad, u64{0});
    u64* const scratch = rtl_internal::mul_spread_scratch_words(inner.size()) != 0 ? b + inner.size() + pad : nullptr;
    kernel(ACols, outer.data(), outer.size(), b, inner.size(), scratch);
    return;
  }
  std::fill(ACols, ACols + A.size() + B.size(), u64{0});
  if (outer.size() < kBlocksFrom) {
    add_rows(ACols, outer, inner);
  } else {
    add_blocks(ACols, nullptr, outer, inner, AWide);
  }
}

bool schoolbook_in_one_pass() noexcept { return rtl_internal::mul_spread_platform_kernel() != nullptr; }

// Never less for a longer ALonger, so a bound sized for the longest
// operand serves every shorter one.
std::size_t schoolbook_wide_words(std::size_t ALonger) noexcept {
  return ALonger + kPadWords +
         rtl_internal::mul_spread_scratch_words(std::min(ALonger, rtl_internal::kMulSpreadCopiesUpTo));
}

Limbs mul_add_schoolbook(const Limbs& A, const Limbs& B, const Limbs& C, const Limbs& D) {
  const bool first = !A.empty() && !B.empty();
  const bool second = !C.empty() && !D.empty();
  if (first && second) return schoolbook_sum({{&A, &B}, {&C, &D}});
  if (first) return schoolbook_sum({{&A, &B}});
  if (second) return schoolbook_sum({{&C, &D}});
  return {};
}

Limbs from_u64(std::uint64_t AValue) {
  Limbs r;
  while (AValue != 0) {
    r.push_back(static_cast<std::uint32_t>(AValue % kLimbBase));
    AValue /= kLimbBase;
  }
  return r;
}

// By 32-bit steps of division by 10^9 (each partial value below 2^62).
Limbs from_wide(Wide AValue) {
  Limbs r;
  u64 parts[4] = {AValue.Hi >> 32, AValue.Hi & 0xffffffffu, AValue.Lo >> 32, AValue.Lo & 0xffffffffu};
  while ((parts[0] | parts[1] | parts[2] | parts[3]) != 0) {
    u64 rest = 0;
    for (u64& part : parts) {
      const u64 t = (rest << 32) | part;
      part = t / kLimbBase;
      rest = t % kLimbBase;
    }
    r.push_back(static_cast<std::uint32_t>(rest));
  }
  return r;
}

Limbs shifted(const Limbs& A, std::size_t AShift) {
  Limbs r(AShift + A.size(), 0);
  std::copy(A.begin(), A.end(), r.begin() + static_cast<std::ptrdiff_t>(AShift));
  return r;
}

Limbs low_part(const Limbs& A, std::size_t ALimbs) {
  Limbs r(A.begin(), A.begin() + static_cast<std::ptrdiff_t>(std::min(ALimbs, A.size())));
  trim(r);
  return r;
}

Limbs high_part(const Limbs& A, std::size_t ALimbs) {
  if (A.size() <= ALimbs) return {};
  return Limbs(A.begin() + static_cast<std::ptrdiff_t>(ALimbs), A.end());
}

void add_shifted(Limbs& R, const Limbs& A, std::size_t AShift) {
  assert(AShift + A.size() <= R.size() && "add_shifted: sum longer than its room");
  std::uint32_t* r = R.data() + AShift;
  std::uint32_t carry = 0;
  for (std::size_t i = 0; i < A.size(); ++i) {
    const std::uint32_t s = r[i] + carry + A[i];
    carry = s >= kLimbBase ? 1 : 0;
    r[i] = carry != 0 ? s - kLimbBase : s;
  }
  for (std::size_t i = AShift + A.size(); carry != 0 && i < R.size(); ++i) {
    const std::uint32_t s = R[i] + 1;
    carry = s >= kLimbBase ? 1 : 0;
    R[i] = carry != 0 ? s - kLimbBase : s;
  }
  assert(carry == 0 && "add_shifted: sum longer than its room");
}

void sub_in_place(Limbs& R, const Limbs& A) {
  assert(A.size() <= R.size() && "sub: negative difference");
  const std::size_t n = std::min(A.size(), R.size());
  std::uint32_t borrow = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t take = A[i] + borrow;
    borrow = R[i] < take ? 1 : 0;
    R[i] = borrow != 0 ? R[i] + kLimbBase - take : R[i] - take;
  }
  for (std::size_t i = n; borrow != 0 && i < R.size(); ++i) {
    borrow = R[i] == 0 ? 1 : 0;
    R[i] = borrow != 0 ? kLimbBase - 1 : R[i] - 1;
  }
  assert(borrow == 0 && "sub: negative difference");
  trim(R);
}

}  // namespace qorvan::bignum_internal
