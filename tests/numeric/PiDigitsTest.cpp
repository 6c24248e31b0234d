// CalcPi's arithmetic: Newton's reciprocal (written here; CalcPi itself
// needs only the inverse square root) and inverse square root against
// exact checks, and the digits of pi against a second formula
// (Gauss-Legendre) on the same arithmetic. The products under them are
// checked in tests/bignum.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bignum/Decimal.hpp"
#include "bignum/Multiplier.hpp"
#include "qorvan/CADUtils.hpp"

namespace {

namespace bn = qorvan::bignum_internal;
using bn::kLimbBase;
using bn::Limbs;
using bn::Real;
using Multiplier = bn::Multiplier;

// Limbs are stored least significant first. A zero top limb is replaced by 1, so the number really
// has ALength limbs and its product can be compared directly with a trimmed one.
Limbs random_limbs(std::mt19937_64& AGen, std::size_t ALength) {
  Limbs r(ALength);
  for (std::uint32_t& limb : r) limb = static_cast<std::uint32_t>(AGen() % kLimbBase);
  if (!r.empty() && r.back() == 0) r.back() = 1;
  return r;
}

// 1 / A for A > 0 to about ALimbs limbs (relative error a few units of
// 10^(-9 (ALimbs - 1))), by Newton's iteration with doubling precision:
// y <- y + y (1 - A y), the error squaring each step.
Real reciprocal(Multiplier& AMul, const Real& A, std::size_t ALimbs) {
  std::int64_t exponent = 0;
  const double top = bn::leading(A, exponent);
  Real y = bn::from_double(1.0 / top, -exponent);
  for (const std::size_t s : bn::newton_steps(ALimbs)) {
    Real a = A;
    bn::truncate(a, s + 1);
    bool negative = false;
    Real d = bn::one_minus(bn::mul(AMul, a, y), negative);
    bn::truncate(d, s / 2 + 3);
    Real c = bn::mul(AMul, y, d);
    bn::truncate(c, s / 2 + 3);
    y = bn::add(y, c, negative);
    bn::truncate(y, s + 2);
  }
  return y;
}

// |1 - x y| and |1 - x y^2| computed exactly must be below 10^(-9 (n - 2)).
TEST(Newton, ReciprocalAndInverseSquareRoot) {
  std::mt19937_64 gen(3);
  struct Case {
    Real X;
    const char* Why;
  };
  const Case cases[] = {
      {{{1}, 0}, "one"},
      {{{2}, 0}, "two"},
      {{{10005}, 0}, "CalcPi's radicand"},
      {{{kLimbBase - 1}, -1}, "just below one"},
      {{{1, 0, 0, 1}, 5}, "large, with zero limbs"},
      {{random_limbs(gen, 400), -1000}, "many limbs, tiny"},
      {{{3}, -7}, "odd exponent"},
  };
  Multiplier multiplier;
  for (const Case& c : cases) {
    for (const std::size_t n : {2u, 3u, 10u, 100u, 300u}) {
      SCOPED_TRACE(testing::Message() << c.Why << ", " << n << " limbs");
      bool negative = false;
      const Real y = reciprocal(multiplier, c.X, n);
      const Real d = bn::one_minus(bn::mul(multiplier, c.X, y), negative);
      EXPECT_TRUE(d.M.empty() || d.E + static_cast<std::int64_t>(d.M.size()) <=
                                     -static_cast<std::int64_t>(n) + 2)
          << "reciprocal error at 10^(9 " << d.E + static_cast<std::int64_t>(d.M.size()) << ")";
      const Real z = bn::inv_sqrt(multiplier, c.X, n);
      const Real e = bn::one_minus(
          bn::mul(multiplier, c.X, bn::mul(multiplier, z, z)), negative);
      EXPECT_TRUE(e.M.empty() || e.E + static_cast<std::int64_t>(e.M.size()) <=
                                     -static_cast<std::int64_t>(n) + 2)
          << "inverse square root error at 10^(9 " << e.E + static_cast<std::int64_t>(e.M.size())
          << ")";
    }
  }
}

// pi by Gauss-Legendre: a0 = 1, b0 = 1/sqrt 2, t0 = 1/4; a' = (a + b)/2,
// b' = sqrt(a b), t' = t - 2^k (a - a')^2; pi ~ (a + b)^2 / (4 t). Its
// error squares with each step, so log2 of the digit count steps suffice.
std::vector<std::int32_t> gauss_legendre_pi(std::int32_t ADigits) {
  using bn::add;
  using bn::inv_sqrt;
  using bn::mul;
  using bn::truncate;
  Multiplier m;
  const std::size_t fraction = static_cast<std::size_t>(ADigits) / 9 + 2;
  const std::size_t n = fraction + 3;
  const auto half = [](Real AValue) {
    AValue.M = bn::mul_small(AValue.M, kLimbBase / 2);
    AValue.E -= 1;
    return AValue;
  };
  Real a{{1}, 0};
  Real b = inv_sqrt(m, Real{{2}, 0}, n);
  Real t{{kLimbBase / 4}, -1};
  Real power{{1}, 0};
  for (int step = 0; (std::size_t{1} << step) < 9 * n + 9; ++step) {
    Real next_a = half(add(a, b, false));
    truncate(next_a, n);
    Real ab = mul(m, a, b);
    truncate(ab, n);
    b = mul(m, ab, inv_sqrt(m, ab, n));
    truncate(b, n);
    Real d = add(a, next_a, true);
    Real dd = mul(m, d, d);
    truncate(dd, n);
    Real term = mul(m, power, dd);
    truncate(term, n);
    t = add(t, term, true);
    truncate(t, n);
    power.M = bn::mul_small(power.M, 2);
    a = next_a;
  }
  Real s = add(a, b, false);
  Real s2 = mul(m, s, s);
  truncate(s2, n);
  Real four_t = t;
  four_t.M = bn::mul_small(four_t.M, 4);
  Real pi = mul(m, s2, reciprocal(m, four_t, n));
  // Cut to `fraction` limbs behind the point and read the digits.
  truncate(pi, pi.M.size() - static_cast<std::size_t>(-static_cast<std::int64_t>(fraction) - pi.E));
  std::vector<std::int32_t> digits{static_cast<std::int32_t>(pi.M.back())};
  for (std::size_t i = pi.M.size() - 1; i-- > 0;) {
    for (std::uint32_t scale = kLimbBase / 10; scale != 0; scale /= 10) {
      digits.push_back(static_cast<std::int32_t>(pi.M[i] / scale % 10));
    }
  }
  digits.resize(static_cast<std::size_t>(ADigits));
  return digits;
}

TEST(CalcPi, MatchesGaussLegendre) {
  // The optimised plain builds check up to 10^6 digits; the sanitizer and
  // debug builds stop at 2 * 10^4 to stay fast.
  std::vector<std::int32_t> counts = {1, 2, 9, 10, 1000, 20000};
#if QORVAN_PI_LARGE_TESTS
  counts.push_back(100000);
  counts.push_back(1000000);
#endif
  // The count includes the leading 3, so 10 is that digit plus exactly one limb behind the point,
  // and 9 stops one digit short of it.
  for (const std::int32_t n : counts) {
    SCOPED_TRACE(n);
    const auto list = qorvan::CADUtils::TMathUtils::CalcPi(n);
    ASSERT_EQ(list->Vector(), gauss_legendre_pi(n));
  }
}

}  // namespace
