#ifndef QORVAN_SRC_MATCHING_TUPLETESTS_HPP
#define QORVAN_SRC_MATCHING_TUPLETESTS_HPP

#include <cmath>

#include "qorvan/rtl/Math.hpp"

namespace qorvan::matching_internal {

// The component tests of the match elements, shared by their Equals and by
// the matcher's inlined path so that both give the same bits. Each test
// rejects only on a difference strictly above its tolerance, written as
// !(d > tol) so that an unordered comparison (a NaN) passes.

inline constexpr double kKMPPi = 3.141592653589793;

// The angular tolerance, in radians, of a receiver of length AReceiverLen.
[[nodiscard]] inline double kmp_angle_tolerance(double AReceiverLen, double AErr) noexcept {
  return rtl::Min(AErr, rtl::Max(AReceiverLen, 2.0) / 10.0) * kKMPPi / 180.0;
}

[[nodiscard]] inline bool kmp_within(double A, double B, double ATol) noexcept {
  return !(std::fabs(A - B) > ATol);
}

// Absolute band of 0.02 first, then 0.1 % of the larger signed value.
[[nodiscard]] inline bool kmp_bul_passes(double A, double B) noexcept {
  const double d = std::fabs(A - B);
  if (d <= 0.02) return true;
  return !(d > rtl::Max(A, B) * 0.001);
}

}  // namespace qorvan::matching_internal

#endif
