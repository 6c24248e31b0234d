// Karatsuba's split over 64-bit columns that are carried once, at the end.
//
// Every partial product lives as columns (column k weighted 10^(9k)) that
// need not be limbs: the schoolbook leaves them below 2^39, and the
// split's sums and differences of columns keep the value exact while the
// magnitudes grow by at most 4 per level. The columns are u64 words read as
// two's complement: a difference may make a column negative, and the
// wrapping arithmetic is exact while every magnitude stays below 2^62. Only
// the operands of the middle product, |a0 - a1| and |b0 - b1|, are
// carried into limbs (they feed the schoolbook, which wants limbs).
//
// At most 10 levels split a product (the base length is at least a
// 1024th of the longer operand), so a product's columns stay below
// 4^10 2^39 = 2^59, and a sum is spread after each product it adds; the
// carry pass then sees quotients below 2^30, less than 10^9.
#include "bignum/Karatsuba.hpp"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <memory>

#include "rtl/internal/SpreadColumns.hpp"

namespace qorvan::bignum_internal {

namespace {

using u32 = std::uint32_t;
using u64 = std::uint64_t;
using i64 = std::int64_t;

// Products added into one set of columns before they are spread.
constexpr std::size_t kProductsPerSpread = 1;
// Added to a column before its unsigned division by 10^9, so the quotient
// less kBias / 10^9 is the floor of the signed column's quotient: above
// every column's magnitude, and a multiple of 10^9.
constexpr u64 kBiasQuotient = u64{1} << 32;
constexpr u64 kBias = kBiasQuotient * kLimbBase;

// Each column [0, ALength) keeps its value mod 10^9 (in [0, 10^9)) plus
// the floor quotient of the column below; column ALength gains the last
// quotient. Independent divisions, no carry chain: the unsigned spread of
// the biased columns, whose quotients are kBiasQuotient too large. Columns
// of magnitude below 2^59 leave |quotient| below 2^30.
void spread_signed(u64* ACols, std::size_t ALength) noexcept {
  for (std::size_t k = 0; k < ALength; ++k) ACols[k] += kBias;
  rtl_internal::spread_columns_kernel()(ACols, ALength);
  for (std::size_t k = 1; k <= ALength; ++k) ACols[k] -= kBiasQuotient;
}

// Walks the product tree of one sum; the scratch lives in two lists sized
// for the longest product and handed out like a stack.
class Tree {
 public:
  explicit Tree(std::size_t ABaseLimbs, std::size_t ALongest) : FBase(std::max<std::size_t>(ABaseLimbs, 1)) {
    std::size_t words = 0;
    std::size_t limbs = 0;
    // A split of n keeps 2h columns and 2h limbs for the middle product
    // while its halves (at most h = ceil(n / 2) long) run; pieces keep 2b
    // columns for b <= h. The schoolbook widens up to n words.
    for (std::size_t n = ALongest; n > 1; n = (n + 1) / 2) {
      words += n + 1;
      limbs += n + 1;
    }
    FWordsSize = words + schoolbook_wide_words(ALongest) + 2;
    FWords.reset(new u64[FWordsSize]);  // uninitialised scratch
    FLimbsSize = limbs + 2;
    FLimbs.reset(new u32[FLimbsSize]);  // uninitialised scratch
  }

  // Sets AOut[0, 2 ANa) to columns worth A * B (those above ANa + ANb
  // may be non-zero and cancel below), for ANa >= ANb >= 1.
  void product(const u32* A, std::size_t ANa, const u32* B, std::size_t ANb, u64* AOut) {
    FCut = std::max(FBase, ANa / 1024 + 1);
    multiply(A, ANa, B, ANb, AOut);
  }

 private:
  void multiply(const u32* A, std::size_t ANa, const u32* B, std::size_t ANb, u64* AOut) {
    assert(ANa >= ANb && ANb >= 1);
    const std::size_t h = (ANa + 1) / 2;
    if (ANb <= FCut) {
      schoolbook_columns({A, ANa}, {B, ANb}, AOut, FWords.get() + FWordsUsed);
      std::fill(AOut + ANa + ANb, AOut + 2 * ANa, u64{0});
    } else if (ANb <= h) {
      pieces(A, ANa, B, ANb, AOut);
    } else {
      split(A, ANa, B, ANb, h, AOut);
    }
  }

