#include "qorvan/rtl/Math.hpp"

#include <cmath>

#include "qorvan/rtl/Exceptions.hpp"

namespace qorvan::rtl {

namespace {

// Converts an integral-valued double to a 32-bit integer, raising when it
// does not fit (which also catches NaN: every comparison with it fails).
std::int32_t to_int32(double AIntegral) {
  if (!(AIntegral >= -2147483648.0 && AIntegral <= 2147483647.0)) throw EInvalidOp();
  return static_cast<std::int32_t>(AIntegral);
}

// 2^63 exactly; the valid 64-bit range is [-2^63, 2^63).
constexpr double kTwo63 = 9223372036854775808.0;

std::int64_t to_int64(double AIntegral) {
  if (!(AIntegral >= -kTwo63 && AIntegral < kTwo63)) throw EInvalidOp();
  return static_cast<std::int64_t>(AIntegral);
}

}  // namespace

std::int32_t Floor(double AValue) { return to_int32(std::floor(AValue)); }
std::int32_t Ceil(double AValue) { return to_int32(std::ceil(AValue)); }
std::int64_t Trunc(double AValue) { return to_int64(std::trunc(AValue)); }
std::int64_t Round(double AValue) { return to_int64(std::nearbyint(AValue)); }

bool SameValue(double A, double B, double AEpsilon) noexcept {
  if (AEpsilon == 0.0) {
    AEpsilon = Max(Min(std::fabs(A), std::fabs(B)) * DoubleResolution, DoubleResolution);
  }
  return A > B ? (A - B) <= AEpsilon : (B - A) <= AEpsilon;
}

std::int32_t CompareValue(double A, double B, double AEpsilon) noexcept {
  if (SameValue(A, B, AEpsilon)) return 0;
  return A < B ? -1 : 1;
}

double Power(double ABase, double AExponent) noexcept { return std::pow(ABase, AExponent); }

double LogN(double ABase, double AValue) noexcept { return std::log(AValue) / std::log(ABase); }

}  // namespace qorvan::rtl
