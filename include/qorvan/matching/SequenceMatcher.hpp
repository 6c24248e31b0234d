#ifndef QORVAN_MATCHING_SEQUENCEMATCHER_HPP
#define QORVAN_MATCHING_SEQUENCEMATCHER_HPP

#include <cstdint>
#include <span>
#include <vector>

#include "qorvan/export.h"
#include "qorvan/matching/KMPTuple.hpp"
#include "qorvan/rtl/Object.hpp"

namespace qorvan::KMPMatch {

/// One place where the pattern matched: the text index aligned with the
/// first element of the pattern as tried, and whether it was tried reversed.
/// The matched window is Text[Position], Text[Position + 1], ... (wrapping to
/// the start of the text in cyclic mode).
struct TSequenceMatch {
  /// Text index aligned with the first element of the pattern as tried.
  std::int32_t Position = 0;
  /// True when the pattern was tried in reverse element order.
  bool Reversed = false;
  /// Same position and direction.
  friend bool operator==(const TSequenceMatch&, const TSequenceMatch&) = default;
};

/// How FindAll searches: cyclic text, reversed pattern.
struct TSequenceMatchOptions {
  /// The text is a closed contour: a window may run past its last element
  /// and continue at its first, so every index is a candidate Position.
  bool Cyclic = false;
  /// Also try the pattern in reverse element order (the elements themselves
  /// are used as they are).
  bool AlsoReversed = false;
};

/// Finds every alignment of a pattern of match elements in a text of them.
/// Never instantiated.
///
/// Why a window-by-window scan and not a prefix-function (KMP) or other
/// skip-ahead search: such a search infers "pattern[j] equals text[i]" from
/// "pattern[j] equals pattern[k]" and "pattern[k] equals text[i]", which needs
/// the element test to be an equivalence. The tolerance tests are neither
/// transitive (a ~ b and b ~ c within Err does not give a ~ c) nor symmetric
/// (the angular tolerance comes from the receiver's length), so the inference
/// is wrong and such a search misses or invents matches. Every pair
/// (pattern index, text index) belongs to exactly one alignment, so nothing
/// one alignment learns about a pair is valid for another: the scan tests
/// each alignment on its own and stops at its first failing element. That is
/// at most n * m element tests, which no algorithm that knows the test only
/// through Equals can beat when every alignment matches, and about n tests
/// on text where alignments fail early.
class QORVAN_API TSequenceMatcher : public rtl::TObject {
 public:
  TSequenceMatcher() = delete;

  /// Every match of Pattern (m elements) in Text (n elements) within Err.
  /// Both are borrowed views of base-class pointers (a
  /// std::vector<const TKMPInterface*>, or TList<TKMPInterface*>::Vector()).
  /// A Position p matches when, for j = 0 .. m - 1, Q[j]->Equals(*Text[k_j],
  /// Err) holds, where Q is Pattern (or Pattern reversed) and k_j = p + j
  /// (mod n in cyclic mode): the pattern element is always the receiver.
  /// Candidates are p in [0, n - m] (linear) or [0, n - 1] (cyclic). An empty
  /// pattern, or one longer than the text, matches nowhere.
  ///
  /// Results come in ascending Position, the forward pattern before the
  /// reversed one at the same Position. Equals is called in that same order,
  /// element by element, stopping at the first false, so an exception it
  /// raises (rtl::EInvalidCast for a TKMPTuple2 against a TKMPTuple3)
  /// surfaces at the first such pair in that order. A null element in either
  /// sequence raises rtl::EInvalidCast before any Equals of a host class is
  /// called; a text of more than 2^31 - 1 elements raises
  /// rtl::EArgumentOutOfRangeException.
  ///
  /// A pattern made only of TKMPTuple2, or only of TKMPTuple3 (exactly those
  /// classes), is compared with the tests of its Equals inlined for text
  /// elements of that same exact class, and through its Equals for any
  /// other; the result is the same. O(n * m) element tests at most.
  [[nodiscard]] static std::vector<TSequenceMatch> FindAll(
      std::span<const TKMPInterface* const> Pattern, std::span<const TKMPInterface* const> Text,
      double Err, TSequenceMatchOptions Options = {});
};

}  // namespace qorvan::KMPMatch

#endif
