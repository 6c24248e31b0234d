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
// to 16 bytes per target of a long list, plus 32 bytes per indexed list
// and, once any list is indexed, 4 bytes per vertex slot.
class TAdjacencyIndex {
 public:
  // Lists shorter than this are scanned.
  static constexpr std::size_t kIndexFrom = 32;

  // Whether AItems (the list of slot ASlot) holds ADest (>= 0). When it does
  // not, room for one more target is made first, so that a following
  // Appended(ASlot, AItems) cannot fail. AItems.size() >= kIndexFrom.
  [[nodiscard]] bool Contains(std::int32_t ASlot, const std::vector<std::int32_t>& AItems,
                              std::int32_t ADest);
  // Records that ADest, last reported absent by Contains for ASlot, has just
  // been appended to AItems. Never throws.
  void Appended(std::int32_t ASlot, const std::vector<std::int32_t>& AItems,
                std::int32_t ADest) noexcept;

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

  TSet& set_of(std::int32_t ASlot);
  static void rebuild(TSet& ASet, const std::vector<std::int32_t>& AItems);
  static void catch_up(TSet& ASet, const std::vector<std::int32_t>& AItems);
  static void resize(TSet& ASet, std::uint32_t ATableSize);
  static void place(TSet& ASet, std::int32_t AKey) noexcept;

  std::vector<std::int32_t> FSetOf;  // slot -> position in FSets, or -1
  std::vector<TSet> FSets;
};

}  // namespace qorvan::detail

#endif
