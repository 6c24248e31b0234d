// Range tests, cyclic steps and angle normalisation. Each bound, sum and
// product is one IEEE operation in the order the callers' geometry code
// expects, so results match the older build bit for bit.
#include <cmath>
#include <cstdint>
#include <limits>

#include "numeric/CycReduce.hpp"
#include "qorvan/errors/Errors.hpp"
#include "qorvan/errors/Messages.hpp"
#include "qorvan/numeric/MathUtils.hpp"
#include "qorvan/rtl/Exceptions.hpp"
#include "qorvan/rtl/Math.hpp"
#include "qorvan/rtl/Wrap.hpp"

namespace qorvan::CADUtils {

namespace {

// Largest k the 32-bit floor and ceiling return.
constexpr double kMaxInt32 = 2147483647.0;

// Arg - floor(Arg / Period) * Period for |Arg| <= 2^31 - 1, where the 32-bit
// floor always exists.
double reduce_small(double Arg, double Period) {
  const std::int32_t k = rtl::Floor(Arg / Period);
  return Arg - static_cast<double>(k) * Period;
}

}  // namespace

bool TMathUtils::IsInRange(std::int32_t Value, std::int32_t Left, std::int32_t Right,
                           bool IsLeftClosed, bool IsRightClosed) noexcept {
  const bool left_ok = IsLeftClosed ? Value >= Left : Value > Left;
  const bool right_ok = IsRightClosed ? Value <= Right : Value < Right;
  return left_ok && right_ok;
}

bool TMathUtils::IsInRange(double Value, double Left, double Right, bool IsLeftClosed,
                           bool IsRightClosed) noexcept {
  const bool left_ok = IsLeftClosed ? Value >= Left : Value > Left;
  const bool right_ok = IsRightClosed ? Value <= Right : Value < Right;
  return left_ok && right_ok;
}

bool TMathUtils::IsInFloatRange(double Value, double Left, double Right, bool IsLeftClosed,
                                bool IsRightClosed, double AbsTol) noexcept {
  const bool left_ok = IsLeftClosed ? Value >= Left - AbsTol : Value > Left + AbsTol;
  const bool right_ok = IsRightClosed ? Value <= Right + AbsTol : Value < Right - AbsTol;
  return left_ok && right_ok;
}

bool TMathUtils::IsInCircleRange(double Value, double Left, double Right) noexcept {
  if (Right >= Left) return Left <= Value && Value <= Right;
  return Value <= Right || Value >= Left;
}

bool TMathUtils::IsInFloatCircleRange(double Value, double Left, double Right,
                                      double AbsTol) noexcept {
  if (Right >= Left) {
    if (rtl::CompareValue(Left, Value, AbsTol) > 0) return Right - kTwoPi >= Value - AbsTol;
    if (rtl::CompareValue(Value, Right, AbsTol) <= 0) return true;
    return Value + AbsTol >= Left + kTwoPi;
  }
  if (rtl::CompareValue(Value, Right, AbsTol) <= 0) return true;
  return rtl::CompareValue(Value, Left, AbsTol) >= 0;
}

double TMathUtils::FitToCircleRange(double Value) {
  if (0.0 > Value) {
    // std::ceil equals the 32-bit ceiling converted back wherever that
    // exists; the branch below takes over where it does not.
    const double k = std::ceil(-Value / kTwoPi);
    if (k <= kMaxInt32) return Value + k * kTwoPi;
  } else if (Value >= kTwoPi) {
    const double k = std::floor(Value / kTwoPi);
    if (k <= kMaxInt32) return Value - k * kTwoPi;
  } else {
    return Value;  // in range, or NaN
  }
  if (std::isinf(Value)) throw rtl::EInvalidOp();
  // Beyond 2^31 turns k*2pi no longer rounds close to Value, so take the
  // exact remainder instead (fmod is exact). A negative remainder r is a
  // multiple of 2^-50 (the spacing of kTwoPi), so r + kTwoPi is exact and
  // stays below kTwoPi.
  const double r = std::fmod(Value, kTwoPi);
  if (r == 0.0) return 0.0;
  return r < 0.0 ? r + kTwoPi : r;
}

double TMathUtils::DistToRange(double Value, double Left, double Right, double AbsTol) noexcept {
  if (rtl::CompareValue(Value, Left, AbsTol) < 0) return Left - Value;
  if (rtl::CompareValue(Value, Right, AbsTol) > 0) return Value - Right;
  return 0.0;
}

double TMathUtils::RangeOverlap(double a, double b, double c, double d) noexcept {
  if (a > d || c > b) return -1.0;
  double r = b - c;
  if (c > a) return r;
  r = r - (a - c);
  return r < 1e-16 ? 0.0 : r;
}

std::int32_t TMathUtils::CycInc(std::int32_t Base, std::int32_t Addition, std::int32_t Sum) {
  if (Sum <= 0) throw EParamError(messages::CycIncSumNotPositive);
  // Stepping by Sum until 0 <= x < Sum is the floor remainder; neither form
  // overflows (x % Sum has the sign of x and |x % Sum| < Sum).
  const std::int32_t x = rtl::WrapAdd(Base, Addition);
  const std::int32_t r = x % Sum;
  return r < 0 ? r + Sum : r;
}

double TMathUtils::CycInc(double Base, double Addition, double Sum) {
  if (0.0 >= Sum) throw EParamError(messages::CycIncSumNotPositive);
  return numeric_internal::cyc_reduce(Base + Addition, Sum);
}

double TMathUtils::CycDist(double Value1, double Value2, double RangeStart,
                           double RangeEnd) noexcept {
  const double d = std::fabs(Value1 - Value2);
  const double p = RangeEnd - RangeStart;
  return rtl::Min(d, p - d);
}

double TMathUtils::CycForwardDist(double Value1, double Value2, double RangeStart,
                                  double RangeEnd) noexcept {
  if (Value2 >= Value1) return Value2 - Value1;
  const double p = RangeEnd - RangeStart;
  return p - (Value1 - Value2);
}

std::int32_t TMathUtils::NormDeg(std::int32_t Deg) noexcept {
  if (Deg >= 360) return Deg % 360;
  if (Deg < 0) {
    // Deg / 360.0 lies within +-6e6, so the 32-bit floor always exists; the
    // product and difference wrap (for -2147483648 both do, giving 232).
    const auto k = static_cast<std::int32_t>(std::floor(static_cast<double>(Deg) / 360.0));
    return rtl::WrapSub(Deg, rtl::WrapMul(k, 360));
  }
  return Deg;
}

double TMathUtils::NormDeg(double Deg) {
  if (std::fabs(Deg) > kMaxInt32) throw EParamError(messages::NormDegTooLarge);
  if (Deg >= 360.0 || Deg < 0.0) return reduce_small(Deg, 360.0);
  return Deg;
}

double TMathUtils::NormRad(double Rad) {
  if (std::fabs(Rad) > kMaxInt32) throw EParamError(messages::NormRadTooLarge);
  if (Rad >= kTwoPi || Rad < 0.0) return reduce_small(Rad, kTwoPi);
  return Rad;
}

}  // namespace qorvan::CADUtils
