#ifndef QORVAN_NUMERIC_MATHUTILS_HPP
#define QORVAN_NUMERIC_MATHUTILS_HPP

#include <cstdint>

#include "qorvan/export.h"
#include "qorvan/rtl/Object.hpp"

namespace qorvan::CADUtils {

/// Static numeric helpers; never instantiated. Every difference, sum and
/// product below is one IEEE double operation in the order written, so the
/// results are exact functions of the arguments.
class QORVAN_API TMathUtils : public rtl::TObject {
 public:
  TMathUtils() = delete;

  // --- Tolerance comparisons (pure; never raise) ---------------------------

  /// d = V1 - V2: -1 if d <= -Tol, else +1 if d >= Tol, else 0 (open band;
  /// a zero or negative Tol never gives 0, a NaN d always does).
  [[nodiscard]] static std::int32_t CompareFloat(double V1, double V2, double Tol) noexcept;
  /// |Value1 - Value2| <= Tolerance (false for NaN).
  [[nodiscard]] static bool FloatEquals(double Value1, double Value2, double Tolerance) noexcept;
  /// |Value1 - Value2| > Tolerance (false for NaN).
  [[nodiscard]] static bool FloatNotEquals(double Value1, double Value2,
                                           double Tolerance) noexcept;
  /// Value1 < Value2 - Tolerance.
  [[nodiscard]] static bool FloatLess(double Value1, double Value2, double Tolerance) noexcept;
  /// Value1 > Value2 + Tolerance.
  [[nodiscard]] static bool FloatGreater(double Value1, double Value2, double Tolerance) noexcept;
  /// Value1 <= Value2 + Tolerance.
  [[nodiscard]] static bool FloatLessEquals(double Value1, double Value2,
                                            double Tolerance) noexcept;
  /// Value1 >= Value2 - Tolerance.
  [[nodiscard]] static bool FloatGreaterEquals(double Value1, double Value2,
                                               double Tolerance) noexcept;
  /// 0 if |d| <= max(RelTol * max(|V1|, |V2|), AbsTol), else the sign of d
  /// (rtl::Sign, so a NaN d gives 0).
  [[nodiscard]] static std::int32_t RelativeCompare(double V1, double V2, double AbsTol,
                                                    double RelTol) noexcept;
  /// Value - floor(Value) <= Tolerance, or else ceil(Value) - Value <=
  /// Tolerance. Correct for every double, including those beyond the 32-bit
  /// range (always integers there); false for NaN and infinities.
  [[nodiscard]] static bool IsInteger(double Value, double Tolerance) noexcept;
};

}  // namespace qorvan::CADUtils

#endif
