/*
 * Compares tuples field by field within a tolerance, stopping at the first failure; the base
 * class's version only raises.
 */
#include "qorvan/matching/KMPTuple.hpp"

#include "matching/TupleTests.hpp"
#include "qorvan/rtl/Cast.hpp"
#include "qorvan/rtl/Exceptions.hpp"

namespace qorvan::KMPMatch {

using matching_internal::kmp_angle_tolerance;
using matching_internal::kmp_bul_passes;
using matching_internal::kmp_within;

TKMPInterface::~TKMPInterface() = default;

bool TKMPInterface::Equals(const TKMPInterface& /*other*/, double /*Err*/) const {
  throw rtl::EAbstractError();
}

TKMPTuple2::~TKMPTuple2() = default;

bool TKMPTuple2::Equals(const TKMPInterface& other, double Err) const {
  // An element that cannot be converted raises rtl::EInvalidCast here, before any field is
  // compared, instead of returning false.
  const TKMPTuple2& o = rtl::As<const TKMPTuple2>(other);
  if (!kmp_within(Len, o.Len, Err)) return false;
  // The tolerance comes from the receiver's Len, not o.Len, so which tuple is the receiver
  // matters.
  return kmp_within(Ang, o.Ang, kmp_angle_tolerance(Len, Err));
}

TKMPTuple3::~TKMPTuple3() = default;

// TSequenceMatcher::FindAll applies these same tests inline, so both must change together.
bool TKMPTuple3::Equals(const TKMPInterface& other, double Err) const {
  const TKMPTuple3& o = rtl::As<const TKMPTuple3>(other);
  if (!kmp_within(Len, o.Len, Err)) return false;
  if (!kmp_within(Ang, o.Ang, kmp_angle_tolerance(Len, Err))) return false;
  // Err plays no part in this last test.
  return kmp_bul_passes(Bul, o.Bul);
}

}  // namespace qorvan::KMPMatch
