#ifndef QORVAN_NUMERIC_MATHUTILS_HPP
#define QORVAN_NUMERIC_MATHUTILS_HPP

#include <cstdint>
#include <memory>

#include "qorvan/export.h"
#include "qorvan/errors/Messages.hpp"
#include "qorvan/rtl/List.hpp"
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

  // --- Ranges, cyclic values and angles (pure) -----------------------------
  // "compare" below is rtl::CompareValue with the given tolerance: a zero
  // tolerance means its relative default, and a NaN operand compares as +1.
  // Other comparisons are plain IEEE ones, false whenever a NaN takes part,
  // and NaN or infinite operands of the arithmetic give what IEEE gives; the
  // raises are listed with each operation. A full turn is kTwoPi radians or
  // 360 degrees.

  /// The double nearest to 2*pi.
  static constexpr double kTwoPi = 6.283185307179586;

  /// Left <= / < Value (closed / open left end) and Value <= / < Right.
  [[nodiscard]] static bool IsInRange(std::int32_t Value, std::int32_t Left, std::int32_t Right,
                                      bool IsLeftClosed, bool IsRightClosed) noexcept;
  /// As above on doubles, without tolerance (false whenever a NaN is involved).
  [[nodiscard]] static bool IsInRange(double Value, double Left, double Right, bool IsLeftClosed,
                                      bool IsRightClosed) noexcept;
  /// A closed end is widened by AbsTol (Value >= Left - AbsTol, Value <=
  /// Right + AbsTol), an open end narrowed by it (Value > Left + AbsTol,
  /// Value < Right - AbsTol).
  [[nodiscard]] static bool IsInFloatRange(double Value, double Left, double Right,
                                           bool IsLeftClosed, bool IsRightClosed,
                                           double AbsTol) noexcept;
  /// Left <= Value <= Right when Right >= Left, else (an arc that wraps)
  /// Value <= Right or Value >= Left. No tolerance, no period.
  [[nodiscard]] static bool IsInCircleRange(double Value, double Left, double Right) noexcept;
  /// Arc test in radians with tolerance. A non-wrapping arc (Right >= Left)
  /// also accepts values one turn away on the side they lie (Value below
  /// Left: Right - 2pi >= Value - AbsTol; above Right: Value + AbsTol >= Left
  /// + 2pi), so a value just across the 0/2pi seam counts as inside. A
  /// wrapping arc: compare(Value, Right) <= 0 or compare(Value, Left) >= 0.
  [[nodiscard]] static bool IsInFloatCircleRange(double Value, double Left, double Right,
                                                 double AbsTol) noexcept;
  /// Brings radians into [0, 2pi]: Value + k*2pi with k = ceil(-Value/2pi)
  /// for negative values, Value - k*2pi with k = floor(Value/2pi) from 2pi
  /// up, else Value unchanged. The sum can round up to exactly 2pi (-1e-17
  /// gives kTwoPi). Beyond 2^31 turns, where k has no 32-bit form, the
  /// result is the exact remainder of Value modulo kTwoPi, in [0, 2pi).
  /// NaN is returned unchanged; an infinity raises rtl::EInvalidOp.
  [[nodiscard]] static double FitToCircleRange(double Value);
  /// Left - Value when compare(Value, Left) < 0, Value - Right when
  /// compare(Value, Right) > 0, else 0 (plain differences, not reduced by
  /// the tolerance).
  [[nodiscard]] static double DistToRange(double Value, double Left, double Right,
                                          double AbsTol) noexcept;
  /// Ranges [a, b] and [c, d]: -1.0 when disjoint (a > d or c > b), else
  /// b - max(a, c) (the overlap when b <= d); when c <= a a result below
  /// 1e-16 becomes 0.0.
  [[nodiscard]] static double RangeOverlap(double a, double b, double c, double d) noexcept;
  /// (Base + Addition) reduced into 0 .. Sum - 1; the sum wraps in 32 bits.
  /// Raises EParamError when Sum <= 0.
  [[nodiscard]] static std::int32_t CycInc(std::int32_t Base, std::int32_t Addition,
                                           std::int32_t Sum);
  /// x = Base + Addition; while x < 0 add Sum; then while x >= Sum subtract
  /// Sum: exactly the doubles that sequence of IEEE steps gives, computed in
  /// time proportional to the number of binades crossed, not the number of
  /// steps. Raises EParamError when 0 >= Sum, and when x is infinite or too
  /// large for a step of Sum to change it (CycIncTooLarge). A NaN x or Sum is
  /// returned as the steps give it (NaN, or x unchanged).
  [[nodiscard]] static double CycInc(double Base, double Addition, double Sum);
  /// min(d, P - d) with d = |Value1 - Value2|, P = RangeEnd - RangeStart;
  /// the values are not reduced into the cycle first.
  [[nodiscard]] static double CycDist(double Value1, double Value2, double RangeStart,
                                      double RangeEnd) noexcept;
  /// Value2 - Value1 when Value2 >= Value1, else P - (Value1 - Value2).
  [[nodiscard]] static double CycForwardDist(double Value1, double Value2, double RangeStart,
                                             double RangeEnd) noexcept;
  /// Whole degrees into 0 .. 359, for every 32-bit input (-2147483648 gives
  /// 232).
  [[nodiscard]] static std::int32_t NormDeg(std::int32_t Deg) noexcept;
  /// Deg - floor(Deg / 360) * 360 when Deg >= 360 or Deg < 0, else Deg; the
  /// result may round to exactly 360.0 (-1e-14). |Deg| > 2147483647 (and
  /// infinities) raise EParamError; NaN is returned unchanged.
  [[nodiscard]] static double NormDeg(double Deg);
  /// As NormDeg with the period 2pi; |Rad| > 2147483647 raises EParamError.
  [[nodiscard]] static double NormRad(double Rad);

  // --- Roots, equations and pi digits --------------------------------------

  /// Real root of degree Power_1: Base^(1/Power_1) for Base > 0, the negated
  /// root of -Base for Base < 0 and an odd degree, 0 for a zero (or NaN)
  /// Base and a positive degree. Raises EParamError for degree 0 (tested
  /// first), an even degree of a negative Base, and a negative degree of a
  /// zero or NaN Base.
  [[nodiscard]] static double CalcRoot(double Base, std::int32_t Power_1);
  /// Real roots of A x^2 + B x + C = 0. |A| > 1e-6: false when the
  /// discriminant is negative, else Result1 = (-B - s) / 2A, Result2 = (-B +
  /// s) / 2A. |A| <= 1e-6: linear, Result1 = Result2 = -C / B, or false when
  /// |B| <= 1e-6. Outputs are written only when true is returned. Never
  /// raises: near-zero divisors give what the IEEE division gives.
  static bool CalcQuadraticEquation(double A, double B, double C, double& Result1,
                                    double& Result2) noexcept;
  /// Distinct real roots of A x^3 + B x^2 + C x + D = 0 by Shengjin's
  /// formulas, unsorted; returns how many were written (0 .. 3). Result3 is
  /// written only on the three-root path, Result2 not by a triple or single
  /// root. |A| <= 1e-6 falls back to CalcQuadraticEquation(B, C, D). Never
  /// raises; degenerate inputs give what the IEEE operations give.
  static std::int32_t CalcCubicEquation(double A, double B, double C, double D, double& Result1,
                                        double& Result2, double& Result3) noexcept;
  /// Largest digit count CalcPi accepts: 10^7 digits take about 11 s and
  /// 155 MB at peak on the benchmark machine.
  static constexpr std::int32_t kCalcPiMaxDigits = 10000000;
  /// The first ENOB decimal digits of pi (3, 1, 4, 1, 5, ...), one per item,
  /// every one exact: the Chudnovsky series by binary splitting over
  /// transform-based decimal products, computed with guard digits and cut,
  /// never rounded. Time O(ENOB log^2 ENOB), memory O(ENOB) (about 16 bytes
  /// per digit at peak besides the list). ENOB < 0 raises
  /// rtl::EArgumentOutOfRangeException, ENOB > kCalcPiMaxDigits EParamError;
  /// the caller owns the list.
  [[nodiscard]] static std::unique_ptr<rtl::TList<std::int32_t>> CalcPi(std::int32_t ENOB);

  // --- List statistics and random numbers ----------------------------------
  // The lists are read, never changed. Max and Min of doubles keep the
  // running value as rtl::Max/rtl::Min's first argument, so a NaN item
  // becomes the result and the next non-NaN item replaces it.

  /// Largest item; an empty list raises EParamError.
  [[nodiscard]] static std::int32_t Max(const rtl::TList<std::int32_t>& Datas);
  /// Largest item of a 64-bit list; an empty list raises EParamError.
  [[nodiscard]] static std::int64_t Max(const rtl::TList<std::int64_t>& Datas);
  /// Largest item of a double list (NaN items as described above); an empty list raises
  /// EParamError.
  [[nodiscard]] static double Max(const rtl::TList<double>& Datas);
  /// Smallest item; an empty list raises EParamError.
  [[nodiscard]] static std::int32_t Min(const rtl::TList<std::int32_t>& Datas);
  /// Smallest item of a 64-bit list; an empty list raises EParamError.
  [[nodiscard]] static std::int64_t Min(const rtl::TList<std::int64_t>& Datas);
  /// Smallest item of a double list (NaN items as described above); an empty list raises
  /// EParamError.
  [[nodiscard]] static double Min(const rtl::TList<double>& Datas);
  /// Sum from first to last in the element type (integers wrap); 0 when
  /// empty.
  [[nodiscard]] static std::int32_t Sum(const rtl::TList<std::int32_t>& Datas) noexcept;
  /// Sum of a 64-bit list (wraps); 0 when empty.
  [[nodiscard]] static std::int64_t Sum(const rtl::TList<std::int64_t>& Datas) noexcept;
  /// Sum of a double list, first to last; 0.0 when empty.
  [[nodiscard]] static double Sum(const rtl::TList<double>& Datas) noexcept;
  /// Sum(Datas) as a double divided by the count; an empty list raises
  /// EParamError.
  [[nodiscard]] static double Mean(const rtl::TList<std::int32_t>& Datas);
  /// Mean of a 64-bit list; an empty list raises EParamError.
  [[nodiscard]] static double Mean(const rtl::TList<std::int64_t>& Datas);
  /// Mean of a double list; an empty list raises EParamError.
  [[nodiscard]] static double Mean(const rtl::TList<double>& Datas);
  /// Sum of (Xs[i] - AvgX) * (Ys[i] - AvgY) divided by Count - 1; 0.0 for
  /// fewer than two pairs. Lists of different counts raise the base
  /// rtl::Exception (not EParamError).
  [[nodiscard]] static double Cov(const rtl::TList<double>& Xs, const rtl::TList<double>& Ys,
                                  double AvgX, double AvgY);
  /// min(Start + r * (End_ - Start), End_) with r from rtl::Random() in
  /// [0, 1), so never above End_ (NaN arithmetic gives End_). Start > End_
  /// raises EParamError. Thread-safe; the library never seeds the generator.
  [[nodiscard]] static double RandomDouble(double Start, double End_);
};

}  // namespace qorvan::CADUtils

#endif
