// The digits of pi by the Chudnovsky series in decimal arithmetic.
#include "numeric/PiDigits.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace qorvan::detail {

namespace {

Limbs from_u64(std::uint64_t AValue) {
  Limbs r;
  while (AValue != 0) {
    r.push_back(static_cast<std::uint32_t>(AValue % kLimbBase));
    AValue /= kLimbBase;
  }
  return r;
}

// A's limbs placed AShift limbs up (A * 10^(9 AShift)).
Limbs shifted(const Limbs& A, std::size_t AShift) {
  Limbs r(AShift + A.size(), 0);
  std::copy(A.begin(), A.end(), r.begin() + static_cast<std::ptrdiff_t>(AShift));
  return r;
}

std::size_t as_size(std::int64_t AValue) { return static_cast<std::size_t>(AValue); }

// A starting value of about 15 digits: AValue * 10^-18 as two limbs.
Real from_double(double AValue, std::int64_t AExponent) {
  const auto mantissa = static_cast<std::uint64_t>(AValue * 1e18);
  return {from_u64(mantissa), AExponent - 2};
}

// The three leading limbs of a non-zero A as a double, and the exponent of
// the leading one.
double leading(const Real& A, std::int64_t& AExponent) {
  const std::size_t s = A.M.size();
  double top = A.M[s - 1];
  if (s > 1) top += A.M[s - 2] / 1e9;
  if (s > 2) top += A.M[s - 3] / 1e18;
  AExponent = A.E + static_cast<std::int64_t>(s) - 1;
  return top;
}

// Precisions of the Newton steps, smallest first; each about doubles the
// last, and two limbs are more than the starting value's 15 digits give.
std::vector<std::size_t> newton_steps(std::size_t ALimbs) {
  std::vector<std::size_t> steps;
  for (std::size_t s = std::max<std::size_t>(ALimbs, 2); s > 2; s = s / 2 + 1) steps.push_back(s);
  if (steps.empty()) steps.push_back(2);
  std::reverse(steps.begin(), steps.end());
  return steps;
}

}  // namespace

void truncate(Real& A, std::size_t ALimbs) {
  if (A.M.size() <= ALimbs) return;
  const std::size_t drop = A.M.size() - ALimbs;
  A.M.erase(A.M.begin(), A.M.begin() + static_cast<std::ptrdiff_t>(drop));
  A.E += static_cast<std::int64_t>(drop);
}

Real mul(NttMultiplier& AMul, const Real& A, const Real& B) {
  Real r{AMul.mul(A.M, B.M), A.E + B.E};
  if (r.M.empty()) r.E = 0;
  return r;
}

Real add(const Real& A, const Real& B, bool ASubtract) {
  if (B.M.empty()) return A;
  if (A.M.empty()) {
    if (ASubtract) throw std::logic_error("add: negative difference");
    return B;
  }
  const std::int64_t e = std::min(A.E, B.E);
  const Limbs a = shifted(A.M, as_size(A.E - e));
  const Limbs b = shifted(B.M, as_size(B.E - e));
  Real r{ASubtract ? sub(a, b) : detail::add(a, b), e};
  if (r.M.empty()) r.E = 0;
  return r;
}

Real one_minus(const Real& A, bool& ANegative) {
  const Real one{{1}, 0};
  const std::int64_t e = std::min<std::int64_t>(A.E, 0);
  const Limbs a = shifted(A.M, as_size(A.E - e));
  const Limbs b = shifted(one.M, as_size(-e));
  ANegative = compare(a, b) > 0;
  Real r{ANegative ? sub(a, b) : sub(b, a), e};
  trim(r.M);
  if (r.M.empty()) r.E = 0;
  return r;
}

// y <- y + y (1 - A y): the error squares each step.
Real reciprocal(NttMultiplier& AMul, const Real& A, std::size_t ALimbs) {
  if (A.M.empty()) throw std::logic_error("reciprocal of zero");
  std::int64_t exponent = 0;
  const double top = leading(A, exponent);
  Real y = from_double(1.0 / top, -exponent);
  for (const std::size_t s : newton_steps(ALimbs)) {
    Real a = A;
    truncate(a, s + 1);
    bool negative = false;
    Real d = one_minus(mul(AMul, a, y), negative);
    truncate(d, s / 2 + 3);
    Real c = mul(AMul, y, d);
    truncate(c, s / 2 + 3);
    y = add(y, c, negative);
    truncate(y, s + 2);
  }
  return y;
}

// y <- y + y (1 - A y^2) / 2.
Real inv_sqrt(NttMultiplier& AMul, const Real& A, std::size_t ALimbs) {
  if (A.M.empty()) throw std::logic_error("inverse square root of zero");
  std::int64_t exponent = 0;
  double top = leading(A, exponent);
  if (exponent % 2 != 0) {  // make the exponent even: A = (top * 10^9) * 10^(9 (exponent - 1))
    top *= 1e9;
    --exponent;
  }
  Real y = from_double(1.0 / std::sqrt(top), -exponent / 2);
  for (const std::size_t s : newton_steps(ALimbs)) {
    Real a = A;
    truncate(a, s + 1);
    Real y2 = mul(AMul, y, y);
    truncate(y2, s + 2);
    bool negative = false;
    Real d = one_minus(mul(AMul, a, y2), negative);
    truncate(d, s / 2 + 3);
    Real c = mul(AMul, y, d);
    truncate(c, s / 2 + 3);
    c.M = mul_small(c.M, kLimbBase / 2);  // c / 2 = c * 5 * 10^8 * 10^-9
    c.E -= 1;
    y = add(y, c, negative);
    truncate(y, s + 2);
  }
  return y;
}

