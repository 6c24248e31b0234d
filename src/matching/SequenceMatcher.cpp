#include "qorvan/matching/SequenceMatcher.hpp"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "matching/TupleTests.hpp"
#include "qorvan/rtl/Exceptions.hpp"
#include "rtl/internal/ExactType.hpp"

namespace qorvan::KMPMatch {

namespace {

using matching_internal::kmp_angle_tolerance;
using matching_internal::kmp_bul_passes;
using matching_internal::kmp_within;

using Elements = std::span<const TKMPInterface* const>;

// Whether the pattern as tried (AQuery, receivers in order) matches the
// window starting at APos. A window wraps at most once, since m <= n; in
// linear mode APos + m <= n, so it never wraps.
template <typename E, typename Test>
bool window_matches(const std::vector<E>& AQuery, std::size_t APos, std::size_t ACount,
                    const Test& ATest) {
  std::size_t k = APos;
  for (const E& receiver : AQuery) {
    if (k == ACount) k = 0;
    if (!ATest(receiver, k)) return false;
    ++k;
  }
  return true;
}

template <typename E, typename Test>
std::vector<TSequenceMatch> scan(const std::vector<E>& AForward, std::size_t ACount,
                                 TSequenceMatchOptions AOptions, const Test& ATest) {
  std::vector<E> reversed;
  if (AOptions.AlsoReversed) reversed.assign(AForward.rbegin(), AForward.rend());
  const std::size_t last = AOptions.Cyclic ? ACount - 1 : ACount - AForward.size();
  std::vector<TSequenceMatch> out;
  for (std::size_t pos = 0; pos <= last; ++pos) {
    const auto position = static_cast<std::int32_t>(pos);
    if (window_matches(AForward, pos, ACount, ATest)) out.push_back({position, false});
    if (AOptions.AlsoReversed && window_matches(reversed, pos, ACount, ATest)) {
      out.push_back({position, true});
    }
  }
  return out;
}

// Whether every element is exactly of class T. The element classes' type
// information lives in this library (their destructors are defined here), so
// comparing its address is exact; a duplicate elsewhere would only mean
// taking the general path.
template <typename T>
bool all_exactly(Elements AItems) {
  return std::all_of(AItems.begin(), AItems.end(),
                     [](const TKMPInterface* AItem) { return rtl_internal::is_exactly<T>(*AItem); });
}

// A TKMPTuple2/TKMPTuple3 receiver with its angular tolerance worked out once;
// kmp_angle_tolerance depends only on the receiver and Err, so the bits are
// those Equals computes on every call.
struct receiver2 {
  double Len, Ang, AngTol;
};
struct receiver3 {
  double Len, Ang, AngTol, Bul;
};

}  // namespace

std::vector<TSequenceMatch> TSequenceMatcher::FindAll(Elements Pattern, Elements Text,
                                                      double Err,
                                                      TSequenceMatchOptions Options) {
  if (Text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw rtl::EArgumentOutOfRangeException();
  }
  const auto is_null = [](const TKMPInterface* AItem) { return AItem == nullptr; };
  if (std::any_of(Pattern.begin(), Pattern.end(), is_null) ||
      std::any_of(Text.begin(), Text.end(), is_null)) {
    throw rtl::EInvalidCast();
  }
  const std::size_t n = Text.size();
  if (Pattern.empty() || Pattern.size() > n) return {};

  if (all_exactly<TKMPTuple2>(Pattern) && all_exactly<TKMPTuple2>(Text)) {
    std::vector<receiver2> query;
    query.reserve(Pattern.size());
    for (const TKMPInterface* item : Pattern) {
      const auto* p = static_cast<const TKMPTuple2*>(item);
      query.push_back({p->Len, p->Ang, kmp_angle_tolerance(p->Len, Err)});
    }
    return scan(query, n, Options, [Text, Err](const receiver2& AP, std::size_t AK) {
      const auto* t = static_cast<const TKMPTuple2*>(Text[AK]);
      return kmp_within(AP.Len, t->Len, Err) && kmp_within(AP.Ang, t->Ang, AP.AngTol);
    });
  }
  if (all_exactly<TKMPTuple3>(Pattern) && all_exactly<TKMPTuple3>(Text)) {
    std::vector<receiver3> query;
    query.reserve(Pattern.size());
    for (const TKMPInterface* item : Pattern) {
      const auto* p = static_cast<const TKMPTuple3*>(item);
      query.push_back({p->Len, p->Ang, kmp_angle_tolerance(p->Len, Err), p->Bul});
    }
    return scan(query, n, Options, [Text, Err](const receiver3& AP, std::size_t AK) {
      const auto* t = static_cast<const TKMPTuple3*>(Text[AK]);
      return kmp_within(AP.Len, t->Len, Err) &&
             kmp_within(AP.Ang, t->Ang, AP.AngTol) && kmp_bul_passes(AP.Bul, t->Bul);
    });
  }
  const std::vector<const TKMPInterface*> query(Pattern.begin(), Pattern.end());
  return scan(query, n, Options, [Text, Err](const TKMPInterface* AP, std::size_t AK) {
    return AP->Equals(*Text[AK], Err);
  });
}

}  // namespace qorvan::KMPMatch
