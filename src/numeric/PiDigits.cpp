// The digits of pi by the Chudnovsky series in decimal arithmetic.
#include "numeric/PiDigits.hpp"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <span>
#include <utility>

#include "bignum/Decimal.hpp"
#include "bignum/Limbs.hpp"
#include "bignum/Multiplier.hpp"

namespace qorvan::numeric_internal {

using bignum_internal::inv_sqrt;
using bignum_internal::kLimbBase;
using bignum_internal::one_minus;
using bignum_internal::Limbs;
using bignum_internal::Multiplier;
using bignum_internal::Product;
using bignum_internal::Real;
using bignum_internal::scale;
using bignum_internal::Sum;

namespace {

std::size_t as_size(std::int64_t AValue) { return static_cast<std::size_t>(AValue); }

// Chudnovsky: 1/pi = 12 sum_k (-1)^k (6k)! (A + B k) / ((3k)! k!^3 640320^(3k + 3/2)),
// so pi = 426880 sqrt(10005) Q / T with the binary-splitting sums below.
// Per term p_k = (6k-5)(2k-1)(6k-1), q_k = k^3 640320^3 / 24, a_k = A + B k.
constexpr std::uint64_t kA = 13591409;
constexpr std::uint64_t kB = 545140134;
constexpr double kDigitsPerTerm = 14.181647462725477;  // log10(640320^3 / 1728)

struct Sums {
  Limbs P, Q, T;
};

// A pair's values (p_k < 2^66, q_k < 2^114, a_k < 2^50 and their products,
// below 10^81) in base-10^9 limbs on the stack: the series has one pair per
// 28 digits, and limbs on the heap would cost more than the arithmetic.
struct Short {
  static constexpr std::size_t kCapacity = 10;
  std::uint32_t L[kCapacity] = {};
  std::size_t N = 0;  // limbs in use, the top one non-zero (zero: none)

  explicit Short(std::uint64_t AValue) {
    for (; AValue != 0; AValue /= kLimbBase) L[N++] = static_cast<std::uint32_t>(AValue % kLimbBase);
  }
  Short() = default;

  // *this * AFactor, AFactor < 2^32.
  void scale(std::uint32_t AFactor) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < N; ++i) {
      const std::uint64_t t = std::uint64_t{L[i]} * AFactor + carry;
      L[i] = static_cast<std::uint32_t>(t % kLimbBase);
      carry = t / kLimbBase;
    }
    for (; carry != 0; carry /= kLimbBase) {
      assert(N < kCapacity && "Short: too long");
      L[N++] = static_cast<std::uint32_t>(carry % kLimbBase);
    }
  }

  Limbs limbs() const { return Limbs(L, L + N); }
};

// A * B; at most five products per column, each below 10^18.
Short times(const Short& A, const Short& B) {
  Short r;
  if (A.N == 0 || B.N == 0) return r;
  assert(A.N + B.N <= Short::kCapacity && std::min(A.N, B.N) <= 5 && "times: too long");
  std::uint64_t acc[Short::kCapacity] = {};
  for (std::size_t i = 0; i < A.N; ++i) {
    for (std::size_t j = 0; j < B.N; ++j) acc[i + j] += std::uint64_t{A.L[i]} * B.L[j];
  }
  std::uint64_t carry = 0;
  for (std::size_t k = 0; k < A.N + B.N; ++k) {
    const std::uint64_t t = acc[k] + carry;
    r.L[k] = static_cast<std::uint32_t>(t % kLimbBase);
    carry = t / kLimbBase;
  }
  r.N = A.N + B.N;
  while (r.N > 0 && r.L[r.N - 1] == 0) --r.N;
  return r;
}

// A - B for A >= B.
Short minus(const Short& A, const Short& B) {
  assert(A.N >= B.N && "minus: negative difference");
  Short r = A;
  std::uint32_t borrow = 0;
  for (std::size_t i = 0; i < A.N; ++i) {
    const std::uint32_t take = (i < B.N ? B.L[i] : 0) + borrow;
    borrow = r.L[i] < take ? 1 : 0;
    r.L[i] = borrow != 0 ? r.L[i] + kLimbBase - take : r.L[i] - take;
  }
  assert(borrow == 0 && "minus: negative difference");
  while (r.N > 0 && r.L[r.N - 1] == 0) --r.N;
  return r;
}

