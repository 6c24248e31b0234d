// Real roots, quadratic and cubic equations, and the digits of pi.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "numeric/PiDigits.hpp"
#include "qorvan/errors/Errors.hpp"
#include "qorvan/errors/Messages.hpp"
#include "qorvan/numeric/MathUtils.hpp"
#include "qorvan/rtl/Exceptions.hpp"
#include "qorvan/rtl/List.hpp"
#include "qorvan/rtl/Math.hpp"

namespace qorvan::CADUtils {

// The sign is handled apart from the magnitude, so a negative Base works for odd degrees: Base -8
// with Power_1 -3 gives -(8^(-1/3)) = -0.5.
double TMathUtils::CalcRoot(double Base, std::int32_t Power_1) {
  if (Power_1 == 0) throw EParamError(messages::CalcRootZeroDegree);
  const double exponent = 1.0 / static_cast<double>(Power_1);
  if (Base > 0.0) return rtl::Power(Base, exponent);
  if (Base < 0.0) {
    // Testing against 0 rather than 1 matters, since the remainder of a negative odd degree is -1.
    if (Power_1 % 2 != 0) return -rtl::Power(-Base, exponent);
    throw EParamError(messages::CalcRootEvenOfNegative);
  }
  if (Power_1 < 0) throw EParamError(messages::CalcRootNegativeOfZero);
  return 0.0;
}

// On false, both results keep the caller's values. A double root or a linear equation returns true
// with the same value in both.
bool TMathUtils::CalcQuadraticEquation(double A, double B, double C, double& Result1,
                                       double& Result2) noexcept {
  if (rtl::CompareValue(A, 0.0, 1e-6) != 0) {
    const double disc = B * B - (A * 4.0) * C;
    if (disc < 0.0) return false;
    const double s = std::sqrt(disc);
    // Result1 is the smaller root only while A > 0; for -x^2 + 1 it is 1 and Result2 is -1.
    Result1 = (-B - s) / (A * 2.0);
    Result2 = (-B + s) / (A * 2.0);
    return true;
  }
  if (rtl::CompareValue(B, 0.0, 1e-6) == 0) return false;
  Result1 = -C / B;
  Result2 = Result1;
  return true;
}

// Reference: Fan Shengjin, "A new extracting formula and a new
// distinguishing means on the one variable cubic equation" (1989). The
// discriminants are A = b^2 - 3ac, B = bc - 9ad, C = c^2 - 3bd and
// Delta = B^2 - 4AC, here named P, Q, R and delta.
std::int32_t TMathUtils::CalcCubicEquation(double A, double B, double C, double D,
                                           double& Result1, double& Result2,
                                           double& Result3) noexcept {
  // Returns the number of distinct roots, which always fill the results from Result1 on; those
  // past the count may be untouched or hold leftovers.
  if (rtl::CompareValue(A, 0.0, 1e-6) == 0) {
    if (!CalcQuadraticEquation(B, C, D, Result1, Result2)) return 0;
    return rtl::CompareValue(Result1, Result2, 1e-6) == 0 ? 1 : 2;
  }
  const double P = rtl::Power(B, 2.0) - (A * 3.0) * C;
  const double Q = B * C - (A * 9.0) * D;
  const double R = rtl::Power(C, 2.0) - (B * 3.0) * D;
  const double delta = rtl::Power(Q, 2.0) - (P * 4.0) * R;

  if (rtl::CompareValue(P, 0.0, 1e-12) == 0 && rtl::CompareValue(Q, 0.0, 1e-12) == 0) {
    Result1 = -B / (A * 3.0);
    return 1;
  }
  const std::int32_t delta_sign = rtl::CompareValue(delta, 0.0, 1e-24);
  if (delta_sign > 0) {
    const double s = std::sqrt(delta);
    // Either value can be negative, hence CalcRoot below. For x^3 - 1, Q = 9 and s = 9 give y1 =
    // 0, y2 = -27 and the root 1.
    const double y1 = P * B + (A * 1.5) * (-Q + s);
    const double y2 = P * B + (A * 1.5) * (-Q - s);
    // Degree 3 is odd and not 0: CalcRoot cannot raise here.
    Result1 = (-B - (CalcRoot(y1, 3) + CalcRoot(y2, 3))) / (A * 3.0);
    return 1;
  }
  // A double root: x^3 - 6x^2 + 9x - 4 has P = 9, Q = -18, so K = -2 and the roots are 4 and 1.
  if (delta_sign == 0) {
    const double K = Q / P;
    Result1 = (-B / A) + K;
    Result2 = (-K) / 2.0;
    return rtl::CompareValue(Result1, Result2, 1e-6) == 0 ? 1 : 2;
  }

  // Delta < 0 implies P > 0, so the powers and roots of P are real.
  double T = ((P * 2.0) * B - (A * 3.0) * Q) / (rtl::Power(P, 1.5) * 2.0);
  // Rounding can push T just past 1 in magnitude, where acos would give NaN.
  if (T < -1.0) T = -1.0;
  if (T > 1.0) T = 1.0;
  const double theta = std::acos(T) / 3.0;
  const double sqrt_p = std::sqrt(P);
  const double cos_t = std::cos(theta);
  const double sin_t = std::sin(theta);
  const double sqrt3 = std::sqrt(3.0);
  // The roots come unsorted: x^3 - 6x^2 + 11x - 6 has T = 0, theta = pi/6, and yields 1, 3, 2.
  Result1 = (-B - (sqrt_p * 2.0) * cos_t) / (A * 3.0);
  Result2 = (-B + sqrt_p * (cos_t + sqrt3 * sin_t)) / (A * 3.0);
  Result3 = (-B + sqrt_p * (cos_t - sqrt3 * sin_t)) / (A * 3.0);

  if (rtl::CompareValue(Result1, Result2, 1e-6) == 0) {
    if (rtl::CompareValue(Result1, Result3, 1e-6) == 0) return 1;
    // Keeps the two distinct roots in the first two results.
    Result2 = Result3;
    return 2;
  }
  if (rtl::CompareValue(Result1, Result3, 1e-6) == 0) return 2;
  if (rtl::CompareValue(Result2, Result3, 1e-6) == 0) return 2;
  return 3;
}

std::unique_ptr<rtl::TList<std::int32_t>> TMathUtils::CalcPi(std::int32_t ENOB) {
  if (ENOB < 0) throw rtl::EArgumentOutOfRangeException();
  if (ENOB > kCalcPiMaxDigits) throw EParamError(messages::CalcPiTooManyDigits);
  const std::vector<std::int32_t> digits = numeric_internal::pi_digits(ENOB);
  auto result = std::make_unique<rtl::TList<std::int32_t>>();
  // ENOB 0 passes both checks and gives an empty list.
  result->SetCapacity(ENOB);
  result->SetCount(ENOB);  // then one copy, not an append per digit
  std::copy(digits.begin(), digits.end(), result->begin());
  return result;
}

}  // namespace qorvan::CADUtils
