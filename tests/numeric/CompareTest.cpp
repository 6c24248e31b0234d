/*
 * Checks the tolerance comparisons of TMathUtils from two sides. Tables of hand-worked cases state
 * the expected result at band edges, for negative tolerances and for NaN or infinity, and each
 * row's Why is put on the trace so that a failure names its case. A final sweep runs the same
 * functions against CompareRef on a grid of hard doubles, which reaches combinations the tables
 * leave out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CompareReference.hpp"
#include "qorvan/CADUtils.hpp"

namespace {

using M = qorvan::CADUtils::TMathUtils;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// With Tol = -1 the lower test becomes d <= 1, so it catches both d = 0 and d = 1. A larger
// difference such as 2.5 - 1.0 = 1.5 goes on to the upper test, d >= -1, and gives 1.
TEST(CompareFloat, Table) {
  struct Case { double A, B, Tol; int Want; const char* Why; };
  const Case cases[] = {
      {1.0, 1.0, 0.0, -1, "zero tolerance: d <= -0 gives -1 first"},
      {1.0, 2.0, 1.0, -1, "d = -Tol is -1"},
      {2.0, 1.0, 1.0, 1, "d = Tol is +1"},
      {1.5, 1.0, 1.0, 0, "strictly inside the open band"},
      {1.0, 1.0, -1.0, -1, "negative Tol: d <= |Tol| gives -1"},
      {2.0, 1.0, -1.0, -1, "negative Tol, d = |Tol|"},
      {2.5, 1.0, -1.0, 1, "negative Tol, d above |Tol|"},
      {kNaN, 1.0, 1.0, 0, "NaN difference gives 0"},
      {kInf, kInf, 1.0, 0, "inf - inf is NaN"},
      {kInf, 0.0, 1e300, 1, "infinite difference"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    EXPECT_EQ(M::CompareFloat(c.A, c.B, c.Tol), c.Want);
  }
}

TEST(FloatRelations, Table) {
  // Ne is a column of its own because it is not simply the opposite of Eq: in the NaN row both are
  // false. With Tol = -0.5 and two equal values of 1, the "less" bound is 1.5 and the "greater"
  // bound 0.5, so Lt and Gt hold together.
  struct Case {
    double A, B, Tol;
    bool Eq, Ne, Lt, Gt, Le, Ge;
    const char* Why;
  };
  const Case cases[] = {
      {1, 2, 1, true, false, false, false, true, true, "closed band at d = -Tol"},
      {2, 1, 1, true, false, false, false, true, true, "closed band at d = Tol"},
      {1, 3, 1, false, true, true, false, true, false, "clearly less"},
      {3, 1, 1, false, true, false, true, false, true, "clearly greater"},
      {1, 1, -0.5, false, true, true, true, false, false, "negative tolerance inverts the bands"},
      {kNaN, 1, 1, false, false, false, false, false, false, "NaN: every relation false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    EXPECT_EQ(M::FloatEquals(c.A, c.B, c.Tol), c.Eq);
    EXPECT_EQ(M::FloatNotEquals(c.A, c.B, c.Tol), c.Ne);
    EXPECT_EQ(M::FloatLess(c.A, c.B, c.Tol), c.Lt);
    EXPECT_EQ(M::FloatGreater(c.A, c.B, c.Tol), c.Gt);
    EXPECT_EQ(M::FloatLessEquals(c.A, c.B, c.Tol), c.Le);
    EXPECT_EQ(M::FloatGreaterEquals(c.A, c.B, c.Tol), c.Ge);
  }
}

TEST(FloatRelations, CompareAgainstTheRoundedBound) {
  // The bound Value2 -/+ Tolerance is rounded before the comparison, so the
  // result can differ from comparing the exact difference with Tolerance.
  // 1 - 1.5 ulp rounds (to even) to 1 - 2^-52, which equals Value1:
  const double below = 1.0 - std::ldexp(1.0, -52);
  // The true gap is 4 * 2^-54, larger than this tolerance, yet the rounded bound hides it. Both
  // factors are exact in binary, so the bound is a genuine tie.
  const double tol_below = 3.0 * std::ldexp(1.0, -54);
  EXPECT_FALSE(M::FloatLess(below, 1.0, tol_below));  // exact difference says "less"
  EXPECT_TRUE(M::FloatGreaterEquals(below, 1.0, tol_below));
  // 1 + 1.5 ulp rounds (to even) to 1 + 2^-51, which equals Value1:
  const double above = 1.0 + std::ldexp(1.0, -51);
  // Doubles just above 1 lie twice as far apart as those just below, so the same 1.5 ulp needs an
  // exponent one higher than tol_below.
  const double tol_above = 3.0 * std::ldexp(1.0, -53);
  EXPECT_TRUE(M::FloatLessEquals(above, 1.0, tol_above));  // exact difference says "greater"
  EXPECT_FALSE(M::FloatGreater(above, 1.0, tol_above));
}

// The bound is the larger of Abs and Rel times the larger magnitude: for 100 and 102 it is 1.02,
// less than the gap of 2. Equal values give 0 even with a zero bound, whereas CompareFloat gives
// -1 there.
TEST(RelativeCompare, Table) {
  struct Case { double A, B, Abs, Rel; int Want; const char* Why; };
  const Case cases[] = {
      {100, 101, 0, 0.01, 0, "bound 1.01 covers 1"},
      {100, 102, 0, 0.01, -1, "outside the relative bound"},
      {102, 100, 0, 0.01, 1, "sign of d"},
      {0, 1e-9, 1e-6, 0, 0, "absolute tolerance"},
      {0, 1e-9, 0, 0, -1, "no tolerance at all"},
      {5, 5, 0, 0, 0, "equal with zero bound (closed)"},
      {kNaN, 1, 1, 1, 0, "NaN: sign of NaN is 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    EXPECT_EQ(M::RelativeCompare(c.A, c.B, c.Abs, c.Rel), c.Want);
  }
}

TEST(IsInteger, Table) {
  struct Case { double V, Tol; bool Want; const char* Why; };
  const Case cases[] = {
      {2.9999, 0.001, true, "ceiling side"},
      {3.0001, 0.001, true, "floor side"},
      {2.5, 0.1, false, "half"},
      {3.0, 0.0, true, "exact integer, zero tolerance"},
      {3.0, -1e-9, false, "negative tolerance is always false"},
      {-2.0001, 0.001, true, "negative values, floor side"},
      {4294967296.5, 0.1, false, "beyond 32 bits, not an integer"},
      {4294967296.0, 0.0, true, "beyond 32 bits, integer"},
      {-1e300, 0.0, true, "huge magnitudes are integers"},
      {2147483647.9999, 0.001, true, "ceiling just past the 32-bit range"},
      {kNaN, 1.0, false, "NaN"},
      {kInf, 1.0, false, "infinity"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    EXPECT_EQ(M::IsInteger(c.V, c.Tol), c.Want);
  }
}

TEST(ToleranceComparisons, InlineDefinitionsMatchThePlainReference) {
  // The header's inline bodies, as compiled into this program, on every
  // combination of hard values and tolerances.
  numeric_test::expect_same_as_reference<M>();
}

}  // namespace
