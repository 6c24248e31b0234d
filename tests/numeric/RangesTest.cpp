/*
 * Pins the interval and angle arithmetic of TMathUtils: membership tests, reduction to one turn,
 * overlap and cyclic addition. Fixed tables cover the edges, while seeded random inputs are
 * checked against slower oracles, one in 128-bit integers and others that step or reduce the value
 * plainly. Results are mostly compared with exact equality, so a change that merely rounds
 * differently already fails. Rejected arguments go through expect_param_error, which takes a
 * callable and the message it should raise.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "ParamError.hpp"
#include "qorvan/CADUtils.hpp"

namespace {

using qorvan::CADUtils::EParamError;
using qorvan::CADUtils::TMathUtils;
namespace messages = qorvan::messages;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// Taken from the class under test, so that expected values built with it round exactly as the
// results do.
const double kTwoPi = TMathUtils::kTwoPi;

using numeric_test::expect_param_error;

TEST(RangeTests, Table) {
  // The first flag closes the left end and the second the right: 5 in 5..10 fails with (false,
  // true) and passes with (true, false).
  EXPECT_FALSE(TMathUtils::IsInRange(5, 5, 10, false, true));
  EXPECT_TRUE(TMathUtils::IsInRange(5, 5, 10, true, false));
  EXPECT_FALSE(TMathUtils::IsInRange(10, 5, 10, true, false));
  EXPECT_TRUE(TMathUtils::IsInRange(10, 5, 10, false, true));
  EXPECT_TRUE(TMathUtils::IsInRange(INT32_MIN, INT32_MIN, INT32_MAX, true, true));
  EXPECT_FALSE(TMathUtils::IsInRange(5.0, 5.0, 10.0, false, true));
  EXPECT_TRUE(TMathUtils::IsInRange(5.0, 5.0, 10.0, true, false));
  // A NaN compares false with both ends, so even the closed infinite range must not contain it.
  EXPECT_FALSE(TMathUtils::IsInRange(kNaN, -kInf, kInf, true, true));

  // The tolerance widens a closed end and narrows an open one. With 1e-6, a closed 1 accepts
  // 1.0000001, while an open 1 becomes 0.999999 and rejects 0.9999995. The left end mirrors this
  // around 0.
  EXPECT_TRUE(TMathUtils::IsInFloatRange(1.0000001, 0, 1, true, true, 1e-6));
  EXPECT_FALSE(TMathUtils::IsInFloatRange(0.9999995, 0, 1, true, false, 1e-6))
      << "open right end narrowed to 1 - 1e-6";
  EXPECT_TRUE(TMathUtils::IsInFloatRange(-1e-7, 0, 1, true, true, 1e-6));
  EXPECT_FALSE(TMathUtils::IsInFloatRange(5e-7, 0, 1, false, true, 1e-6))
      << "open left end narrowed to 0 + 1e-6";

  // Left above Right means the arc runs through 0: 6.0 to 0.5 holds 6.2 and 0.1 but not 3. Equal
  // ends form a single point that contains itself.
  EXPECT_TRUE(TMathUtils::IsInCircleRange(0.1, 6.0, 0.5));
  EXPECT_FALSE(TMathUtils::IsInCircleRange(3, 6.0, 0.5));
  EXPECT_TRUE(TMathUtils::IsInCircleRange(1, 1, 1));
  EXPECT_TRUE(TMathUtils::IsInCircleRange(6.2, 6.0, 0.5));
}

TEST(IsInFloatCircleRange, Table) {
  struct Case { double Value, Left, Right, Tol; bool Want; const char* Why; };
  // A value outside the arc is moved by one turn and then tested against the far end only. So -5.5
  // + 2pi is about 0.78, which passes because it is not above 2, even though it is below 1; -3.0 +
  // 2pi is about 3.28 and fails. From above, 7.5 - 2pi is about 1.22 and passes, while 3.0 - 2pi
  // is about -3.28 and fails.
  const Case cases[] = {
      {0.1, 6.0, 0.5, 1e-9, true, "wrapped arc, after the seam"},
      {3, 6.0, 0.5, 1e-9, false, "wrapped arc, in the gap"},
      {6.1, 6.0, 0.5, 1e-9, true, "wrapped arc, before the seam"},
      {kTwoPi - 1e-12, 0, 1, 1e-9, true, "just below 2pi counts for an arc from 0"},
      {-5.5, 1, 2, 1e-9, true, "one-sided shifted test below Left"},
      {-3.0, 1, 2, 1e-9, false, "below Left, one turn up misses the arc"},
      {1.5, 1, 2, 1e-9, true, "plainly inside"},
      {2.0 + 5e-10, 1, 2, 1e-9, true, "above Right within the tolerance"},
      {7.5, 1, 2, 1e-9, true, "one turn above the arc"},
      {3.0, 1, 2, 1e-9, false, "above Right, one turn down misses"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    EXPECT_EQ(TMathUtils::IsInFloatCircleRange(c.Value, c.Left, c.Right, c.Tol), c.Want);
  }
}

TEST(FitToCircleRange, Table) {
  // The result is Value - floor(Value / 2pi) * 2pi, so negative input comes out non-negative: -1.0
  // has floor -1 and gains one turn, 100.0 has floor 15 and loses fifteen.
  EXPECT_EQ(TMathUtils::FitToCircleRange(-kTwoPi), 0.0);
  EXPECT_EQ(TMathUtils::FitToCircleRange(7.0), 7.0 - kTwoPi);
  // The period itself is a possible result, so callers can't count on a half-open range: -1e-17 +
  // 2pi is closer to 2pi than to the double below it.
  EXPECT_EQ(TMathUtils::FitToCircleRange(-1e-17), kTwoPi) << "the sum rounds up to the period";
  EXPECT_EQ(TMathUtils::FitToCircleRange(kTwoPi), 0.0);
  EXPECT_EQ(TMathUtils::FitToCircleRange(1.0), 1.0);
  EXPECT_EQ(TMathUtils::FitToCircleRange(-1.0), -1.0 + kTwoPi);
  EXPECT_EQ(TMathUtils::FitToCircleRange(100.0), 100.0 - 15.0 * kTwoPi);
  EXPECT_TRUE(std::isnan(TMathUtils::FitToCircleRange(kNaN)));
  // Infinities raise EInvalidOp, whereas NaN passes through as NaN.
  EXPECT_THROW((void)TMathUtils::FitToCircleRange(kInf), qorvan::rtl::EInvalidOp);
  EXPECT_THROW((void)TMathUtils::FitToCircleRange(-kInf), qorvan::rtl::EInvalidOp);
  // Just inside the 32-bit range the plain formula still applies.
  const double v = 2147483647.0 * kTwoPi;
  // The expected value repeats the formula in the same order of operations, because at this size
  // another order could round differently.
  EXPECT_EQ(TMathUtils::FitToCircleRange(v), v - std::floor(v / kTwoPi) * kTwoPi);
}

// Beyond 2^31 turns the result is the exact remainder modulo kTwoPi. The
// oracle works in integers: kTwoPi = M * 2^-50 and the values used are
// integers below 2^76, so Value * 2^50 fits in 128 bits.
__extension__ typedef unsigned __int128 u128;

double exact_mod_two_pi(double AValue) {
  // kTwoPi lies between 4 and 8, where doubles are 2^-50 apart, so the scaled value is a whole
  // number below 2^53 and the cast loses nothing.
  const auto m = static_cast<u128>(std::ldexp(kTwoPi, 50));
  const bool negative = AValue < 0;
  // The cast drops a fraction, so AValue has to be a whole number for the remainder to be exact.
  const auto v = static_cast<u128>(std::fabs(AValue)) << 50;
  u128 r = v % m;
  // A negative value takes the complement: 7 leaves about 0.717, so -7 gives about 5.566. A zero
  // remainder must stay zero, or the result would be the full period.
  if (negative && r != 0) r = m - r;
  // r is below m and therefore below 2^53, so it passes through 64 bits and into a double
  // unrounded.
  return std::ldexp(static_cast<double>(static_cast<std::uint64_t>(r)), -50);
}

TEST(FitToCircleRange, BeyondTwoTo31TurnsIsTheExactRemainder) {
  std::mt19937_64 gen(7);
  for (int i = 0; i < 2000; ++i) {
    // Integers from about 2^34 to 2^75 turns' worth, both signs.
    const int bits = 36 + static_cast<int>(gen() % 40);
    // The shift leaves 53 random bits, as many as a double holds, and ldexp scales them below
    // 2^bits.
    double v = std::ldexp(static_cast<double>(gen() >> 11), bits - 53);
    // For bits under 53 the scaled number may have a fraction, which the integer oracle can't
    // represent.
    v = std::floor(v);
    if (gen() & 1) v = -v;
    // Values of at most 2^31 turns, about 1.35e10, take the plain formula, whose rounding differs
    // from the exact remainder.
    if (std::fabs(v) / kTwoPi <= 2147483648.0) continue;
    const double got = TMathUtils::FitToCircleRange(v);
    SCOPED_TRACE(v);
    ASSERT_GE(got, 0.0);
    // The bound is strict here, unlike for -1e-17: an exact remainder can't round up to the
    // period.
    ASSERT_LT(got, kTwoPi);
    ASSERT_EQ(got, exact_mod_two_pi(v));
  }
  // 2^1000 is far beyond the 128-bit oracle, but fmod is exact for doubles of any size and serves
  // instead.
  EXPECT_EQ(TMathUtils::FitToCircleRange(std::ldexp(1.0, 1000)),
            std::fmod(std::ldexp(1.0, 1000), kTwoPi));
  const double huge = TMathUtils::FitToCircleRange(-std::numeric_limits<double>::max());
  EXPECT_GE(huge, 0.0);
  EXPECT_LT(huge, kTwoPi);
}

TEST(DistAndOverlap, Table) {
  // The tolerance decides only whether the distance is zero. Outside it, the distance is measured
  // from the end itself, so 10.5 gives 0.5 and not 0.4.
  EXPECT_EQ(TMathUtils::DistToRange(5, 0, 10, 0.1), 0.0);
  EXPECT_EQ(TMathUtils::DistToRange(-1, 0, 10, 0.1), 1.0);
  EXPECT_EQ(TMathUtils::DistToRange(10.05, 0, 10, 0.1), 0.0);
  EXPECT_EQ(TMathUtils::DistToRange(-0.05, 0, 10, 0.1), 0.0) << "within the tolerance below";
  EXPECT_EQ(TMathUtils::DistToRange(10.5, 0, 10, 0.1), 0.5);
  EXPECT_TRUE(std::isnan(TMathUtils::DistToRange(kNaN, 0, 10, 0.1)));

  struct Case { double a, b, c, d, Want; const char* Why; };
  // Rows are the ranges a..b and c..d with the expected overlap. With the second range inside the
  // first, 0..3 and 1..2, the result is 3 - 1 = 2. Ranges that merely touch give 0, and disjoint
  // ones a negative number. In the last two rows the 1e-17 is lost in the addition, so b equals a
  // and the range acts as a point.
  const Case cases[] = {
      {0, 2, 1, 3, 1, "partial overlap"},
      {1, 2, 0, 3, 1, "first inside second"},
      {0, 3, 1, 2, 2, "b - c, not d - c"},
      {0, 1, 1, 2, 0, "touching"},
      {0, 1, 2, 3, -1, "disjoint, first below"},
      {2, 3, 0, 1, -1, "disjoint, first above"},
      {1, 1, 0, 2, 0, "point inside"},
      {1, 1 + 1e-17, 0, 2, 0, "b - a below 1e-16 clamps"},
      {0.5, 0.5 + 1e-17, 0.5, 2, 0, "c = a takes the clamped path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    EXPECT_EQ(TMathUtils::RangeOverlap(c.a, c.b, c.c, c.d), c.Want);
  }
}

TEST(CycInc, IntegerTable) {
  EXPECT_EQ(TMathUtils::CycInc(350, 20, 360), 10);
  EXPECT_EQ(TMathUtils::CycInc(5, -10, 360), 355);
  EXPECT_EQ(TMathUtils::CycInc(-720, 0, 360), 0);
  // The addition wraps in 32 bits before the reduction: -2147483648 leaves -128 modulo 360, and
  // adding 360 gives 232.
  EXPECT_EQ(TMathUtils::CycInc(INT32_MAX, 1, 360), 232) << "sum wraps to -2^31";
  EXPECT_EQ(TMathUtils::CycInc(INT32_MIN, -1, INT32_MAX), 0) << "wraps to 2^31 - 1 = Sum";
  // One step is not enough here: -2^31 + (2^31 - 1) is -1, still negative, and a second step gives
  // 2147483646.
  EXPECT_EQ(TMathUtils::CycInc(INT32_MIN, 0, INT32_MAX), 2147483646);
  EXPECT_EQ(TMathUtils::CycInc(INT32_MIN, 0, 1), 0);
  // Stepping by a Sum of zero or less could never bring a value into 0..Sum, so it is refused up
  // front.
  expect_param_error([] { (void)TMathUtils::CycInc(1, 2, 0); }, messages::CycIncSumNotPositive);
  expect_param_error([] { (void)TMathUtils::CycInc(1, 2, INT32_MIN); },
                     messages::CycIncSumNotPositive);
}

TEST(CycInc, IntegerMatchesTheSteppingLoop) {
  std::mt19937 gen(3);
  for (int n = 0; n < 300; ++n) {
    const auto base = static_cast<std::int32_t>(gen());
    const auto add = static_cast<std::int32_t>(gen());
    // A Sum of at least 100000 keeps the oracle loop below about 21500 steps for any 32-bit start.
    const auto sum = static_cast<std::int32_t>(100000 + gen() % 1000000);
    // Adding as unsigned gives the 32-bit wrap without signed overflow, and the 64-bit x leaves
    // room for the steps after it.
    std::int64_t x = static_cast<std::int32_t>(static_cast<std::uint32_t>(base) +
                                               static_cast<std::uint32_t>(add));
    while (x < 0) x += sum;
    while (x >= sum) x -= sum;
    ASSERT_EQ(TMathUtils::CycInc(base, add, sum), x) << base << " " << add << " " << sum;
  }
}

// The repeated IEEE steps the double overload is defined by.
double cyc_loop(double x, double s) {
  while (x < 0) x += s;
  while (x >= s) x -= s;
  // The order of the loops matters: -1e-17 + 2pi rounds to 2pi itself, which the second loop then
  // takes down to 0. A NaN x fails both conditions and comes back unchanged. An x so large that a
  // step no longer changes it would loop forever, so callers limit x / s.
  return x;
}

// Comparing bytes tells -0.0 from 0.0, which == would not, while two NaNs match whatever their
// payload.
bool same_bits(double A, double B) {
  return std::memcmp(&A, &B, sizeof A) == 0 || (std::isnan(A) && std::isnan(B));
}

TEST(CycInc, DoubleMatchesTheSteppingLoopBitForBit) {
  std::mt19937_64 gen(11);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int checked = 0;
  for (int n = 0; n < 4000; ++n) {
    double s;
    double x;
    // The four input families rotate, so each gets 1000 of the 4000 rounds before filtering.
    switch (n % 4) {
      case 0:  // arbitrary magnitudes, up to 1e5 steps
        s = std::ldexp(0.5 + unit(gen), static_cast<int>(gen() % 200) - 100);
        x = s * (unit(gen) * 2e5 - 1e5);
        break;
      case 1: {  // Sum a tie on x's grid: its last bit is half x's spacing
        const int e = static_cast<int>(gen() % 60) - 30;
        x = std::ldexp(1.0 + unit(gen), e);
        // Forcing the lowest bit makes m odd, so s ends on half of x's spacing and a subtraction
        // can land exactly between two doubles. Forcing bit 37 keeps s at or above 2^(e-16), which
        // holds the loop to fewer than 2^17 steps.
        const std::uint64_t m = ((gen() >> 24) | (std::uint64_t{1} << 37)) | 1;
        s = std::ldexp(static_cast<double>(m), e - 53);
        if (gen() & 1) x = -x;
        break;
      }
      case 2:  // subnormal territory
        s = std::ldexp(static_cast<double>(1 + gen() % 1000), -1074);
        x = std::ldexp(static_cast<double>(gen() % (std::uint64_t{1} << 26)), -1074);
        if (gen() & 1) x = -x;
        break;
      default:  // crossing many binades with few steps each
        s = 0.1 + unit(gen);
        x = (unit(gen) - 0.5) * 1e5;
        break;
    }
    // Limits the oracle to 3e5 steps. The subnormal family can exceed that, with x up to 2^26
    // units and s as small as one; the negated form would also drop a NaN ratio.
    if (!(std::fabs(x) / s < 3e5)) continue;
    ++checked;
    const double want = cyc_loop(x, s);
    ASSERT_TRUE(same_bits(TMathUtils::CycInc(x, 0.0, s), want))
        << std::hexfloat << x << " " << s << " want " << want;
  }
  // Guards against the filter above quietly discarding most of the rounds.
  EXPECT_GT(checked, 3000);
}

TEST(CycInc, DoubleEdgesTerminate) {
  EXPECT_EQ(TMathUtils::CycInc(350.0, 20.0, 360.0), 10.0);
  EXPECT_EQ(TMathUtils::CycInc(-1e-17, 0.0, kTwoPi), 0.0) << "rounds up to Sum, then steps down";
  // The sum -0.0 is neither below 0 nor at least 1, so no step is taken and its sign survives.
  EXPECT_TRUE(same_bits(TMathUtils::CycInc(-0.0, -0.0, 1.0), -0.0));
  EXPECT_TRUE(std::isnan(TMathUtils::CycInc(kNaN, 0.0, 1.0)));
  EXPECT_TRUE(std::isnan(TMathUtils::CycInc(-1.0, 0.0, kNaN)));
  // With a NaN Sum, 1.0 needs no upward step and 1.0 >= NaN is false, so the value is returned;
  // -1.0 would take a step and become NaN.
  EXPECT_EQ(TMathUtils::CycInc(1.0, 0.0, kNaN), 1.0);
  EXPECT_TRUE(std::isnan(TMathUtils::CycInc(-1.0, 0.0, kInf))) << "-1 + inf = inf, inf - inf";
  EXPECT_EQ(TMathUtils::CycInc(1.0, 0.0, kInf), 1.0);
  // Far more steps than a loop could take, each one exact: the result is
  // the exact remainder.
  EXPECT_EQ(TMathUtils::CycInc(std::ldexp(1.0, 52), 3.0, 1.0), 0.0);
  // fmod keeps the sign of its first argument, so one Sum is added to bring the negative remainder
  // into range.
  EXPECT_EQ(TMathUtils::CycInc(-1e15, -0.5, 7.0), std::fmod(-1e15 - 0.5, 7.0) + 7.0);
  // Doubles near 1e15 are 0.125 apart, so steps of 0.1 round and the result is no exact remainder.
  // Only its range is checked.
  const double r = TMathUtils::CycInc(1e15, 0.0, 0.1);
  EXPECT_GE(r, 0.0);
  EXPECT_LT(r, 0.1);
  // Here a step of 1.0 changes nothing, for instance at 1e17 where doubles are 16 apart, so
  // stepping would never end and an error is expected.
  for (const double x : {kInf, -kInf, 1e300, -1e300, 1e17}) {
    SCOPED_TRACE(x);
    expect_param_error([x] { (void)TMathUtils::CycInc(x, 0.0, 1.0); }, messages::CycIncTooLarge);
  }
  expect_param_error([] { (void)TMathUtils::CycInc(1.0, 0.0, 0.0); },
                     messages::CycIncSumNotPositive);
  expect_param_error([] { (void)TMathUtils::CycInc(1.0, 0.0, -0.0); },
                     messages::CycIncSumNotPositive);
}

TEST(CycDist, Table) {
  // CycDist gives the shorter way round whatever the order of its arguments, while CycForwardDist
  // goes upwards from the first value to the second: 10 to 350 is 20 for one and 340 for the
  // other.
  EXPECT_EQ(TMathUtils::CycDist(350, 10, 0, 360), 20.0);
  EXPECT_EQ(TMathUtils::CycDist(10, 350, 0, 360), 20.0);
  EXPECT_EQ(TMathUtils::CycDist(10, 20, 0, 360), 10.0);
  // The plain distance is 720 and the way round 360 - 720 = -360, which is the smaller, so
  // arguments outside the cycle can give a negative distance.
  EXPECT_EQ(TMathUtils::CycDist(10, 730, 0, 360), -360.0) << "values are not reduced first";
  EXPECT_EQ(TMathUtils::CycForwardDist(350, 10, 0, 360), 20.0);
  EXPECT_EQ(TMathUtils::CycForwardDist(10, 350, 0, 360), 340.0);
  EXPECT_EQ(TMathUtils::CycForwardDist(10, 10, 0, 360), 0.0);
}

TEST(NormDeg, IntegerTable) {
  struct Case { std::int32_t Deg, Want; };
  const Case cases[] = {{-1, 359}, {-360, 0}, {-361, 359}, {360, 0}, {0, 0}, {359, 359},
                        {2147483647, 127}, {INT32_MIN, 232}, {-2147483647, 233}, {725, 5}};
  for (const Case& c : cases) EXPECT_EQ(TMathUtils::NormDeg(c.Deg), c.Want) << c.Deg;
  for (std::int32_t d = -2000; d <= 2000; ++d) {
    // The % operator truncates towards zero, so -361 % 360 is -1; adding 360 and reducing again
    // gives 359 and also maps multiples of 360 to 0.
    ASSERT_EQ(TMathUtils::NormDeg(d), ((d % 360) + 360) % 360) << d;
  }
}

TEST(NormDegRad, DoubleTable) {
  // Doubles just below 360 are about 5.7e-14 apart, so 360 - 1e-14 rounds to 360.
  EXPECT_EQ(TMathUtils::NormDeg(-1e-14), 360.0) << "the difference rounds up to the period";
  EXPECT_EQ(TMathUtils::NormDeg(720.5), 0.5);
  EXPECT_EQ(TMathUtils::NormDeg(2147483647.0), 127.0);
  EXPECT_EQ(TMathUtils::NormDeg(-2147483647.0), 233.0);
  EXPECT_EQ(TMathUtils::NormDeg(359.5), 359.5);
  EXPECT_TRUE(std::isnan(TMathUtils::NormDeg(kNaN)));
  EXPECT_EQ(TMathUtils::NormRad(-kTwoPi), 0.0);
  EXPECT_EQ(TMathUtils::NormRad(7.0), 7.0 - kTwoPi);
  EXPECT_EQ(TMathUtils::NormRad(-1e-17), kTwoPi);
  EXPECT_TRUE(std::isnan(TMathUtils::NormRad(kNaN)));
  EXPECT_EQ(TMathUtils::NormRad(2147483647.0),
            2147483647.0 - std::floor(2147483647.0 / kTwoPi) * kTwoPi);
  // The limit is on the argument itself, also for NormRad, and not on the number of turns:
  // 2147483647.0 is accepted above, 2^31 is refused in both directions.
  for (const double v : {2147483648.0, -2147483648.0, kInf, -kInf, 1e300}) {
    SCOPED_TRACE(v);
    expect_param_error([v] { (void)TMathUtils::NormDeg(v); }, messages::NormDegTooLarge);
    expect_param_error([v] { (void)TMathUtils::NormRad(v); }, messages::NormRadTooLarge);
  }
  // The literal texts are spelled out because the checks above compare with the same constants and
  // would not notice an edit to them.
  EXPECT_EQ(std::string(messages::NormDegTooLarge), "[Error] TMathUtils.NormDeg: 数值太大");
  EXPECT_EQ(std::string(messages::CycIncSumNotPositive),
            "[Error] TMathUtils.CycInc: 参数错误，Sum <= 0");
}

}  // namespace