// p_k = (6k-5)(2k-1)(6k-1) and q_k = k^3 640320^3 / 24 = k^3 36864000
// 296740963 from 64-bit values and factors below 2^32: (6k-5)(2k-1) and
// k^3 fit 64 bits for k below 2^21 (CalcPi's digit limit needs k below
// 10^6).
[[maybe_unused]] constexpr std::uint64_t kMaxTerm = std::uint64_t{1} << 21;  // read by the asserts

Short term_p(std::uint64_t AK) {
  assert(AK >= 1 && AK < kMaxTerm && "term_p: term out of range");
  Short r((6 * AK - 5) * (2 * AK - 1));
  r.scale(static_cast<std::uint32_t>(6 * AK - 1));
  return r;
}

Short term_q(std::uint64_t AK) {
  assert(AK >= 1 && AK < kMaxTerm && "term_q: term out of range");
  Short r(AK * AK * AK);
  r.scale(36864000);
  r.scale(296740963);
  return r;
}

// The terms k and k + 1 (k even). With the signs p_j -> -p_j (j >= 1) the
// sums over whole pairs keep fixed signs: P and T are negative exactly when
// the range starts at 0 for P and at k >= 2 for T, so every merge adds
// magnitudes, |T| = |T1| |Q2| + |P1| |T2|. Inside the pair the second term
// is subtracted; it is smaller by a factor of about 10^14.
Sums pair(std::uint64_t AK) {
  const Short p1 = term_p(AK + 1);
  const Short q1 = term_q(AK + 1);
  const Short first = times(Short(kA + kB * AK), q1);
  const Short second = times(p1, Short(kA + kB * (AK + 1)));
  if (AK == 0) return {p1.limbs(), q1.limbs(), minus(first, second).limbs()};
  const Short p0 = term_p(AK);
  return {times(p0, p1).limbs(), times(term_q(AK), q1).limbs(), times(p0, minus(first, second)).limbs()};
}

// The sums over two adjacent ranges joined: P = P1 P2 (only when ANeedP),
// Q = Q1 Q2, T = T1 Q2 + P1 T2, over one set of transforms, in which Q2
// and P1 serve two products each. The right range's P is an operand even
// when unused: along the right edge of the tree it is empty, which sends
// those merges to products one by one.
Sums merge(Multiplier& AMul, const Sums& ALeft, const Sums& ARight, bool ANeedP) {
  const Limbs* const operands[6] = {&ALeft.P, &ALeft.Q, &ALeft.T, &ARight.P, &ARight.Q, &ARight.T};
  const Product t[2] = {{2, 4}, {0, 5}};
  const Product q[1] = {{1, 4}};
  const Product p[1] = {{0, 3}};
  const Sum sums[3] = {t, q, p};
  Limbs r[3];
  AMul.mul_sums(operands, std::span(sums, ANeedP ? 3 : 2), std::span(r, ANeedP ? 3 : 2));
  return {std::move(r[2]), std::move(r[1]), std::move(r[0])};
}

// Sums over the pairs [APair0, APair1); P only where a parent needs it
// (never along the right edge of the tree).
Sums split(Multiplier& AMul, std::uint64_t APair0, std::uint64_t APair1, bool ANeedP) {
  if (APair1 - APair0 == 1) return pair(2 * APair0);
  const std::uint64_t mid = APair0 + (APair1 - APair0) / 2;
  Sums r;
  {
    const Sums left = split(AMul, APair0, mid, true);
    const Sums right = split(AMul, mid, APair1, ANeedP);
    r = merge(AMul, left, right, ANeedP);
  }
  return r;
}

