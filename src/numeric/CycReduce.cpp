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

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "qorvan/errors/Errors.hpp"
#include "qorvan/numeric/MathUtils.hpp"

namespace qorvan::numeric_internal {

namespace {

// Runs `while (go_on(z)) z = z - s;` where go_on(z) is z >= s when
// AToBelowSum, else z > 0. Needs s > 0 (s may be +inf).
//
// The jump works on the bit patterns: positive doubles order as their
// patterns do, and within the binade of biased exponent E a value's count of
// spacings u above the binade's base offset is its pattern minus
// (max(E, 1) - 1) << 52 (the significand with its implicit bit; for
// subnormals, E = 0, the pattern itself). So no division, logarithm or
// scaling is needed.
double step_down(double z, double s, bool AToBelowSum) {
  const auto go_on = [&](double v) { return AToBelowSum ? v >= s : v > 0.0; };
  while (go_on(z)) {
    const double next = z - s;
    if (next == z) throw CADUtils::EParamError(messages::CycIncTooLarge);
    z = next;
    if (!go_on(z)) break;

    const double probe = z - s;
    if (!(probe < z)) continue;  // s too small to move z (caught above next time)
    const auto zb = std::bit_cast<std::uint64_t>(z);
    const std::uint64_t biased = zb >> 52;
    const std::uint64_t offset = (biased == 0 ? 0 : biased - 1) << 52;
    // Every jumped step must end at or above `stop`: above the binade's base
    // (its pattern plus one), so that it rounds on this binade's grid, and at
    // or above s, so that the loop would still be running.
    const std::uint64_t stop_bits = std::max((biased << 52) | 1, std::bit_cast<std::uint64_t>(s));
    if (!(probe >= std::bit_cast<double>(stop_bits))) continue;
    // z, probe and stop lie in this binade, so their unit counts are exact
    // integers below 2^53.
    const std::uint64_t units = zb - offset;
    const std::uint64_t step = zb - std::bit_cast<std::uint64_t>(probe);
    const std::uint64_t stop_units = stop_bits - offset;
    const std::uint64_t n = (units - stop_units) / step;
    z = std::bit_cast<double>(units - n * step + offset);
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

}  // namespace qorvan::numeric_internal
