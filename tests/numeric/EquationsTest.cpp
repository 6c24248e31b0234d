/*
 * Tests the root, quadratic and cubic solvers of TMathUtils and its digits of pi. Tables pin down
 * root order, error messages and which outputs stay unwritten, while random cubics are checked by
 * putting the roots back into the equation. The digits of pi are compared with machin_pi, which
 * sums two arctangent series in FixedPoint and shares no arithmetic with CalcPi.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "numeric/PiDigits.hpp"
#include "qorvan/CADUtils.hpp"

namespace {

using qorvan::CADUtils::EParamError;
using qorvan::CADUtils::TMathUtils;
namespace messages = qorvan::messages;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kUnset = 12345.0;  // marks an output that must stay unwritten

TEST(CalcRoot, Table) {
  EXPECT_DOUBLE_EQ(TMathUtils::CalcRoot(27, 3), 3.0);
  EXPECT_DOUBLE_EQ(TMathUtils::CalcRoot(-27, 3), -3.0);
  EXPECT_NEAR(TMathUtils::CalcRoot(-27, -3), -1.0 / 3.0, 1e-15);
  EXPECT_EQ(TMathUtils::CalcRoot(16, -2), 0.25);
  EXPECT_EQ(TMathUtils::CalcRoot(0, 5), 0.0);
  EXPECT_EQ(TMathUtils::CalcRoot(kNaN, 5), 0.0) << "NaN takes the zero branch";
  EXPECT_EQ(TMathUtils::CalcRoot(5, 1), 5.0);
  // 2147483647 is odd, so a negative base has a real root. The sign stays outside std::pow, which
  // returns NaN for a negative base with a fractional exponent.
  EXPECT_DOUBLE_EQ(TMathUtils::CalcRoot(-32, INT32_MAX), -std::pow(32.0, 1.0 / 2147483647.0));
  // INT32_MIN has no positive counterpart in 32 bits, so the expected exponent is formed in
  // double.
  EXPECT_EQ(TMathUtils::CalcRoot(4, INT32_MIN), std::pow(4.0, -1.0 / 2147483648.0));
}

// The order of the checks shows in the message: -8 with degree 0 is also an even root of a
// negative, but must be reported as a zero degree.
TEST(CalcRoot, Errors) {
  struct Case { double Base; std::int32_t Degree; const char* Message; const char* Why; };
  const Case cases[] = {
      {0, 0, messages::CalcRootZeroDegree, "the degree test comes first"},
      {-8, 0, messages::CalcRootZeroDegree, "degree 0 of a negative"},
      {-4, 2, messages::CalcRootEvenOfNegative, "even root of a negative"},
      {-4, -2, messages::CalcRootEvenOfNegative, "negative even degree"},
      {-4, INT32_MIN, messages::CalcRootEvenOfNegative, "-2^31 is even"},
      {0, -1, messages::CalcRootNegativeOfZero, "negative degree of zero"},
      {-0.0, -3, messages::CalcRootNegativeOfZero, "negative zero is zero"},
      {kNaN, -1, messages::CalcRootNegativeOfZero, "NaN is treated as zero"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    try {
      (void)TMathUtils::CalcRoot(c.Base, c.Degree);
      // Reached only when the call returns normally. An exception of another type is not caught
      // here, and GoogleTest reports it as a failure.
      ADD_FAILURE() << "no exception";
    } catch (const EParamError& e) {
      EXPECT_EQ(std::string(e.what()), c.Message);
    }
  }
  // The table compares with the message constants, so a changed constant would still pass there;
  // this line holds one text itself fixed.
  EXPECT_EQ(std::string(messages::CalcRootZeroDegree), "[Error] TMathUtils.CalcRoot: 根式次数为0");
}

// The order of the roots follows the sign of A: 1, -3, 2 gives 1 then 2, and the same equation
// negated gives 2 then 1. In the linear case -C / B goes to both outputs, so 1e-7, 2, -4 must give
// exactly 2, although the full quadratic has a root about 2e-7 lower.
TEST(CalcQuadraticEquation, Table) {
  struct Case { double A, B, C; bool Ok; double R1, R2; const char* Why; };
  const Case cases[] = {
      {1, -3, 2, true, 1, 2, "A > 0: smaller root first"},
      {-1, 3, -2, true, 2, 1, "A < 0: larger root first"},
      {1, 0, 1, false, kUnset, kUnset, "no real root, nothing written"},
      {1e-7, 2, -4, true, 2, 2, "tiny A: linear"},
      {0, 0, 5, false, kUnset, kUnset, "no equation left"},
      {1, -2, 1, true, 1, 1, "double root"},
      {1e-6, 2, -4, true, 2, 2, "|A| = 1e-6 is still within the closed band"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    double r1 = kUnset;
    double r2 = kUnset;
    EXPECT_EQ(TMathUtils::CalcQuadraticEquation(c.A, c.B, c.C, r1, r2), c.Ok);
    EXPECT_EQ(r1, c.R1);
    EXPECT_EQ(r2, c.R2);
  }
}

// Count is the number of distinct roots, and the outputs behind it normally keep kUnset. The
// linear case is the exception: it returns 1 but writes 2 to both R1 and R2. For a double root the
// simple root comes first: (x - 1)^2 (x - 2) gives 2, then 1. Three roots come in an order that
// changes with the sign of A, so callers must not take them as sorted.
TEST(CalcCubicEquation, Table) {
  struct Case {
    double A, B, C, D;
    std::int32_t Count;
    double R1, R2, R3;
    const char* Why;
  };
  const Case cases[] = {
      {1, -3, 3, -1, 1, 1, kUnset, kUnset, "triple root"},
      {1, -4, 5, -2, 2, 2, 1, kUnset, "double root"},
      {1, 0, 1, 1, 1, -0.6823278038280193, kUnset, kUnset, "one real root"},
      {-1, 6, -11, 6, 3, 3, 1, 2, "three roots, unsorted"},
      {1, -6, 11, -6, 3, 1, 3, 2, "three roots, other order"},
      {0, 1, -3, 2, 2, 1, 2, kUnset, "degenerate: quadratic"},
      {0, 0, 1, -2, 1, 2, 2, kUnset, "degenerate: linear"},
      {0, 0, 0, 1, 0, kUnset, kUnset, kUnset, "no equation"},
      {1, 0, 0, -8, 1, 2, kUnset, kUnset, "x^3 = 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    double r1 = kUnset;
    double r2 = kUnset;
    double r3 = kUnset;
    EXPECT_EQ(TMathUtils::CalcCubicEquation(c.A, c.B, c.C, c.D, r1, r2, r3), c.Count);
    // An output expected to stay unwritten must still hold the marker exactly; a real root may
    // differ by rounding.
    const auto near = [](double got, double want) {
      return want == kUnset ? got == kUnset : std::fabs(got - want) <= 1e-9;
    };
    EXPECT_TRUE(near(r1, c.R1)) << r1;
    EXPECT_TRUE(near(r2, c.R2)) << r2;
    EXPECT_TRUE(near(r3, c.R3)) << r3;
  }
}

// The fixed seed repeats the same equations on each run with a given standard library. Even rounds
// start from known roots, so count and values can both be checked; odd rounds draw the
// coefficients, so only the residual can be.
TEST(CalcCubicEquation, RootsSatisfyTheirEquation) {
  std::mt19937_64 gen(5);
  std::uniform_real_distribution<double> coef(-10.0, 10.0);
  int three = 0;
  for (int n = 0; n < 3000; ++n) {
    double A;
    double B;
    double C;
    double D;
    std::array<double, 3> roots{};
    const bool from_roots = n % 2 == 0;
    if (from_roots) {
      // A (x - r0)(x - r1)(x - r2) with roots at least 0.5 apart.
      for (double& r : roots) r = std::round(coef(gen) * 4) / 4;
      std::sort(roots.begin(), roots.end());
      // Roots lie on a grid of quarters, so two of them can coincide or be 0.25 apart. Such sets
      // are skipped because close roots are sensitive to rounding and equal ones would not give a
      // count of 3.
      if (roots[1] - roots[0] < 0.5 || roots[2] - roots[1] < 0.5) continue;
      A = coef(gen);
      if (std::fabs(A) < 0.1) continue;
      // Expands the product into coefficients: A = 1 with roots 1, 2, 3 gives B = -6, C = 11, D =
      // -6.
      B = -A * (roots[0] + roots[1] + roots[2]);
      C = A * (roots[0] * roots[1] + roots[0] * roots[2] + roots[1] * roots[2]);
      D = -A * roots[0] * roots[1] * roots[2];
    } else {
      A = coef(gen);
      B = coef(gen);
      C = coef(gen);
      D = coef(gen);
    }
    double r[3] = {kUnset, kUnset, kUnset};
    const std::int32_t count = TMathUtils::CalcCubicEquation(A, B, C, D, r[0], r[1], r[2]);
    SCOPED_TRACE(testing::Message() << A << " " << B << " " << C << " " << D);
    ASSERT_GE(count, 1) << "every real cubic has a real root";
    for (std::int32_t i = 0; i < count; ++i) {
      const double x = r[i];
      const double value = ((A * x + B) * x + C) * x + D;
      // Rounding error grows with the size of the single terms, which nearly cancel at a root, so
      // the allowed residual is scaled by the sum of their magnitudes. The small constant covers a
      // scale near zero.
      const double scale = std::fabs(A * x * x * x) + std::fabs(B * x * x) + std::fabs(C * x) +
                           std::fabs(D);
      ASSERT_LE(std::fabs(value), 1e-9 * scale + 1e-12) << "root " << i << " = " << x;
    }
    if (from_roots) {
      ASSERT_EQ(count, 3);
      // The solver's order is not ascending, but roots was sorted above, so both must be sorted
      // before they are paired.
      std::sort(r, r + 3);
      for (int i = 0; i < 3; ++i) ASSERT_NEAR(r[i], roots[static_cast<std::size_t>(i)], 1e-9);
      ++three;
    }
  }
  // The filters skip some of the 1500 even rounds; this makes sure enough remain for the test to
  // mean something.
  EXPECT_GT(three, 300);
}

// pi by Machin's formula, 16 arctan(1/5) - 4 arctan(1/239), in fixed point
// with base-10^9 limbs: an independent source of the digits.
class FixedPoint {
 public:
  explicit FixedPoint(std::size_t ALimbs) : FLimbs(ALimbs, 0) {}
  // Long division of 1 by AValue, which must not be 0. For 5 the integer limb becomes 0 and the
  // first fraction limb 200000000.
  static FixedPoint Reciprocal(std::size_t ALimbs, std::uint32_t AValue) {
    FixedPoint r(ALimbs);
    r.FLimbs[0] = 1;
    r.Divide(AValue);
    return r;
  }
  // Works from the most significant limb down. The remainder is below AValue, so cur stays under
  // AValue * 10^9, which fits 64 bits, and each quotient fits one limb. The last remainder is
  // dropped, so the result is cut, not rounded.
  void Divide(std::uint32_t AValue) {
    std::uint64_t rem = 0;
    for (std::uint32_t& limb : FLimbs) {
      const std::uint64_t cur = rem * kBase + limb;
      limb = static_cast<std::uint32_t>(cur / AValue);
      rem = cur % AValue;
    }
  }
  // Works from the least significant limb up. A carry out of FLimbs[0] is lost, so the product's
  // integer part must stay below 10^9.
  void Multiply(std::uint32_t AValue) {
    std::uint64_t carry = 0;
    for (std::size_t i = FLimbs.size(); i-- > 0;) {
      const std::uint64_t cur = std::uint64_t{FLimbs[i]} * AValue + carry;
      FLimbs[i] = static_cast<std::uint32_t>(cur % kBase);
      carry = cur / kBase;
    }
  }
  // Both numbers must have the same limb count, and a difference must not be negative, since a
  // final borrow is dropped. One correction per limb is enough: 0 - 1 becomes 999999999 with a
  // carry of -1.
  void Add(const FixedPoint& AOther, bool ASubtract) {
    std::int64_t carry = 0;
    for (std::size_t i = FLimbs.size(); i-- > 0;) {
      std::int64_t cur = std::int64_t{FLimbs[i]} + carry +
                         (ASubtract ? -std::int64_t{AOther.FLimbs[i]} : AOther.FLimbs[i]);
      carry = 0;
      if (cur < 0) {
        cur += kBase;
        carry = -1;
      } else if (cur >= static_cast<std::int64_t>(kBase)) {
        cur -= kBase;
        carry = 1;
      }
      FLimbs[i] = static_cast<std::uint32_t>(cur);
    }
  }
  [[nodiscard]] bool IsZero() const {
    return std::all_of(FLimbs.begin(), FLimbs.end(), [](std::uint32_t l) { return l == 0; });
  }
  // The integer part followed by the fraction's digits.
  [[nodiscard]] std::vector<std::int32_t> Digits() const {
    std::vector<std::int32_t> out;
    out.push_back(static_cast<std::int32_t>(FLimbs[0]));
    for (std::size_t i = 1; i < FLimbs.size(); ++i) {
      // Starting at 10^8 keeps a limb's leading zeros: a limb of 5 gives eight zeros and then 5.
      for (std::uint32_t scale = kBase / 10; scale > 0; scale /= 10) {
        out.push_back(static_cast<std::int32_t>(FLimbs[i] / scale % 10));
      }
    }
    return out;
  }

 private:
  static constexpr std::uint32_t kBase = 1000000000;
  std::vector<std::uint32_t> FLimbs;  // FLimbs[0] is the integer part
};

// Sums 1/x - 1/(3 x^3) + 1/(5 x^5) - ... until the power falls below the last limb. The division
// by 2k + 1 is done on a copy, because power must stay a pure power for the next round. AX * AX is
// computed in 32 bits, so AX may be at most 65535.
FixedPoint arctan_reciprocal(std::size_t ALimbs, std::uint32_t AX) {
  FixedPoint sum = FixedPoint::Reciprocal(ALimbs, AX);
  FixedPoint power = sum;
  for (std::uint32_t k = 1;; ++k) {
    power.Divide(AX * AX);
    if (power.IsZero()) break;
    FixedPoint term = power;
    term.Divide(2 * k + 1);
    sum.Add(term, k % 2 == 1);
  }
  return sum;
}

std::vector<std::int32_t> machin_pi(std::size_t ADigits) {
  // One limb holds the integer part, and the rest leave at least 11 digits to spare for the
  // truncation error of the series: 2400 digits use 269 limbs, which hold 2413.
  const std::size_t limbs = ADigits / 9 + 3;
  FixedPoint pi = arctan_reciprocal(limbs, 5);
  pi.Multiply(16);
  FixedPoint tail = arctan_reciprocal(limbs, 239);
  tail.Multiply(4);
  pi.Add(tail, true);
  std::vector<std::int32_t> digits = pi.Digits();
  digits.resize(ADigits);
  return digits;
}

std::vector<std::int32_t> calc_pi(std::int32_t AENOB) {
  const auto list = TMathUtils::CalcPi(AENOB);
  return list->Vector();
}

// The count includes the leading 3, and digits are cut, not rounded: five digits end in 5 although
// a 9 follows.
TEST(CalcPi, SmallCounts) {
  EXPECT_TRUE(calc_pi(0).empty());
  EXPECT_EQ(calc_pi(1), (std::vector<std::int32_t>{3}));
  EXPECT_EQ(calc_pi(5), (std::vector<std::int32_t>{3, 1, 4, 1, 5}));
  EXPECT_EQ(calc_pi(6), (std::vector<std::int32_t>{3, 1, 4, 1, 5, 9}));
  EXPECT_EQ(calc_pi(10), (std::vector<std::int32_t>{3, 1, 4, 1, 5, 9, 2, 6, 5, 3}));
}

TEST(CalcPi, EveryCountUpTo400MatchesMachin) {
  // Includes 357 .. 360, where the plain spigot's last group comes out one
  // too small (...9035 instead of ...9036, the digits after are 00).
  const std::vector<std::int32_t> want = machin_pi(2400);
  // Because digits are cut, each shorter result must be a prefix of the one long reference, so
  // that is computed only once.
  for (std::int32_t n = 0; n <= 400; ++n) {
    const std::vector<std::int32_t> got = calc_pi(n);
    ASSERT_EQ(got, std::vector<std::int32_t>(want.begin(), want.begin() + n)) << n;
  }
  for (const std::int32_t n : {1605, 1606, 1607, 1608, 2000, 2400}) {
    ASSERT_EQ(calc_pi(n), std::vector<std::int32_t>(want.begin(), want.begin() + n)) << n;
  }
}

TEST(CalcPi, RetriesWhenTheCutFallsInARunOfNines) {
  // Digits 763 to 768 are 999999. With the narrowest check window every
  // count whose cut lies before that run needs a wider window (a second
  // run) at least once; the digits must still be pi's.
  const std::vector<std::int32_t> want = machin_pi(800);
  std::int32_t retried = 0;
  for (std::int32_t n = 740; n <= 800; ++n) {
    std::int32_t passes = 0;
    ASSERT_EQ(qorvan::numeric_internal::pi_digits(n, 1, &passes),
              std::vector<std::int32_t>(want.begin(), want.begin() + n))
        << n;
    if (passes > 1) ++retried;
  }
  // Counts past the run need not retry, so only the total is checked. Without it the loop could
  // pass without ever widening the window.
  EXPECT_GT(retried, 0);
  std::int32_t passes = 0;
  (void)qorvan::numeric_internal::pi_digits(100, qorvan::numeric_internal::kPiCheckDigits, &passes);
  EXPECT_EQ(passes, 1) << "no run of nines or zeros behind digit 100";
}

TEST(CalcPi, BeyondTheOld32BitLimitMatchesMachin) {
  // 15449: the first count whose work values leave 31 bits (the older
  // build's arithmetic overflowed here).
  EXPECT_EQ(calc_pi(15449), machin_pi(15449));
}

TEST(CalcPi, Errors) {
  for (const std::int32_t n : {-1, -4, INT32_MIN}) {
    SCOPED_TRACE(n);
    try {
      (void)TMathUtils::CalcPi(n);
      ADD_FAILURE() << "no exception";
    } catch (const qorvan::rtl::EArgumentOutOfRangeException& e) {
      EXPECT_EQ(std::string(e.what()), "Argument out of range");
    }
  }
  // Too large a count raises a different exception type from a negative one. The first value is
  // the smallest that must be refused.
  for (const std::int32_t n : {TMathUtils::kCalcPiMaxDigits + 1, INT32_MAX}) {
    SCOPED_TRACE(n);
    try {
      (void)TMathUtils::CalcPi(n);
      ADD_FAILURE() << "no exception";
    } catch (const EParamError& e) {
      EXPECT_EQ(std::string(e.what()), "[Error] TMathUtils.CalcPi: 位数太大");
    }
  }
}

}  // namespace