// pi * 10^(9 AFraction), cut to an integer, or an empty list if the value
// is not in the expected range.
Limbs pi_scaled(std::size_t AFraction) {
  Multiplier multiplier;
  const auto digits = static_cast<double>(9 * AFraction + 27);
  const auto terms = static_cast<std::uint64_t>(digits / kDigitsPerTerm) + 2;
  Sums sums = split(multiplier, 0, (terms + 1) / 2, false);
  const std::size_t n = AFraction + 3;
  Real q{std::move(sums.Q), 0};
  Real t{std::move(sums.T), 0};
  sums.P.clear();
  truncate(q, n + 1);
  truncate(t, n + 1);
  // pi = 426880 sqrt(10005) q / t = 426880 10005 q y for y = 1 / sqrt(a),
  // a = 10005 t^2. Newton's iteration gives y to half the precision, from
  // the leading half of t; one last step, fused with the product by q
  // (Karp and Markstein), doubles it: with e = 1 - a y^2 (exact for the y
  // found), q / sqrt(a) = q y (1 - e)^(-1/2) = x + x e / 2 + O(e^2) for
  // x = q y, and e, x e need only half the precision. e is a few units of
  // 10^(-9 (h - 1)), so e^2 falls below 10^(-9 (n + 1)).
  const std::size_t h = n / 2 + 2;
  Real th = t;
  truncate(th, h + 2);
  Real ah = mul(multiplier, th, th);
  truncate(ah, h + 2);
  scale(ah.M, 10005);
  const Real y = inv_sqrt(multiplier, ah, h);
  Real w = mul(multiplier, t, y);  // t y, then a y^2 = 10005 (t y)^2
  truncate(w, n + 2);
  Real w2 = mul(multiplier, w, w);
  truncate(w2, n + 2);
  scale(w2.M, 10005);
  bool negative = false;
  Real e = one_minus(w2, negative);
  truncate(e, h + 1);
  Real x = mul(multiplier, q, y);
  truncate(x, n + 2);
  Real xh = x;
  truncate(xh, h + 2);
  Real c = mul(multiplier, xh, e);
  truncate(c, h + 2);
  scale(c.M, kLimbBase / 2);  // c / 2 = c * 5 * 10^8 * 10^-9
  c.E -= 1;
  Real v = add(x, c, negative);
  truncate(v, n + 1);
  scale(v.M, 4270934400u);  // 426880 * 10005
  // Align to 10^(-9 AFraction); the value is about 3.14, so E < -AFraction.
  const std::int64_t drop = -static_cast<std::int64_t>(AFraction) - v.E;
  assert(drop >= 0 && "pi_scaled: too few limbs");
  truncate(v, v.M.size() - std::min(v.M.size(), as_size(drop)));
  return v.M;
}

}  // namespace

std::vector<std::int32_t> pi_digits(std::int32_t ENOB, std::int32_t AWindow, std::int32_t* APasses) {
  if (APasses != nullptr) *APasses = 0;
  std::vector<std::int32_t> digits;
  if (ENOB <= 0) return digits;
  std::int64_t window = std::max<std::int32_t>(AWindow, 1);
  for (;;) {
    if (APasses != nullptr) ++*APasses;
    // 1 + 9 F digits: the wanted ENOB, at least `window` to check, and 9
    // more that carry the (far smaller) error.
    const auto fraction = as_size((std::int64_t{ENOB} - 1 + window + 9 + 8) / 9);
    const Limbs v = pi_scaled(fraction);
    assert(v.size() == fraction + 1 && v.back() == 3 && "pi_digits: bad value");
    std::vector<std::int32_t> all;
    all.reserve(1 + 9 * fraction);
    all.push_back(3);
    for (std::size_t i = fraction; i-- > 0;) {
      std::uint32_t limb = v[i];
      std::int32_t group[9];
      for (int j = 8; j >= 0; --j) {
        group[j] = static_cast<std::int32_t>(limb % 10);
        limb /= 10;
      }
      all.insert(all.end(), group, group + 9);
    }
    // The digits behind the wanted ones, less the last 9: if they are all 9
    // or all 0, the error might carry across the cut.
    const auto begin = all.begin() + ENOB;
    const auto end = all.end() - 9;
    const bool nines = std::all_of(begin, end, [](std::int32_t d) { return d == 9; });
    const bool zeros = std::all_of(begin, end, [](std::int32_t d) { return d == 0; });
    if (!nines && !zeros) {
      all.resize(static_cast<std::size_t>(ENOB));
      return all;
    }
    window = 2 * window + 9;
  }
}

}  // namespace qorvan::numeric_internal
