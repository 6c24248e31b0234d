#ifndef QORVAN_NUMERIC_INTERVALS_HPP
#define QORVAN_NUMERIC_INTERVALS_HPP

#include <vector>

#include "qorvan/export.h"

namespace qorvan::CADUtils {

/// A set of closed intervals on the real line, as a value: Values holds the
/// boundaries flat (start0, end0, start1, end1, ...) in ascending order,
/// an even count; the empty vector is the empty set. Intervals of one
/// operand that touch are kept apart, and zero-length intervals [x, x] are
/// valid members. Operands that break these rules (odd count, unordered)
/// give unspecified results, but no operation reads outside Values.
struct QORVAN_API TIntervals {
  /// The boundaries, flat: start0, end0, start1, end1, ... in ascending order.
  std::vector<double> Values;

  /// The empty set.
  TIntervals() = default;
  /// Create: the single interval [SValue, EValue], stored as given (no
  /// check, so a reversed pair is kept reversed).
  TIntervals(double SValue, double EValue) : Values{SValue, EValue} {}
  /// The same as the two-value constructor, under the design's name.
  [[nodiscard]] static TIntervals Create(double SValue, double EValue) {
    return TIntervals(SValue, EValue);
  }

  /// Makes the set empty.
  void Clear() noexcept { Values.clear(); }
  /// True when there is no interval (Values is empty).
  [[nodiscard]] bool IsEmpty() const noexcept { return Values.empty(); }
  /// True when no interval is longer than Tol: compare(end, start, Tol) > 0
  /// for none of them (rtl::CompareValue; a zero Tol is its relative
  /// default). True for the empty set; a lone trailing boundary is ignored.
  [[nodiscard]] bool IsLengthZero(double Tol) const noexcept;
  /// True when Value lies in an interval or within Tol of a boundary: the
  /// first boundary not below Value (compare with Tol) decides, a match
  /// or an end meaning inside. O(n), no allocation.
  [[nodiscard]] bool Contains(double Value, double Tol) const noexcept;
  /// True when an interval of this set and one of Other share a point
  /// (exact; touching intervals intersect). O(n + m), no allocation.
  [[nodiscard]] bool DoesIntersect(const TIntervals& Other) const noexcept;

  /// Union. Overlapping or touching intervals of different operands merge.
  [[nodiscard]] static TIntervals op_LogicalOr(const TIntervals& Left, const TIntervals& Right);
  /// Intersection; touching intervals give the point [x, x].
  [[nodiscard]] static TIntervals op_LogicalAnd(const TIntervals& Left, const TIntervals& Right);
  /// Left minus Right, closed: the closure of the set difference, so the
  /// shared end points of the remaining pieces are kept ([0, 2] - [1, 2] is
  /// [0, 1]) and nothing is left of a Left piece covered by touching Right
  /// intervals ([1, 2] - {[0, 1], [1, 2], [2, 3]} is empty).
  [[nodiscard]] static TIntervals op_Subtraction(const TIntervals& Left,
                                                 const TIntervals& Right);
  // The three operators: one exact sweep over the nL + nR boundaries into
  // one result buffer of that size, trimmed to the boundaries written.

  /// Union: op_LogicalOr(Left, Right).
  friend TIntervals operator|(const TIntervals& Left, const TIntervals& Right) {
    return op_LogicalOr(Left, Right);
  }
  /// Intersection: op_LogicalAnd(Left, Right).
  friend TIntervals operator&(const TIntervals& Left, const TIntervals& Right) {
    return op_LogicalAnd(Left, Right);
  }
  /// Difference: op_Subtraction(Left, Right).
  friend TIntervals operator-(const TIntervals& Left, const TIntervals& Right) {
    return op_Subtraction(Left, Right);
  }
  /// Same boundaries, item by item.
  friend bool operator==(const TIntervals& Left, const TIntervals& Right) = default;
};

}  // namespace qorvan::CADUtils

#endif
