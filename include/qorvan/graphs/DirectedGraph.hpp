#ifndef QORVAN_GRAPHS_DIRECTEDGRAPH_HPP
#define QORVAN_GRAPHS_DIRECTEDGRAPH_HPP

#include <cstdint>
#include <memory>

#include "qorvan/export.h"
#include "qorvan/rtl/List.hpp"
#include "qorvan/rtl/Object.hpp"
#include "qorvan/rtl/ObjectList.hpp"

namespace qorvan::detail {
class TAdjacencyIndex;
}  // namespace qorvan::detail

namespace qorvan::CycleFinder {

/// A list of vertex ids: adjacency lists, components and work lists.
class QORVAN_API TVertexIdList : public rtl::TList<std::int32_t> {
 public:
  using rtl::TList<std::int32_t>::TList;
  TVertexIdList() = default;
  /// Copy (member-wise).
  TVertexIdList(const TVertexIdList&) = default;
  /// Move (member-wise).
  TVertexIdList(TVertexIdList&&) noexcept = default;
  /// Copy assignment (member-wise).
  TVertexIdList& operator=(const TVertexIdList&) = default;
  /// Move assignment (member-wise).
  TVertexIdList& operator=(TVertexIdList&&) noexcept = default;
  ~TVertexIdList() override;
};

/// Directed graph over the vertex ids 0 to N-1, one adjacency list (slot)
/// per id, targets in the order they were added. Slots below LowestId()
/// count as absent for VertexCount, AddEdge, CloneAdjcent and the component
/// search. The graph owns its vertex list and its adjacency lists; every
/// graph or list an operation returns is new and belongs to the caller.
/// The constructors make their slots in shared blocks; each slot can still
/// be deleted on its own, and a block goes with its last slot.
/// The library provides the instance TDirectedGraph<std::int32_t>.
/// Not copyable. Errors leave the graph unchanged.
template <typename T>
class QORVAN_CLASS_TEMPLATE_API TDirectedGraph : public rtl::TObject {
 public:
  /// The vertex values: item i is the value of slot i.
  class TVertexList : public rtl::TList<T> {
   public:
    using rtl::TList<T>::TList;
  };

  /// A graph of verts->Count() empty slots that takes ownership of verts.
  /// A null verts raises rtl::EArgumentOutOfRangeException. verts is taken
  /// by value, so it is consumed even when construction fails: after a
  /// std::bad_alloc the list is freed (keep a copy to retry).
  explicit TDirectedGraph(std::unique_ptr<TVertexList> verts);
  /// A graph of num empty slots (none when num <= 0) and no vertex list; room
  /// for 3000 slots is reserved first.
  explicit TDirectedGraph(std::int32_t num);
  ~TDirectedGraph() override;
  TDirectedGraph(const TDirectedGraph&) = delete;
  TDirectedGraph& operator=(const TDirectedGraph&) = delete;

  /// Adds start->dest. An id above MaxVertexId or below LowestId raises
  /// rtl::Exception "Add Edge out of range"; a self-loop or an edge already
  /// present is ignored. The duplicate test is amortised O(1): short lists
  /// are scanned, long ones (32+ targets) looked up in an index that follows
  /// every change of the list's count, storage or end items (see AdjList).
  void AddEdge(std::int32_t start, std::int32_t dest);
  /// Appends dest to start's list with no test of dest: self-loops, repeats
  /// and targets outside the graph are stored. A start outside 0 to N-1
  /// raises rtl::EArgumentOutOfRangeException.
  void AddEdgeNoErr(std::int32_t start, std::int32_t dest);
  /// Appends vert to the vertex list and a new empty slot (room for 8
  /// targets) whose id is the old N. A graph without a vertex list (built
  /// from a count, or derived) raises rtl::EArgumentOutOfRangeException.
  void AddVertex(const T& vert);

  /// Item i = how often i occurs as a target in all lists (slots below
  /// LowestId included). A stored target outside 0 to N-1 raises
  /// rtl::EArgumentOutOfRangeException. O(N + E).
  [[nodiscard]] std::unique_ptr<rtl::TList<std::int32_t>> InDegrees() const;
  /// The value of slot index. index >= the number of values (always, for a
  /// graph without a vertex list) raises rtl::Exception "Index out of range
  /// in GetVertex"; a negative index raises rtl::EArgumentOutOfRangeException.
  [[nodiscard]] T GetVertex(std::int32_t index) const;
  /// The indexed property Vertices: GetVertex(index).
  [[nodiscard]] T Vertices(std::int32_t index) const { return GetVertex(index); }
  /// N - 1; -1 for a graph without slots.
  [[nodiscard]] std::int32_t MaxVertexId() const noexcept { return FAdjList.Count() - 1; }
  /// N - LowestId (negative when LowestId > N).
  [[nodiscard]] std::int32_t VertexCount() const noexcept {
    return FAdjList.Count() - FLowestId;
  }
  /// Number of slots (all of them) whose out-degree plus in-degree exceeds
  /// n; repeated targets count each time. Raises as InDegrees.
  [[nodiscard]] std::int32_t DegreeMoreThan(std::int32_t n) const;

  /// New graph of N slots holding the vertices from node upward and the
  /// edges among them, LowestId = node. A negative node raises
  /// rtl::EArgumentOutOfRangeException.
  [[nodiscard]] std::unique_ptr<TDirectedGraph> SubGraphFrom(std::int32_t node) const;
  /// New graph whose slot k is a copy of slot LowestId + k (ids inside the
  /// lists unchanged), LowestId 0.
  [[nodiscard]] std::unique_ptr<TDirectedGraph> CloneAdjcent() const;
  /// New graph of N slots: the subgraph induced by the ids of scc (slot u
  /// keeps the targets of u that are in scc, once per occurrence of u in
  /// scc), LowestId = the lowest id of scc. An empty scc or an id outside 0
  /// to N-1 raises rtl::EArgumentOutOfRangeException.
  [[nodiscard]] std::unique_ptr<TDirectedGraph> Construct(const TVertexIdList& scc) const;

  /// The adjacency lists; item i lists the targets of vertex i. The lists
  /// themselves may be read and changed; the set of slots only through the
  /// graph's operations. AddEdge re-indexes a long list whose count, storage
  /// or first or last item changed since its last AddEdge (or that was
  /// short in between); changes that keep all four (an item overwritten in
  /// the middle) are not seen by its duplicate test.
  [[nodiscard]] const rtl::TObjectList<TVertexIdList>& AdjList() const noexcept {
    return FAdjList;
  }
  /// Lowest vertex id in use; set only when a derived graph is made.
  [[nodiscard]] std::int32_t LowestId() const noexcept { return FLowestId; }

 protected:
  /// The vertex values, slot by slot; null for a graph built from a count.
  std::unique_ptr<TVertexList> FVertices;
  /// Lowest vertex id in use (see LowestId).
  std::int32_t FLowestId = 0;
  /// One target list per slot, never null.
  rtl::TObjectList<TVertexIdList> FAdjList;

 private:
  /// AddEdge's duplicate index of the long lists; made on first use.
  std::unique_ptr<detail::TAdjacencyIndex> FIndex;
};

extern template class QORVAN_EXTERN_TEMPLATE_API TDirectedGraph<std::int32_t>;

}  // namespace qorvan::CycleFinder

#endif
