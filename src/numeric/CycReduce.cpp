// Exact fast form of the repeated-step reduction of TMathUtils::CycInc.
//
// Within one binade [lo, 2lo) of spacing u, subtracting s rounds the exact
// difference to the grid of u, so every step removes the same multiple of u
// once the value itself came out of a rounding in that binade (a tie then
// already left an even last bit, and ties to even keep choosing the same
// neighbour). The loop below takes one plain step, measures the step the
// next one takes, and jumps over all further steps that stay safely inside
// the binade in integer units of u. That costs O(1) per binade crossed
// instead of O(x / s) steps, and gives the same double as the plain loop.
#include "numeric/CycReduce.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include "qorvan/frame/Errors.hpp"
#include "qorvan/numeric/MathUtils.hpp"
#include "qorvan/rtl/Math.hpp"

namespace qorvan::detail {

namespace {

// Runs `while (go_on(z)) z = z - s;` where go_on(z) is z >= s when
// AToBelowSum, else z > 0. Needs s > 0 (s may be +inf).
double step_down(double z, double s, bool AToBelowSum) {
  const auto go_on = [&](double v) { return AToBelowSum ? v >= s : v > 0.0; };
  while (go_on(z)) {
    const double next = z - s;
    if (next == z) throw CADUtils::EParamError(messages::CycIncTooLarge);
    z = next;
    if (!go_on(z)) break;

    double lo = 0.0;
    double u = std::numeric_limits<double>::denorm_min();
    if (z >= std::numeric_limits<double>::min()) {
      const int e = std::ilogb(z);
      lo = std::ldexp(1.0, e);
      u = std::ldexp(1.0, e - 52);
    }
    // Every jumped step must end at or above `stop`: above lo, so that it
    // rounds on this binade's grid, and at or above s, so that the loop
    // would still be running.
    const double stop = rtl::Max(lo + u, s);
    const double probe = z - s;
    if (!(probe >= stop) || probe == z) continue;
    // z, probe and stop lie in [lo, 2lo) (or are subnormal): the quotients
    // by the power of two u are exact integers below 2^53.
    const auto units = static_cast<std::int64_t>(z / u);
    const auto step = static_cast<std::int64_t>((z - probe) / u);
    const auto stop_units = static_cast<std::int64_t>(std::ceil(stop / u));
    const std::int64_t n = (units - stop_units) / step;
    z = static_cast<double>(units - n * step) * u;
  }
  return z;
}

}  // namespace

double cyc_reduce(double x, double Sum) {
  if (std::isnan(x) || std::isnan(Sum)) {
    if (x < 0.0) x = x + Sum;  // one step, then both loops stop
    return x;
  }
  if (x < 0.0) {
    // Rounding to nearest is symmetric, so adding Sum to a negative x is
    // subtracting it from -x; an exact zero comes out as +0.
    const double z = step_down(-x, Sum, false);
    x = z == 0.0 ? 0.0 : -z;
  }
  return step_down(x, Sum, true);
}

}  // namespace qorvan::detail
