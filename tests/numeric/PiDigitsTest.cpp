// CalcPi's arithmetic: base-10^9 products against schoolbook, Newton's
// reciprocal and inverse square root against exact checks, and the digits
// of pi against a second formula (Gauss-Legendre) on the same arithmetic.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "numeric/NttMultiplier.hpp"
#include "numeric/PiDigits.hpp"
#include "qorvan/CADUtils.hpp"

namespace {

using qorvan::detail::kLimbBase;
using qorvan::detail::Limbs;
using qorvan::detail::NttMultiplier;
using qorvan::detail::Real;

Limbs random_limbs(std::mt19937_64& AGen, std::size_t ALength) {
  Limbs r(ALength);
  for (std::uint32_t& limb : r) limb = static_cast<std::uint32_t>(AGen() % kLimbBase);
  if (!r.empty() && r.back() == 0) r.back() = 1;
  return r;
}

enum class Fill { Random, Nines, Sparse };

Limbs make_limbs(std::mt19937_64& AGen, std::size_t ALength, Fill AFill) {
  if (AFill == Fill::Nines) return Limbs(ALength, kLimbBase - 1);
  Limbs r = random_limbs(AGen, ALength);
  if (AFill == Fill::Sparse) {  // runs of zero limbs inside
    for (std::size_t i = 0; i + 1 < r.size(); ++i) {
      if (i % 7 < 4) r[i] = 0;
    }
  }
  return r;
}

TEST(MulWide, MatchesThePortableForm) {
  std::mt19937_64 gen(7);
  std::vector<std::pair<std::uint64_t, std::uint64_t>> cases = {
      {0, 0}, {1, 1}, {~0ull, ~0ull}, {~0ull, 1}, {0xffffffffull, 0xffffffffull},
      {0x100000000ull, 0x100000000ull}, {0x8000000000000000ull, 2}};
  for (int i = 0; i < 1000; ++i) cases.emplace_back(gen(), gen());
  for (const auto& [a, b] : cases) {
    const auto fast = qorvan::rtl_internal::mul_64x64(a, b);
    const auto portable = qorvan::rtl_internal::mul_64x64_portable(a, b);
    ASSERT_EQ(fast.Hi, portable.Hi) << a << " * " << b;
    ASSERT_EQ(fast.Lo, portable.Lo) << a << " * " << b;
    ASSERT_EQ(fast.Lo, a * b);
  }
  EXPECT_EQ(qorvan::rtl_internal::mul_64x64_portable(~0ull, ~0ull).Hi, ~0ull - 1);
}

// Every multiplication path against schoolbook: the thresholds of each
// multiplier send the same small operands through schoolbook, Karatsuba,
// transforms of 16-digit, 15-digit and 9-digit coefficients.
TEST(NttMultiplier, MatchesSchoolbook) {
  struct Lengths {
    std::size_t A, B;
    const char* Why;
  };
  const Lengths lengths[] = {
      {1, 1, "one limb each"},
      {1, 300, "one limb by many"},
      {2, 3, "below every bound"},
      {5, 5, "one whole group of five limbs per wide coefficient triple"},
      {6, 4, "a group and a partial one"},
      {16, 16, "one whole block of sixteen limbs per nine 16-digit coefficients"},
      {17, 15, "a block and a partial one"},
      {31, 33, "a product of 64 coefficients, the transform length exactly"},
      {32, 33, "one coefficient past a power of two"},
      {65, 66, "a transform of half the length, two coefficients wrapped"},
      {72, 73, "16 coefficients wrapped, the most that halve the transform"},
      {73, 73, "17 past the half: the full length"},
      {109, 109, "wrapped in the 15-digit form"},
      {97, 97, "just past the default schoolbook bound"},
      {200, 7, "very unbalanced"},
      {361, 361, "just past the default Karatsuba bound"},
      {641, 641, "15-digit coefficients: 3 * 256 values, one coefficient wrapped"},
      {1000, 999, "odd halves"},
      {40, 41, "one limb per coefficient: a radix-3 transform of 96 values"},
      {50, 51, "96 values, four coefficients wrapped"},
      {80, 80, "96 values of 15-digit coefficients"},
  };
  struct Paths {
    std::size_t Schoolbook, Karatsuba, WideUpTo, DenseUpTo;
    const char* Why;
  };
  constexpr std::size_t kWide = NttMultiplier::kWideUpToLimbs;
  constexpr std::size_t kDense = NttMultiplier::kDenseUpToLimbs;
  const Paths paths[] = {
      {NttMultiplier::kSchoolbookLimbs, NttMultiplier::kKaratsubaLimbs, kWide, kDense, "defaults"},
      {0, 0, kWide, kDense, "transforms only, 16-digit coefficients"},
      {0, 0, kWide, 0, "transforms only, 15-digit coefficients"},
      {0, 0, 0, kDense, "transforms only, one limb per coefficient"},
      {3, 40, kWide, kDense, "Karatsuba over tiny schoolbook, then transforms"},
  };
  std::mt19937_64 gen(11);
  for (const Paths& path : paths) {
    NttMultiplier multiplier(path.Schoolbook, path.Karatsuba, path.WideUpTo,
                             NttMultiplier::kLeanMergeFrom, path.DenseUpTo);
    for (const Lengths& len : lengths) {
      for (const Fill fill : {Fill::Random, Fill::Nines, Fill::Sparse}) {
        SCOPED_TRACE(testing::Message() << path.Why << "; " << len.Why << " (" << len.A << " x "
                                        << len.B << "), fill " << static_cast<int>(fill));
        const Limbs a = make_limbs(gen, len.A, fill);
        const Limbs b = make_limbs(gen, len.B, fill);
        const Limbs want = qorvan::detail::mul_schoolbook(a, b);
        ASSERT_EQ(multiplier.mul(a, b), want);
        ASSERT_EQ(multiplier.mul(b, a), want);
        ASSERT_EQ(multiplier.mul(a, a), qorvan::detail::mul_schoolbook(a, Limbs(a))) << "squaring";
      }
    }
    EXPECT_TRUE(multiplier.mul(Limbs{}, make_limbs(gen, 50, Fill::Random)).empty()) << "zero";
  }
}

// Transforms long enough to be split into cache-sized blocks (an odd and an
// even number of stages inside the blocks, with and without the zero upper
// half), against Karatsuba, which the table above checks against schoolbook.
TEST(NttMultiplier, LongTransformsMatchKaratsuba) {
  struct Lengths {
    std::size_t A, B;
    const char* Why;
  };
  const Lengths lengths[] = {
      {5000, 5000, "transform length 2^14"},
      {9000, 8000, "2^15"},
      {17000, 16000, "2^16"},
      {20000, 100, "an operand longer than half the transform"},
      {2560, 2500, "3 * 2^12, the blocks within the cache"},
      {24000, 23000, "3 * 2^14, the blocks split further"},
      {25000, 25000, "3 * 2^14 with wrapped coefficients"},
  };
  std::mt19937_64 gen(13);
  NttMultiplier transforms(0, 0, 0);
  NttMultiplier karatsuba(NttMultiplier::kSchoolbookLimbs, std::numeric_limits<std::size_t>::max());
  for (const Lengths& len : lengths) {
    SCOPED_TRACE(len.Why);
    const Limbs a = random_limbs(gen, len.A);
    const Limbs b = random_limbs(gen, len.B);
    const Limbs want = len.B < 1000 ? qorvan::detail::mul_schoolbook(a, b) : karatsuba.mul(a, b);
    EXPECT_EQ(transforms.mul(a, b), want);
  }
}

// (10^(9n) - 1)^2 = 10^(18n) - 2 10^(9n) + 1: the largest carries. At
// 20000 limbs the middle coefficients (12000 products of 10^15 - 1, or
// 11250 of 10^16 - 1) pass K p1 for the coefficient base K, so every part
// of the Chinese-remainder split is non-zero.
TEST(NttMultiplier, SquareOfAllNines) {
  for (const std::size_t dense : {std::size_t{0}, NttMultiplier::kDenseUpToLimbs}) {
    NttMultiplier multiplier(0, 0, NttMultiplier::kWideUpToLimbs, NttMultiplier::kLeanMergeFrom, dense);
    for (const std::size_t n : {1u, 2u, 3u, 5u, 64u, 1000u, 20000u}) {
      const Limbs nines(n, kLimbBase - 1);
      Limbs want(2 * n, 0);
      want[0] = 1;
      want[n] = kLimbBase - 2;
      for (std::size_t i = n + 1; i < 2 * n; ++i) want[i] = kLimbBase - 1;
      EXPECT_EQ(multiplier.mul(nines, nines), want) << n << " limbs, dense bound " << dense;
    }
  }
}

TEST(NttMultiplier, MulAddAndMergeMatchReference) {
  using qorvan::detail::add;
  using qorvan::detail::mul_schoolbook;
  struct Sizes {
    std::size_t P1, Q1, T1, P2, Q2, T2;
    const char* Why;
  };
  const Sizes sizes[] = {
      {3, 4, 5, 3, 4, 5, "all tiny"},
      {60, 70, 80, 55, 66, 77, "transform sizes set by different products"},
      {200, 210, 220, 190, 200, 215, "balanced"},
      {300, 10, 310, 20, 290, 30, "lopsided"},
      {100, 105, 115, 100, 110, 112, "T's product wrapped, Q's exactly the half, P's below"},
      {100, 220, 230, 95, 210, 225, "P half as long as Q and T: a shorter transform of its own"},
  };
  struct Paths {
    std::size_t Schoolbook, Lean, DenseUpTo;
    const char* Why;
  };
  constexpr std::size_t kDense = NttMultiplier::kDenseUpToLimbs;
  const Paths paths[] = {{0, NttMultiplier::kLeanMergeFrom, kDense, "shared transforms"},
                         {0, NttMultiplier::kLeanMergeFrom, 0, "shared transforms, 15-digit coefficients"},
                         {0, 0, kDense, "one product at a time"},
                         {NttMultiplier::kSchoolbookLimbs, NttMultiplier::kLeanMergeFrom, kDense, "defaults"}};
  std::mt19937_64 gen(5);
  for (const Paths& path : paths) {
    NttMultiplier multiplier(path.Schoolbook, 0, NttMultiplier::kWideUpToLimbs, path.Lean, path.DenseUpTo);
    for (const Sizes& s : sizes) {
      SCOPED_TRACE(testing::Message() << path.Why << "; " << s.Why);
      const Limbs p1 = random_limbs(gen, s.P1), q1 = random_limbs(gen, s.Q1);
      const Limbs t1 = random_limbs(gen, s.T1), p2 = random_limbs(gen, s.P2);
      const Limbs q2 = random_limbs(gen, s.Q2), t2 = random_limbs(gen, s.T2);
      const Limbs want_t = add(mul_schoolbook(t1, q2), mul_schoolbook(p1, t2));
      EXPECT_EQ(multiplier.mul_add(t1, q2, p1, t2), want_t);
      for (const bool need_p : {true, false}) {
        Limbs p{7}, q, t;
        multiplier.merge(p1, q1, t1, p2, q2, t2, need_p, p, q, t);
        EXPECT_EQ(t, want_t);
        EXPECT_EQ(q, mul_schoolbook(q1, q2));
        EXPECT_EQ(p, need_p ? mul_schoolbook(p1, p2) : Limbs{});
      }
    }
  }
}

// Schoolbook (rows in pairs, carried every 16 rows), the reference of
// every other path, against long multiplication one limb product at a time
// with the carry taken at once.
TEST(Limbs, SchoolbookMatchesLongMultiplication) {
  const auto long_multiplication = [](const Limbs& AA, const Limbs& AB) {
    std::vector<std::uint64_t> r(AA.size() + AB.size() + 1, 0);
    for (std::size_t i = 0; i < AA.size(); ++i) {
      std::uint64_t carry = 0;
      for (std::size_t j = 0; j < AB.size(); ++j) {
        const std::uint64_t t = r[i + j] + std::uint64_t{AA[i]} * AB[j] + carry;
        r[i + j] = t % kLimbBase;
        carry = t / kLimbBase;
      }
      for (std::size_t k = i + AB.size(); carry != 0; ++k) {
        const std::uint64_t t = r[k] + carry;
        r[k] = t % kLimbBase;
        carry = t / kLimbBase;
      }
    }
    Limbs out(r.begin(), r.end());
    qorvan::detail::trim(out);
    return out;
  };
  struct Lengths {
    std::size_t A, B;
    const char* Why;
  };
  const Lengths lengths[] = {
      {1, 1, "one limb each"},       {3, 5, "a pair of rows and a single one"},
      {2, 9, "one pair of rows"},    {16, 16, "a whole carry group of pairs"},
      {24, 24, "the columns exactly fill the stack buffer"},
      {24, 25, "one column past it"}, {17, 40, "more than 16 rows: a carry pass between"},
      {33, 90, "three carry passes"},
  };
  std::mt19937_64 gen(17);
  for (const Lengths& len : lengths) {
    for (const Fill fill : {Fill::Random, Fill::Nines, Fill::Sparse}) {
      SCOPED_TRACE(testing::Message() << len.Why << ", fill " << static_cast<int>(fill));
      const Limbs a = make_limbs(gen, len.A, fill);
      const Limbs b = make_limbs(gen, len.B, fill);
      EXPECT_EQ(qorvan::detail::mul_schoolbook(a, b), long_multiplication(a, b));
    }
  }
}

TEST(Limbs, SubtractionBelowZeroRaises) {
  EXPECT_THROW((void)qorvan::detail::sub(Limbs{5}, Limbs{6}), std::logic_error);
  EXPECT_EQ(qorvan::detail::sub(Limbs{0, 1}, Limbs{1}), (Limbs{kLimbBase - 1}));
  EXPECT_TRUE(qorvan::detail::sub(Limbs{3, 4}, Limbs{3, 4}).empty());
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
  NttMultiplier multiplier;
  for (const Case& c : cases) {
    for (const std::size_t n : {2u, 3u, 10u, 100u, 300u}) {
      SCOPED_TRACE(testing::Message() << c.Why << ", " << n << " limbs");
      bool negative = false;
      const Real y = qorvan::detail::reciprocal(multiplier, c.X, n);
      const Real d = qorvan::detail::one_minus(qorvan::detail::mul(multiplier, c.X, y), negative);
      EXPECT_TRUE(d.M.empty() || d.E + static_cast<std::int64_t>(d.M.size()) <=
                                     -static_cast<std::int64_t>(n) + 2)
          << "reciprocal error at 10^(9 " << d.E + static_cast<std::int64_t>(d.M.size()) << ")";
      const Real z = qorvan::detail::inv_sqrt(multiplier, c.X, n);
      const Real e = qorvan::detail::one_minus(
          qorvan::detail::mul(multiplier, c.X, qorvan::detail::mul(multiplier, z, z)), negative);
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
  using qorvan::detail::add;
  using qorvan::detail::inv_sqrt;
  using qorvan::detail::mul;
  using qorvan::detail::truncate;
  NttMultiplier m;
  const std::size_t fraction = static_cast<std::size_t>(ADigits) / 9 + 2;
  const std::size_t n = fraction + 3;
  const auto half = [](Real AValue) {
    AValue.M = qorvan::detail::mul_small(AValue.M, kLimbBase / 2);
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
    power.M = qorvan::detail::mul_small(power.M, 2);
    a = next_a;
  }
  Real s = add(a, b, false);
  Real s2 = mul(m, s, s);
  truncate(s2, n);
  Real four_t = t;
  four_t.M = qorvan::detail::mul_small(four_t.M, 4);
  Real pi = mul(m, s2, qorvan::detail::reciprocal(m, four_t, n));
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
  for (const std::int32_t n : counts) {
    SCOPED_TRACE(n);
    const auto list = qorvan::CADUtils::TMathUtils::CalcPi(n);
    ASSERT_EQ(list->Vector(), gauss_legendre_pi(n));
  }
}

}  // namespace
