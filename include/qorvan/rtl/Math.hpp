#ifndef QORVAN_RTL_MATH_HPP
#define QORVAN_RTL_MATH_HPP

#include <cstdint>

#include "qorvan/export.h"

namespace qorvan::rtl {

/// Relative resolution used by CompareValue/SameValue when the caller passes
/// a zero tolerance: the band is max(min(|A|, |B|) * 1e-12, 1e-12).
inline constexpr double DoubleResolution = 1e-12;

/// Largest integer <= AValue as a 32-bit integer. NaN, infinities and values
/// whose floor lies outside the 32-bit range raise EInvalidOp.
[[nodiscard]] QORVAN_API std::int32_t Floor(double AValue);
/// Smallest integer >= AValue as a 32-bit integer; raises like Floor.
[[nodiscard]] QORVAN_API std::int32_t Ceil(double AValue);
/// AValue truncated toward zero as a 64-bit integer; raises EInvalidOp when
/// it is NaN, infinite or outside the 64-bit range.
[[nodiscard]] QORVAN_API std::int64_t Trunc(double AValue);
/// AValue rounded to the nearest integer, halves to even, as a 64-bit
/// integer; raises like Trunc.
[[nodiscard]] QORVAN_API std::int64_t Round(double AValue);

/// True when A and B differ by at most AEpsilon (closed band). A zero
/// epsilon is replaced by the relative default (see DoubleResolution). NaN is
/// never the same as anything.
[[nodiscard]] QORVAN_API bool SameValue(double A, double B, double AEpsilon = 0.0) noexcept;
/// Three-way comparison with a tolerance: 0 when SameValue(A, B, AEpsilon),
/// otherwise -1 when A < B and +1 when not (so a NaN operand gives +1).
[[nodiscard]] QORVAN_API std::int32_t CompareValue(double A, double B,
                                                   double AEpsilon = 0.0) noexcept;
/// Exact three-way comparison of integers.
[[nodiscard]] constexpr std::int32_t CompareValue(std::int64_t A, std::int64_t B) noexcept {
  return A < B ? -1 : (A > B ? 1 : 0);
}

/// The larger of two doubles: A when A > B, else B (so Max(NaN, x) is x and
/// Max(x, NaN) is NaN).
[[nodiscard]] constexpr double Max(double A, double B) noexcept { return A > B ? A : B; }
/// The smaller of two doubles: A when A < B, else B (NaN as for Max).
[[nodiscard]] constexpr double Min(double A, double B) noexcept { return A < B ? A : B; }
/// The larger of two 32-bit integers.
[[nodiscard]] constexpr std::int32_t Max(std::int32_t A, std::int32_t B) noexcept {
  return A > B ? A : B;
}
/// The smaller of two 32-bit integers.
[[nodiscard]] constexpr std::int32_t Min(std::int32_t A, std::int32_t B) noexcept {
  return A < B ? A : B;
}
/// The larger of two 64-bit integers.
[[nodiscard]] constexpr std::int64_t Max(std::int64_t A, std::int64_t B) noexcept {
  return A > B ? A : B;
}
/// The smaller of two 64-bit integers.
[[nodiscard]] constexpr std::int64_t Min(std::int64_t A, std::int64_t B) noexcept {
  return A < B ? A : B;
}

/// -1 for negative values, +1 for positive ones, 0 for zeros of either sign
/// and for NaN.
[[nodiscard]] constexpr std::int32_t Sign(double AValue) noexcept {
  return AValue < 0.0 ? -1 : (AValue > 0.0 ? 1 : 0);
}
/// -1, 0 or +1 by the sign of a 64-bit integer.
[[nodiscard]] constexpr std::int32_t Sign(std::int64_t AValue) noexcept {
  return AValue < 0 ? -1 : (AValue > 0 ? 1 : 0);
}

/// ABase raised to AExponent (IEEE pow: Power(x, 0) is 1 for every x).
[[nodiscard]] QORVAN_API double Power(double ABase, double AExponent) noexcept;
/// Logarithm of AValue to ABase, computed as ln(AValue) / ln(ABase).
[[nodiscard]] QORVAN_API double LogN(double ABase, double AValue) noexcept;

}  // namespace qorvan::rtl

#endif