  // A cut into pieces of ANb limbs (the last one shorter), each piece's
  // product added at its place; a column is covered by at most two.
  void pieces(const u32* A, std::size_t ANa, const u32* B, std::size_t ANb, u64* AOut) {
    multiply(A, ANb, B, ANb, AOut);
    std::fill(AOut + 2 * ANb, AOut + 2 * ANa, u64{0});
    u64* const part = take_words(2 * ANb);
    for (std::size_t at = ANb; at < ANa; at += ANb) {
      const std::size_t length = std::min(ANb, ANa - at);
      multiply(B, ANb, A + at, length, part);
      u64* const out = AOut + at;
      for (std::size_t k = 0; k < 2 * ANb; ++k) out[k] += part[k];
    }
    FWordsUsed -= 2 * ANb;
  }

  // (a1 X + a0)(b1 X + b0) for X = 10^(9h): z0 = a0 b0 at 0, z2 = a1 b1
  // at 2h, and z0 + z2 - (a0 - a1)(b0 - b1) added at h.
  void split(const u32* A, std::size_t ANa, const u32* B, std::size_t ANb, std::size_t h, u64* AOut) {
    const std::size_t na1 = ANa - h;
    const std::size_t nb1 = ANb - h;
    multiply(A, h, B, h, AOut);
    multiply(A + h, na1, B + h, nb1, AOut + 2 * h);
    u32* const da = take_limbs(2 * h);
    u32* const db = da + h;
    const bool negative = difference(A, A + h, na1, h, da) != difference(B, B + h, nb1, h, db);
    u64* const t = take_words(2 * h);
    multiply(da, h, db, h, t);
    // With L0, H0, L2, H2 the halves of z0 and z2 (H2 zero past 2 ANa):
    // H0 += L0 + L2 -+ t_lo and L2 += H0 + H2 -+ t_hi, each in one step
    // from the old H0 + L2.
    u64* const l0 = AOut;
    u64* const h0 = AOut + h;
    u64* const l2 = AOut + 2 * h;
    const u64* const h2 = AOut + 3 * h;
    const std::size_t high2 = std::min(h, 2 * ANa - 3 * h);  // columns of H2 present
    const u64* const tl = t;
    const u64* const th = t + h;
    // The signed middle product: t, or its negation when (a0 - a1)(b0 - b1)
    // < 0, is taken from z0 + z2.
    const u64 flip = negative ? ~u64{0} : 0;  // x ^ flip - flip = -x or x
    for (std::size_t k = 0; k < h; ++k) {
      const u64 x = h0[k] + l2[k];
      h0[k] = x + l0[k] - ((tl[k] ^ flip) - flip);
      l2[k] = x - ((th[k] ^ flip) - flip);
    }
    for (std::size_t k = 0; k < high2; ++k) l2[k] += h2[k];
    FWordsUsed -= 2 * h;
    FLimbsUsed -= 2 * h;
  }

  // AOut[0, h) = |X - Y| for X of h limbs and Y of ANy <= h limbs (zeros
  // above); whether X < Y.
  static bool difference(const u32* X, const u32* Y, std::size_t ANy, std::size_t h, u32* AOut) noexcept {
    std::size_t top = h;
    while (top > ANy && X[top - 1] == 0) --top;
    bool less = false;
    if (top == ANy) {  // X's limbs above Y are zero: compare the rest
      std::size_t i = ANy;
      while (i > 0 && X[i - 1] == Y[i - 1]) --i;
      less = i > 0 && X[i - 1] < Y[i - 1];
    }
    // Without branches (the borrows of random limbs do not predict), and a
    // chain of two steps per limb: the borrow is the sign of the difference.
    std::int64_t borrow = 0;  // 0 or -1
    const auto step = [&](u32 AHave, u32 ATake) {
      const std::int64_t t = std::int64_t{AHave} - std::int64_t{ATake} + borrow;
      borrow = t >> 63;
      return static_cast<u32>(t + (std::int64_t{kLimbBase} & borrow));
    };
    if (less) {  // Y - X, X's limbs from ANy up zero
      for (std::size_t i = 0; i < ANy; ++i) AOut[i] = step(Y[i], X[i]);
      std::fill(AOut + ANy, AOut + h, u32{0});
    } else {
      for (std::size_t i = 0; i < ANy; ++i) AOut[i] = step(X[i], Y[i]);
      for (std::size_t i = ANy; i < h; ++i) AOut[i] = step(X[i], 0);
    }
    assert(borrow == 0);
    return less;
  }

