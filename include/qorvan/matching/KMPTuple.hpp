#ifndef QORVAN_MATCHING_KMPTUPLE_HPP
#define QORVAN_MATCHING_KMPTUPLE_HPP

#include "qorvan/export.h"
#include "qorvan/rtl/Object.hpp"

namespace qorvan::KMPMatch {

/// An element of a matched sequence: something that decides whether another
/// element equals it within a tolerance.
class QORVAN_API TKMPInterface : public rtl::TObject {
 public:
  TKMPInterface() = default;
  /// Copy (member-wise).
  TKMPInterface(const TKMPInterface&) = default;
  /// Copy assignment (member-wise).
  TKMPInterface& operator=(const TKMPInterface&) = default;
  ~TKMPInterface() override;

  /// Whether other equals this element within Err, judged by this element
  /// (the receiver). Raises rtl::EAbstractError unless overridden.
  [[nodiscard]] virtual bool Equals(const TKMPInterface& other, double Err) const;
};

/// A segment described by its length and its angle (radians).
///
/// Equals(other, Err) converts other to TKMPTuple2 (rtl::EInvalidCast when it
/// is not one, e.g. a TKMPTuple3) and then rejects when
///   |Len - o.Len| > Err, or
///   |Ang - o.Ang| > min(Err, max(Len, 2.0) / 10.0) * pi / 180.
/// A difference equal to its tolerance passes, and a NaN on either side never
/// rejects (min and max are rtl::Min and rtl::Max). The angular tolerance uses
/// the receiver's Len only, so the test is not symmetric; angles do not wrap
/// at 2 pi.
class QORVAN_API TKMPTuple2 : public TKMPInterface {
 public:
  TKMPTuple2() = default;
  /// A segment of length ALen at angle AAng.
  TKMPTuple2(double ALen, double AAng) noexcept : Len(ALen), Ang(AAng) {}
  /// Copy (member-wise).
  TKMPTuple2(const TKMPTuple2&) = default;
  /// Copy assignment (member-wise).
  TKMPTuple2& operator=(const TKMPTuple2&) = default;
  ~TKMPTuple2() override;

  [[nodiscard]] bool Equals(const TKMPInterface& other, double Err) const override;

  /// Length.
  double Len = 0.0;
  /// Angle in radians.
  double Ang = 0.0;
};

/// A segment described by its length, its angle (radians) and a third value.
/// Not a TKMPTuple2: the two classes never compare with each other.
///
/// Equals(other, Err) converts other to TKMPTuple3 (rtl::EInvalidCast when it
/// is not one), applies the length and angle tests of TKMPTuple2, and then,
/// with d = |Bul - o.Bul|, passes when d <= 0.02 and otherwise rejects when
/// d > max(Bul, o.Bul) * 0.001 (the larger signed value, so the relative
/// band is empty when both are negative). NaN never rejects.
class QORVAN_API TKMPTuple3 : public TKMPInterface {
 public:
  TKMPTuple3() = default;
  /// A segment of length ALen at angle AAng, with the third value ABul.
  TKMPTuple3(double ALen, double AAng, double ABul) noexcept : Len(ALen), Ang(AAng), Bul(ABul) {}
  /// Copy (member-wise).
  TKMPTuple3(const TKMPTuple3&) = default;
  /// Copy assignment (member-wise).
  TKMPTuple3& operator=(const TKMPTuple3&) = default;
  ~TKMPTuple3() override;

  [[nodiscard]] bool Equals(const TKMPInterface& other, double Err) const override;

  /// Length.
  double Len = 0.0;
  /// Angle in radians.
  double Ang = 0.0;
  /// The third value (its tolerance bands are absolute 0.02 and relative 0.001).
  double Bul = 0.0;
};

}  // namespace qorvan::KMPMatch

#endif
