// Decimal floating-point arithmetic over base-10^9 naturals.
#include "bignum/Decimal.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace qorvan::bignum_internal {

namespace {

std::size_t as_size(std::int64_t AValue) { return static_cast<std::size_t>(AValue); }

}  // namespace

// Limbs stand least significant first, so the cut erases from the front and E rises by the number
// dropped: five limbs with E = -4 cut to three leave E = -2.
void truncate(Real& A, std::size_t ALimbs) {
  if (A.M.size() <= ALimbs) return;
  const std::size_t drop = A.M.size() - ALimbs;
  A.M.erase(A.M.begin(), A.M.begin() + static_cast<std::ptrdiff_t>(drop));
  A.E += static_cast<std::int64_t>(drop);
}

Real mul(Multiplier& AMul, const Real& A, const Real& B) {
  Real r{AMul.mul(A.M, B.M), A.E + B.E};
  if (r.M.empty()) r.E = 0;
  return r;
}

Real add(const Real& A, const Real& B, bool ASubtract) {
  if (B.M.empty()) return A;
  if (A.M.empty()) {
    assert(!ASubtract && "add: negative difference");
    return B;
  }
  // The smaller exponent is the common one, so both shifts are non-negative; a negative one would
  // wrap to a huge size in as_size.
  const std::int64_t e = std::min(A.E, B.E);
  const Limbs a = shifted(A.M, as_size(A.E - e));
  const Limbs b = shifted(B.M, as_size(B.E - e));
  Real r{ASubtract ? sub(a, b) : add(a, b), e};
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
  // A leading zero limb would count towards the precision that truncate keeps.
  trim(r.M);
  if (r.M.empty()) r.E = 0;
  return r;
}

double leading(const Real& A, std::int64_t& AExponent) {
  assert(!A.M.empty() && "leading: zero");
  const std::size_t s = A.M.size();
  double top = A.M[s - 1];
  if (s > 1) top += A.M[s - 2] / 1e9;
  if (s > 2) top += A.M[s - 3] / 1e18;
  AExponent = A.E + static_cast<std::int64_t>(s) - 1;
  return top;
}

// AValue * 10^-18 as two limbs.
Real from_double(double AValue, std::int64_t AExponent) {
  // At most 10^18 for AValue <= 1, so it fits 64 bits; 0.5 with exponent 3 gives 5 * 10^17 and E =
  // 1.
  const auto mantissa = static_cast<std::uint64_t>(AValue * 1e18);
  return {from_u64(mantissa), AExponent - 2};
}

// Built downwards and then reversed: 10 limbs give 10, 6, 4, 3, returned as 3, 4, 6, 10.
std::vector<std::size_t> newton_steps(std::size_t ALimbs) {
  std::vector<std::size_t> steps;
  for (std::size_t s = std::max<std::size_t>(ALimbs, 2); s > 2; s = s / 2 + 1) steps.push_back(s);
  if (steps.empty()) steps.push_back(2);
  std::reverse(steps.begin(), steps.end());
  return steps;
}

// y <- y + y (1 - A y^2) / 2: the error squares each step.
Real inv_sqrt(Multiplier& AMul, const Real& A, std::size_t ALimbs) {
  assert(!A.M.empty() && "inverse square root of zero");
  std::int64_t exponent = 0;
  double top = leading(A, exponent);
  if (exponent % 2 != 0) {  // make the exponent even: A = (top * 10^9) * 10^(9 (exponent - 1))
    top *= 1e9;
    --exponent;
  }
  // Here top >= 1, which keeps the argument within from_double's range, and the even exponent
  // halves exactly.
  Real y = from_double(1.0 / std::sqrt(top), -exponent / 2);
  for (const std::size_t s : newton_steps(ALimbs)) {
    // A fresh copy each step, since a later step needs limbs that this one cuts.
    Real a = A;
    truncate(a, s + 1);
    Real y2 = mul(AMul, y, y);
    truncate(y2, s + 2);
    bool negative = false;
    Real d = one_minus(mul(AMul, a, y2), negative);
    // d is a small correction to y, so about half the step's limbs suffice.
    truncate(d, s / 2 + 3);
    Real c = mul(AMul, y, d);
    truncate(c, s / 2 + 3);
    scale(c.M, kLimbBase / 2);  // c / 2 = c * 5 * 10^8 * 10^-9
    c.E -= 1;
    // A negative 1 - A y^2 means y is too large, so c is subtracted.
    y = add(y, c, negative);
    truncate(y, s + 2);
  }
  return y;
}

}  // namespace qorvan::bignum_internal
