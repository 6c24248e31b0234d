// Numeric utilities as a CAD host uses them: angles and arcs, cyclic
// indexes, a cubic, digits of pi, list statistics, a seeded random draw and
// trimming a curve's parameter range with interval sets.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Work.hpp"
#include "qorvan/CADUtils.hpp"

namespace host {

// Feeds the numeric helpers values where rounding, wrapping or range limits decide the outcome,
// and compares most results exactly. Only the cubic's roots are allowed a small error. The last
// section subtracts a set of cuts from a parameter range, then joins the two again to show how
// touching intervals behave.
void work_numeric() {
  using qorvan::CADUtils::EParamError;
  using qorvan::CADUtils::TIntervals;
  using qorvan::CADUtils::TMathUtils;
  namespace rtl = qorvan::rtl;

  section("angles, arcs and cycles");
  // Adding 2pi to so small a negative number rounds to 2pi itself, so the result can be the upper
  // end of the range.
  check(TMathUtils::FitToCircleRange(-1e-17) == TMathUtils::kTwoPi,
        "FitToCircleRange(-1e-17) = 2pi exactly");
  // The smallest 32-bit integer leaves -128 after division by 360, and -128 + 360 = 232.
  check(TMathUtils::NormDeg(-2147483647 - 1) == 232, "NormDeg(-2147483648) = 232");
  // The arc's start is larger than its end, so it runs from 6.0 through 2pi and on from 0 to 0.5.
  check(TMathUtils::IsInFloatCircleRange(0.1, 6.0, 0.5, 1e-9), "0.1 lies on the arc 6.0 .. 0.5");
  check(TMathUtils::CycInc(5, -10, 360) == 355, "CycInc(5, -10, 360) = 355");
  // Adding 7 step by step would take over 10^14 rounds; the expected value comes from a single
  // remainder, shifted up from the negative side.
  check(TMathUtils::CycInc(-1e15, -0.5, 7.0) == std::fmod(-1e15 - 0.5, 7.0) + 7.0,
        "CycInc(-1e15, -0.5, 7.0) returns at once");
  try {
    (void)TMathUtils::NormRad(3e9);
    check(false, "NormRad(3e9) raises");
  } catch (const EParamError& e) {
    check(std::string(e.what()) == qorvan::messages::NormRadTooLarge,
          std::string("NormRad(3e9) raises: ") + e.what());
  }

  section("roots and equations");
  double r1 = 0;
  double r2 = 0;
  double r3 = 0;
  const int n = TMathUtils::CalcCubicEquation(1, -6, 11, -6, r1, r2, r3);
  // The order of the roots is part of the check, so sorting them inside the library would fail it.
  check(n == 3 && std::fabs(r1 - 1) < 1e-9 && std::fabs(r2 - 3) < 1e-9 && std::fabs(r3 - 2) < 1e-9,
        "x^3 - 6x^2 + 11x - 6: roots 1, 3, 2 (unsorted)");
  const auto pi = TMathUtils::CalcPi(360);
  std::string digits;
  for (const int d : *pi) digits += static_cast<char>('0' + d);
  check(digits.size() == 360 && digits.substr(350) == "6789259036",
        "CalcPi(360) ends ...6789259036 (the last digit needs a carry)");

  section("list statistics and random numbers");
  const rtl::TList<std::int32_t> ints{2147483647, 1};
  check(TMathUtils::Sum(ints) == -2147483647 - 1, "Sum of [2147483647, 1] wraps to -2^31");
  // The deviations multiply to 2 + 0 + 2 = 4, divided by n - 1 = 2. The last two arguments are the
  // means.
  check(TMathUtils::Cov(rtl::TList<double>{1, 2, 3}, rtl::TList<double>{2, 4, 6}, 2, 4) == 2.0,
        "Cov([1, 2, 3], [2, 4, 6], 2, 4) = 2");
  rtl::SetRandSeed(2024);
  const double a = TMathUtils::RandomDouble(10, 20);
  // Seeding again restarts the sequence, so the next draw must equal a bit for bit.
  rtl::SetRandSeed(2024);
  check(a >= 10 && a <= 20 && TMathUtils::RandomDouble(10, 20) == a,
        "the host's seed repeats RandomDouble(10, 20)");

  section("trimming with interval sets");
  const TIntervals curve(0, 10);
  TIntervals cuts;
  // Values is a flat run of start and end pairs; 2 appears twice because one cut ends where the
  // next begins.
  cuts.Values = {1, 2, 2, 3, 5, 6};
  const TIntervals kept = curve - cuts;
  check(kept.Values == std::vector<double>{0, 1, 3, 5, 6, 10},
        "[0, 10] - {[1, 2], [2, 3], [5, 6]} = {[0, 1], [3, 5], [6, 10]}");
  // [0, 1] joins [1, 2], and the pieces from 2 up to 10 join likewise, but the two cuts that touch
  // at 2 within one operand are not merged.
  check((kept | cuts).Values == std::vector<double>{0, 2, 2, 10},
        "kept | cuts = {[0, 2], [2, 10]} (the seam of the cuts stays)");
  check(kept.Contains(4, 1e-9) && !kept.Contains(2.5, 1e-9), "4 kept, 2.5 cut");
}

}  // namespace host
