/*
 * Compares doubles under a tolerance supplied by the caller; the functions differ mainly in how
 * they treat a difference that lands exactly on it.
 */
#include <cmath>

#include "qorvan/numeric/MathUtils.hpp"
#include "qorvan/rtl/Math.hpp"

namespace qorvan::CADUtils {

std::int32_t TMathUtils::CompareFloat(double V1, double V2, double Tol) noexcept {
  const double d = V1 - V2;
  // The tolerance itself already counts as different: 1.5 against 1.0 with Tol 0.5 gives 1 here,
  // while FloatEquals accepts the pair.
  if (d <= -Tol) return -1;
  if (d >= Tol) return 1;
  return 0;
}

bool TMathUtils::FloatEquals(double Value1, double Value2, double Tolerance) noexcept {
  return std::fabs(Value1 - Value2) <= Tolerance;
}

bool TMathUtils::FloatNotEquals(double Value1, double Value2, double Tolerance) noexcept {
  return std::fabs(Value1 - Value2) > Tolerance;
}

bool TMathUtils::FloatLess(double Value1, double Value2, double Tolerance) noexcept {
  // Same bound as FloatGreaterEquals, so without NaN exactly one of the two holds; FloatGreater
  // and FloatLessEquals pair up likewise.
  return Value1 < Value2 - Tolerance;
}

bool TMathUtils::FloatGreater(double Value1, double Value2, double Tolerance) noexcept {
  return Value1 > Value2 + Tolerance;
}

bool TMathUtils::FloatLessEquals(double Value1, double Value2, double Tolerance) noexcept {
  return Value1 <= Value2 + Tolerance;
}

bool TMathUtils::FloatGreaterEquals(double Value1, double Value2, double Tolerance) noexcept {
  return Value1 >= Value2 - Tolerance;
}

std::int32_t TMathUtils::RelativeCompare(double V1, double V2, double AbsTol,
                                         double RelTol) noexcept {
  const double d = V1 - V2;
  // The wider tolerance wins: 1000 against 1001 with RelTol 0.01 and AbsTol 0.1 gives a bound of
  // 10.01, hence 0.
  const double bound = rtl::Max(RelTol * rtl::Max(std::fabs(V1), std::fabs(V2)), AbsTol);
  if (bound >= std::fabs(d)) return 0;
  return rtl::Sign(d);
}

bool TMathUtils::IsInteger(double Value, double Tolerance) noexcept {
  // std::floor/std::ceil equal the 32-bit floor and ceiling converted back
  // wherever those exist, and stay exact beyond that range, where the
  // 32-bit forms have no result.
  if (Value - std::floor(Value) <= Tolerance) return true;
  // Catches values just below an integer: 2.9999 is 0.9999 above its floor but only 0.0001 below
  // its ceiling.
  return std::ceil(Value) - Value <= Tolerance;
}

}  // namespace qorvan::CADUtils
