#ifndef QORVAN_SRC_GRAPHS_ADJACENCYINDEX_HPP
#define QORVAN_SRC_GRAPHS_ADJACENCYINDEX_HPP

#include <cstdint>
#include <memory>
#include <vector>

namespace qorvan::detail {

// Membership index behind TDirectedGraph::AddEdge's duplicate test, so that
// a repeat is found in amortised constant time instead of by a scan of the
// start vertex's list.
//
// Short lists (fewer than kIndexFrom targets) are scanned, which needs no
// index and is as fast. A longer list gets an open-addressing set of its
// non-negative targets (the only ones AddEdge can ask about), built from the
// list the first time AddEdge meets it. The set remembers which list state
// it covers: the count, the storage address and the first and last item.
// The hosts may change the lists through AdjList(); whenever one of those
// four differs from what the set last saw, the set is rebuilt from the list
// (items only appended at the same address are added instead). So the set
// follows every change that moves the count, the storage or an end item;
// permutations in place (Sort, Exchange, Reverse) keep the membership and
// need nothing.
//
// Memory: 4 bytes per indexed target at a load of at most one half, so 8
// to 16 bytes per target of a long list, plus 48 bytes per indexed list (its TSet)
// and, once any list is indexed, 4 bytes per vertex slot.
class TAdjacencyIndex {
 public:
  // Lists shorter than this are scanned.
  static constexpr std::size_t kIndexFrom = 32;

  // Whether AItems (the list of slot ASlot) holds ADest (>= 0). When it does
  // not, room for one more target is made first, so that a following
  // Appended(ASlot, AItems, ADest) cannot fail. AItems.size() >= kIndexFrom.
  [[nodiscard]] bool Contains(std::int32_t ASlot, const std::vector<std::int32_t>& AItems,
                              std::int32_t ADest) {
    TSet& s = set_of(ASlot);
    if (AItems.size() != s.Covered || AItems.data() != s.Data || AItems.front() != s.Front ||
        AItems.back() != s.Back) {
      resync(s, AItems);
    }
    if (2 * (s.Size + 2) > s.Mask + 1) grow(s, AItems);
    std::uint32_t b = bucket_of(ADest, s.Shift);
    for (;;) {
      const std::int32_t key = s.Keys[b];
      if (key == ADest) return true;
      if (key == kEmpty) break;
      b = (b + 1) & s.Mask;
    }
    s.Probe = b;
    return false;
  }
  // Marks the set of ASlot, if any, as covering nothing: its list is short
  // now and changes without it, so a later Contains rebuilds it.
  void Forget(std::int32_t ASlot) noexcept {
    const auto at = static_cast<std::size_t>(ASlot);
    if (at < FSetOf.size() && FSetOf[at] >= 0) {
      TSet& s = FSets[static_cast<std::size_t>(FSetOf[at])];
      s.Covered = 0;
      s.Data = nullptr;
    }
  }
  // Records that ADest, just reported absent by Contains for ASlot, has been
  // appended to AItems.
  void Appended(std::int32_t ASlot, const std::vector<std::int32_t>& AItems,
                std::int32_t ADest) noexcept {
    TSet& s = FSets[static_cast<std::size_t>(FSetOf[static_cast<std::size_t>(ASlot)])];
    s.Keys[s.Probe] = ADest;
    ++s.Size;
    s.Covered = AItems.size();
    s.Data = AItems.data();
    s.Back = ADest;
  }

 private:
  struct TSet {
    std::unique_ptr<std::int32_t[]> Keys;  // kEmpty or a target
    std::uint32_t Mask = 0;                // table size - 1
    std::uint32_t Shift = 32;              // 32 - log2(table size)
    std::uint32_t Size = 0;                // targets stored
    std::uint32_t Probe = 0;               // where Contains stopped
    std::size_t Covered = 0;               // list items the set covers
    const std::int32_t* Data = nullptr;    // list storage when covered
    std::int32_t Front = 0;                // first and last covered item
    std::int32_t Back = 0;
  };

  static constexpr std::int32_t kEmpty = -1;

  // Fibonacci hashing: the top bits of key * 2^32 / phi.
  [[nodiscard]] static std::uint32_t bucket_of(std::int32_t AKey, std::uint32_t AShift) noexcept {
    return (static_cast<std::uint32_t>(AKey) * 0x9E3779B1U) >> AShift;
  }

  TSet& set_of(std::int32_t ASlot) {
    const auto at = static_cast<std::size_t>(ASlot);
    if (at < FSetOf.size() && FSetOf[at] >= 0) return FSets[static_cast<std::size_t>(FSetOf[at])];
    return new_set(ASlot);
  }
  TSet& new_set(std::int32_t ASlot);
  // Brings ASet in step with AItems after a change it did not see.
  static void resync(TSet& ASet, const std::vector<std::int32_t>& AItems);
  // Doubles the table of ASet, which covers AItems.
  static void grow(TSet& ASet, const std::vector<std::int32_t>& AItems);
  static void rebuild(TSet& ASet, const std::vector<std::int32_t>& AItems, std::uint32_t ATable);
  static void place(TSet& ASet, std::int32_t AKey) noexcept;

  std::vector<std::int32_t> FSetOf;  // slot -> position in FSets, or -1
  std::vector<TSet> FSets;
};

}  // namespace qorvan::detail

#endif
