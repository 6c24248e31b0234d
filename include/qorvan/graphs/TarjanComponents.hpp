#ifndef QORVAN_GRAPHS_TARJANCOMPONENTS_HPP
#define QORVAN_GRAPHS_TARJANCOMPONENTS_HPP

#include <cstdint>
#include <memory>
#include <vector>

#include "qorvan/export.h"
#include "qorvan/graphs/DirectedGraph.hpp"
#include "qorvan/rtl/Object.hpp"
#include "qorvan/rtl/ObjectList.hpp"

namespace qorvan::CycleFinder {

/// Strongly connected components of a TDirectedGraph<std::int32_t> by
/// Tarjan's algorithm with an explicit stack (path length limited only by
/// memory), keeping the components of more than leastNum vertices.
///
/// Components come in the order they complete (reverse topological order
/// of the component graph); inside one, its root (first discovered) comes
/// first, then the other members, most recently finished first.
///
/// Use: construct, GetStrongConnectedCompnents, query; optionally Reset and
/// search again. The graph given to the constructor by reference is
/// borrowed and stays the caller's; one handed over as a unique_ptr is the
/// finder's. Reset moves the finder to a new subgraph that the finder owns,
/// freeing the graph it replaces when the finder owned it (and the last one
/// on destruction). Not copyable.
class QORVAN_API TTarjanComponents : public rtl::TObject {
 public:
  /// The graph type the finder searches.
  using TGraph = TDirectedGraph<std::int32_t>;

  /// Borrows dg (it must outlive the finder or its first Reset) and
  /// prepares the search state; runs no search.
  TTarjanComponents(TGraph& dg, std::int32_t leastNum);
  /// Takes dg over instead of borrowing it: the finder frees it at its first
  /// Reset (which replaces it) or on destruction, as hosts that hand the
  /// graph over expect. A null dg raises rtl::EArgumentOutOfRangeException.
  /// dg is taken by value, so it is consumed even when construction fails:
  /// after a std::bad_alloc the graph is freed.
  TTarjanComponents(std::unique_ptr<TGraph> dg, std::int32_t leastNum);
  ~TTarjanComponents() override;
  TTarjanComponents(const TTarjanComponents&) = delete;
  TTarjanComponents& operator=(const TTarjanComponents&) = delete;

  /// Searches from every unassigned id LowestId to MaxVertexId in increasing
  /// order and returns the finder itself; a repeated call adds nothing.
  /// O(N + E). A target outside 0 to N-1 met by the search (stored through
  /// AddEdgeNoErr) raises rtl::EArgumentOutOfRangeException and leaves the
  /// finder as it was before the call.
  TTarjanComponents& GetStrongConnectedCompnents();

  /// The kept components, in the order found.
  [[nodiscard]] const rtl::TObjectList<TVertexIdList>& SCCs() const noexcept { return FResult; }
  /// The graph currently held.
  [[nodiscard]] TGraph* Graph() const noexcept { return FGraph; }

  /// Index of the first longest list, -1 for an empty sccResults. A null
  /// item raises rtl::EArgumentOutOfRangeException.
  [[nodiscard]] static std::int32_t GetLongestComponent(
      const rtl::TObjectList<TVertexIdList>& sccResults);
  /// The lowest vertex id among the kept components (MaxVertexId + 1 if
  /// none); appends the component holding it to scc, which is not emptied.
  /// A std::bad_alloc leaves scc as it was.
  std::int32_t GetLowestIdComponent(TVertexIdList& scc) const;
  /// True when exactly one component was kept, it holds every vertex from
  /// LowestId upward and no other vertex was discovered, and it lists its
  /// vertices in discovery order.
  [[nodiscard]] bool IsSoleCircuit() const;
  /// Moves to the subgraph of the held graph from node upward and starts the
  /// search state afresh (SCCs empty). Frees the graph held before when the
  /// finder made it. A negative node raises rtl::EArgumentOutOfRangeException
  /// and changes nothing.
  void Reset(std::int32_t node);

 private:
  void Init();
  void StrongConnectNonRecur(std::int32_t root);
  void reset_state(std::size_t ACount);
  void grow_state(std::size_t ACount);

  // What a search leaves for the next: one flag byte per slot (visited,
  // sccFound) and each discovered vertex's dfn. Everything else a search
  // needs lives only during the call.
  static constexpr std::uint8_t kVisited = 1;
  static constexpr std::uint8_t kSccFound = 2;
  // Unused and always empty: vertex_state and reserved_state keep the size
  // and layout of the class from when a 32-byte record per slot lived here.
  struct vertex_state {
    const std::int32_t* targets;
    std::int32_t count;
    std::int32_t pos;
    std::int32_t dfn;
    std::int32_t lowlink;
    std::int32_t queue_mark;
    std::int32_t unused;
  };
  std::vector<std::uint8_t> flags;
  std::vector<vertex_state> reserved_state;
  std::vector<std::int32_t> dfn;
  std::vector<std::int32_t> sccQueue;
  std::int32_t topLow = -1;
  std::int32_t _leastVertices;
  TGraph* FGraph;
  std::unique_ptr<TGraph> FOwnedGraph;
  rtl::TObjectList<TVertexIdList> FResult;
};

}  // namespace qorvan::CycleFinder

#endif
