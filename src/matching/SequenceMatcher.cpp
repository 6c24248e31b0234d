#include "qorvan/matching/SequenceMatcher.hpp"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "matching/TupleTests.hpp"
#include "qorvan/rtl/Exceptions.hpp"
#include "rtl/internal/ExactType.hpp"

namespace qorvan::matching_internal {

namespace {

using KMPMatch::TKMPInterface;
using KMPMatch::TKMPTuple2;
using KMPMatch::TKMPTuple3;
using KMPMatch::TSequenceMatch;
using KMPMatch::TSequenceMatchOptions;

using Elements = std::span<const TKMPInterface* const>;

// Positions scanned per block of the inlined paths: the text elements their
// windows reach (a few KiB) are examined just before and stay in cache.
constexpr std::size_t kBlock = 512;

// Whether elements 1 .. m - 1 of the pattern as tried (AQuery, receivers in
// order) match the window starting at APos, element 0 having matched. A
// window wraps at most once, since m <= n; in linear mode APos + m <= n, so
// it never wraps.
template <typename E, typename Test>
bool rest_matches(const std::vector<E>& AQuery, std::size_t APos, std::size_t ACount,
                  const Test& ATest) {
  std::size_t k = APos;
  for (std::size_t j = 1; j < AQuery.size(); ++j) {
    if (++k == ACount) k = 0;
    if (!ATest(AQuery[j], k)) return false;
  }
  return true;
}

// Appends the matches at positions [ABegin, AEnd) in order, the forward
// pattern before the reversed one (AReversed, tried when AAlsoReversed). The
// element tests run in the documented order: window by window, element by
// element, stopping at the first failure.
template <bool AAlsoReversed, typename E, typename Test>
void scan_positions(const std::vector<E>& AForward, const std::vector<E>& AReversed,
                    std::size_t ABegin, std::size_t AEnd, std::size_t ACount, const Test& ATest,
                    std::vector<TSequenceMatch>& AOut) {
  // Copies: the calls a test may make cannot change them, so they stay in
  // registers across the loop.
  const E first = AForward.front();
  const E first_reversed = AAlsoReversed ? AReversed.front() : first;
  for (std::size_t pos = ABegin; pos < AEnd; ++pos) {
    const auto position = static_cast<std::int32_t>(pos);
    if (ATest(first, pos) && rest_matches(AForward, pos, ACount, ATest)) {
      AOut.push_back({position, false});
    }
    if constexpr (AAlsoReversed) {
      if (ATest(first_reversed, pos) && rest_matches(AReversed, pos, ACount, ATest)) {
        AOut.push_back({position, true});
      }
    }
  }
}

template <typename E, typename Test>
void scan_range(const std::vector<E>& AForward, const std::vector<E>& AReversed,
                std::size_t ABegin, std::size_t AEnd, std::size_t ACount, const Test& ATest,
                std::vector<TSequenceMatch>& AOut) {
  if (AReversed.empty()) {
    scan_positions<false>(AForward, AReversed, ABegin, AEnd, ACount, ATest, AOut);
  } else {
    scan_positions<true>(AForward, AReversed, ABegin, AEnd, ACount, ATest, AOut);
  }
}

// The number of candidate positions: p in [0, n - m] (linear) or [0, n - 1]
// (cyclic); m <= n.
std::size_t position_count(std::size_t ACount, std::size_t APattern, TSequenceMatchOptions AOptions) {
  return AOptions.Cyclic ? ACount : ACount - APattern + 1;
}

template <typename E>
std::vector<E> reversed_if(const std::vector<E>& AForward, TSequenceMatchOptions AOptions) {
  if (!AOptions.AlsoReversed) return {};
  return std::vector<E>(AForward.rbegin(), AForward.rend());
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

// Examines the text elements once each, in index order, as the inlined scan
// reaches them: raises rtl::EInvalidCast at a null element and records where
// elements of a class other than exactly T lie.
template <typename T>
class exact_text {
 public:
  explicit exact_text(Elements AText) : FText(AText) {}

  // Whether [AFrom, ATo) holds only elements of exactly T. ATo never
  // decreases from call to call and is at most n.
  bool exact(std::size_t AFrom, std::size_t ATo) {
    for (; FExamined < ATo; ++FExamined) {
      const TKMPInterface* item = FText[FExamined];
      if (item == nullptr) throw rtl::EInvalidCast();
      if (!rtl_internal::is_exactly<T>(*item)) [[unlikely]] {
        if (!FAnyOther) FFirstOther = FExamined;
        FAnyOther = true;
        FLastOther = FExamined;
      }
    }
    return !FAnyOther || FLastOther < AFrom;
  }

  // Whether [0, ATo) holds only elements of exactly T, once [0, ATo) has
  // been examined.
  [[nodiscard]] bool exact_prefix(std::size_t ATo) const { return !FAnyOther || FFirstOther >= ATo; }

 private:
  Elements FText;
  std::size_t FExamined = 0;
  bool FAnyOther = false;
  std::size_t FFirstOther = 0;
  std::size_t FLastOther = 0;
};

// The scan for a pattern made only of exactly T (TKMPTuple2 or TKMPTuple3),
// its receivers prepared as Receiver. Equals of such a receiver converts the
// text element with rtl::As and applies the tests of AInline to the fields.
// For a text element of exactly T that conversion is a plain cast, so the
// tests are applied inline; any other element goes through the receiver's
// own Equals (Receiver::Source), the call the general path makes (it
// converts a derived class, or raises rtl::EInvalidCast at that pair).
//
// The text is examined block by block just ahead of the windows that reach
// it (nulls, classes), instead of in a pass of its own that would load
// every element from memory twice on a large text. A block whose windows
// reach only elements of exactly T is scanned without testing classes.
//
// A null text element raises rtl::EInvalidCast when the examination reaches
// it, possibly after some windows were tested; since every call made here is
// the library's own Equals, which has no effect but its result or the same
// rtl::EInvalidCast, the caller cannot tell this from a check made first.
template <typename T, typename Receiver, typename Inline>
std::vector<TSequenceMatch> scan_exact(const std::vector<Receiver>& AForward, Elements AText,
                                       double AErr, TSequenceMatchOptions AOptions,
                                       const Inline& AInline) {
  const std::size_t n = AText.size();
  const std::size_t m = AForward.size();
  const std::vector<Receiver> reversed = reversed_if(AForward, AOptions);
  const auto inlined = [AText, &AInline](const Receiver& AP, std::size_t AK) {
    return AInline(AP, *static_cast<const T*>(AText[AK]));
  };
  const auto checked = [AText, AErr, &AInline](const Receiver& AP, std::size_t AK) {
    const TKMPInterface* item = AText[AK];
    if (rtl_internal::is_exactly<T>(*item)) return AInline(AP, *static_cast<const T*>(item));
    return AP.Source->Equals(*item, AErr);
  };
  exact_text<T> classes(AText);
  const std::size_t positions = position_count(n, m, AOptions);
  std::vector<TSequenceMatch> out;
  for (std::size_t begin = 0; begin < positions; begin += kBlock) {
    const std::size_t end = std::min(positions, begin + kBlock);
    // The windows at [begin, end) reach [begin, end + m - 1), wrapping past
    // n to the start in cyclic mode.
    const std::size_t reach = end + m - 1;
    const bool exact = classes.exact(begin, std::min(reach, n)) &&
                       (reach <= n || classes.exact_prefix(reach - n));
    if (exact) {
      scan_range(AForward, reversed, begin, end, n, inlined, out);
    } else {
      scan_range(AForward, reversed, begin, end, n, checked, out);
    }
  }
  // In linear mode the last block's reach is n, so every element was
  // examined; in cyclic mode too (positions = n).
  return out;
}

// A TKMPTuple2/TKMPTuple3 receiver with its angular tolerance worked out once;
// kmp_angle_tolerance depends only on the receiver and Err, so the bits are
// those Equals computes on every call. Source is the element itself.
struct receiver2 {
  double Len, Ang, AngTol;
  const TKMPTuple2* Source;
};
struct receiver3 {
  double Len, Ang, AngTol, Bul;
  const TKMPTuple3* Source;
};

}  // namespace

}  // namespace qorvan::matching_internal

namespace qorvan::KMPMatch {

std::vector<TSequenceMatch> TSequenceMatcher::FindAll(
    std::span<const TKMPInterface* const> Pattern, std::span<const TKMPInterface* const> Text,
    double Err, TSequenceMatchOptions Options) {
  using namespace matching_internal;
  if (Text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw rtl::EArgumentOutOfRangeException();
  }
  const auto is_null = [](const TKMPInterface* AItem) { return AItem == nullptr; };
  if (std::any_of(Pattern.begin(), Pattern.end(), is_null)) throw rtl::EInvalidCast();
  const std::size_t n = Text.size();
  const std::size_t m = Pattern.size();
  const bool scans = m != 0 && m <= n;

  if (scans && all_exactly<TKMPTuple2>(Pattern)) {
    std::vector<receiver2> query;
    query.reserve(m);
    for (const TKMPInterface* item : Pattern) {
      const auto* p = static_cast<const TKMPTuple2*>(item);
      query.push_back({p->Len, p->Ang, kmp_angle_tolerance(p->Len, Err), p});
    }
    const auto tests = [Err](const receiver2& AP, const TKMPTuple2& AT) {
      return kmp_within(AP.Len, AT.Len, Err) && kmp_within(AP.Ang, AT.Ang, AP.AngTol);
    };
    return scan_exact<TKMPTuple2>(query, Text, Err, Options, tests);
  }
  if (scans && all_exactly<TKMPTuple3>(Pattern)) {
    std::vector<receiver3> query;
    query.reserve(m);
    for (const TKMPInterface* item : Pattern) {
      const auto* p = static_cast<const TKMPTuple3*>(item);
      query.push_back({p->Len, p->Ang, kmp_angle_tolerance(p->Len, Err), p->Bul, p});
    }
    const auto tests = [Err](const receiver3& AP, const TKMPTuple3& AT) {
      return kmp_within(AP.Len, AT.Len, Err) && kmp_within(AP.Ang, AT.Ang, AP.AngTol) &&
             kmp_bul_passes(AP.Bul, AT.Bul);
    };
    return scan_exact<TKMPTuple3>(query, Text, Err, Options, tests);
  }

  // The general path: every element test is the receiver's Equals, which a
  // host class may override, so a null must be found before the first call.
  if (std::any_of(Text.begin(), Text.end(), is_null)) throw rtl::EInvalidCast();
  if (!scans) return {};
  const std::vector<const TKMPInterface*> forward(Pattern.begin(), Pattern.end());
  const std::vector<const TKMPInterface*> reversed = reversed_if(forward, Options);
  std::vector<TSequenceMatch> out;
  scan_range(forward, reversed, 0, position_count(n, m, Options), n,
             [Text, Err](const TKMPInterface* AP, std::size_t AK) {
               return AP->Equals(*Text[AK], Err);
             },
             out);
  return out;
}

}  // namespace qorvan::KMPMatch