  u64* take_words(std::size_t ACount) noexcept {
    assert(FWordsUsed + ACount <= FWordsSize);
    u64* const p = FWords.get() + FWordsUsed;
    FWordsUsed += ACount;
    return p;
  }
  u32* take_limbs(std::size_t ACount) noexcept {
    assert(FLimbsUsed + ACount <= FLimbsSize);
    u32* const p = FLimbs.get() + FLimbsUsed;
    FLimbsUsed += ACount;
    return p;
  }

  std::size_t FBase;
  std::size_t FCut = 1;
  std::unique_ptr<u64[]> FWords;
  std::unique_ptr<u32[]> FLimbs;
  std::size_t FWordsSize = 0;
  std::size_t FLimbsSize = 0;
  std::size_t FWordsUsed = 0;
  std::size_t FLimbsUsed = 0;
};

}  // namespace

Limbs karatsuba_sum(std::span<const Factors> AProducts, std::size_t ABaseLimbs) {
  std::size_t longest = 0;
  for (const Factors& f : AProducts) {
    if (!f.A->empty() && !f.B->empty()) longest = std::max({longest, f.A->size(), f.B->size()});
  }
  if (longest == 0) return {};
  // A product's columns, one more for the carry of a sum (a sum of
  // products may be a limb longer than the longest), and the spreads'
  // overflow word, which stays zero.
  const std::size_t columns = 2 * longest;
  const std::size_t length = columns + 1;
  std::unique_ptr<u64[]> sum(new u64[length + 1]);  // every word is written below
  std::unique_ptr<u64[]> part;
  Tree tree(ABaseLimbs, longest);
  std::size_t added = 0;
  for (const Factors& f : AProducts) {
    if (f.A->empty() || f.B->empty()) continue;
    const Limbs& a = f.A->size() >= f.B->size() ? *f.A : *f.B;
    const Limbs& b = f.A->size() >= f.B->size() ? *f.B : *f.A;
    if (added == 0) {  // the first product straight into the sum
      tree.product(a.data(), a.size(), b.data(), b.size(), sum.get());
      std::fill(sum.get() + 2 * a.size(), sum.get() + length + 1, u64{0});
    } else {
      if (!part) part.reset(new u64[columns]);  // written before it is read
      tree.product(a.data(), a.size(), b.data(), b.size(), part.get());
      for (std::size_t k = 0; k < 2 * a.size(); ++k) sum[k] += part[k];
    }
    if (++added % kProductsPerSpread == 0) spread_signed(sum.get(), length);
  }
  // One spread leaves each column in [0, 10^9) plus a quotient of
  // magnitude below 2^30 < 10^9, so the chain's carries are -1, 0 or 1.
  spread_signed(sum.get(), length);
  Limbs r(length);
  i64 carry = 0;
  for (std::size_t k = 0; k < length; ++k) {
    i64 t = static_cast<i64>(sum[k]) + carry;
    carry = t < 0 ? -1 : (t >= i64{kLimbBase} ? 1 : 0);
    t -= carry * i64{kLimbBase};
    r[k] = static_cast<u32>(t);
  }
  assert(carry + static_cast<i64>(sum[length]) == 0 && "karatsuba_sum: a negative or overlong sum");
  trim(r);
  return r;
}

}  // namespace qorvan::bignum_internal