namespace {

// Chudnovsky: 1/pi = 12 sum_k (-1)^k (6k)! (A + B k) / ((3k)! k!^3 640320^(3k + 3/2)),
// so pi = 426880 sqrt(10005) Q / T with the binary-splitting sums below.
// Per term p_k = (6k-5)(2k-1)(6k-1), q_k = k^3 640320^3 / 24, a_k = A + B k.
constexpr std::uint64_t kA = 13591409;
constexpr std::uint64_t kB = 545140134;
constexpr double kDigitsPerTerm = 14.181647462725477;  // log10(640320^3 / 1728)

struct Sums {
  Limbs P, Q, T;
};

// A 128-bit value as limbs, by 32-bit steps of division by 10^9 (each
// partial value below 2^62).
Limbs from_wide(Wide AValue) {
  Limbs r;
  std::uint64_t parts[4] = {AValue.Hi >> 32, AValue.Hi & 0xffffffffu, AValue.Lo >> 32, AValue.Lo & 0xffffffffu};
  while ((parts[0] | parts[1] | parts[2] | parts[3]) != 0) {
    std::uint64_t rest = 0;
    for (std::uint64_t& part : parts) {
      const std::uint64_t t = (rest << 32) | part;
      part = t / kLimbBase;
      rest = t % kLimbBase;
    }
    r.push_back(static_cast<std::uint32_t>(rest));
  }
  return r;
}

// p_k = (6k-5)(2k-1)(6k-1) < 2^66 and q_k = k^3 640320^3 / 24 < 2^114 for
// k below 10^6, as 128-bit products.
Limbs term_p(std::uint64_t AK) { return from_wide(rtl_internal::mul_64x64((6 * AK - 5) * (2 * AK - 1), 6 * AK - 1)); }

Limbs term_q(std::uint64_t AK) {
  return from_wide(rtl_internal::mul_64x64(AK * AK * AK, std::uint64_t{36864000} * 296740963));  // 640320^3 / 24
}

// The terms k and k + 1 (k even). With the signs p_j -> -p_j (j >= 1) the
// sums over whole pairs keep fixed signs: P and T are negative exactly when
// the range starts at 0 for P and at k >= 2 for T, so every merge adds
// magnitudes, |T| = |T1| |Q2| + |P1| |T2|. Inside the pair the second term
// is subtracted; it is smaller by a factor of about 10^14.
Sums pair(std::uint64_t AK) {
  const Limbs p1 = term_p(AK + 1);
  const Limbs q1 = term_q(AK + 1);
  const Limbs first = mul_schoolbook(from_u64(kA + kB * AK), q1);
  const Limbs second = mul_schoolbook(p1, from_u64(kA + kB * (AK + 1)));
  if (AK == 0) return {p1, q1, sub(first, second)};
  const Limbs p0 = term_p(AK);
  return {mul_schoolbook(p0, p1), mul_schoolbook(term_q(AK), q1),
          mul_schoolbook(p0, sub(first, second))};
}

// Sums over the pairs [APair0, APair1); P only where a parent needs it
// (never along the right edge of the tree).
Sums split(NttMultiplier& AMul, std::uint64_t APair0, std::uint64_t APair1, bool ANeedP) {
  if (APair1 - APair0 == 1) return pair(2 * APair0);
  const std::uint64_t mid = APair0 + (APair1 - APair0) / 2;
  Sums r;
  {
    const Sums left = split(AMul, APair0, mid, true);
    const Sums right = split(AMul, mid, APair1, ANeedP);
    AMul.merge(left.P, left.Q, left.T, right.P, right.Q, right.T, ANeedP, r.P, r.Q, r.T);
  }
  return r;
}

// pi * 10^(9 AFraction), cut to an integer, or an empty list if the value
// is not in the expected range.
Limbs pi_scaled(std::size_t AFraction) {
  NttMultiplier multiplier;
  const auto digits = static_cast<double>(9 * AFraction + 27);
  const auto terms = static_cast<std::uint64_t>(digits / kDigitsPerTerm) + 2;
  Sums sums = split(multiplier, 0, (terms + 1) / 2, false);
  const std::size_t n = AFraction + 3;
  Real q{std::move(sums.Q), 0};
  Real t{std::move(sums.T), 0};
  sums.P.clear();
  truncate(q, n + 1);
  truncate(t, n + 1);
  // sqrt(10005) / T = 10005 / sqrt(10005 T^2): one inverse square root of
  // a full-length value replaces a reciprocal, an inverse square root of
  // 10005 and one long product.
  Real a = mul(multiplier, t, t);
  truncate(a, n + 2);
  a.M = mul_small(a.M, 10005);
  Real v = mul(multiplier, q, inv_sqrt(multiplier, a, n));
  truncate(v, n + 1);
  v.M = mul_small(v.M, 4270934400u);  // 426880 * 10005
  // Align to 10^(-9 AFraction); the value is about 3.14, so E < -AFraction.
  const std::int64_t drop = -static_cast<std::int64_t>(AFraction) - v.E;
  if (drop < 0) throw std::logic_error("pi_scaled: too few limbs");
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
    if (v.size() != fraction + 1 || v.back() != 3) throw std::logic_error("pi_digits: bad value");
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

}  // namespace qorvan::detail
