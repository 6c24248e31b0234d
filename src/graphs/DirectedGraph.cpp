/*
 * Stores a directed graph as one list of target ids per slot, with an optional list of vertex
 * values kept at matching indexes. Both constructors fill the slots through TSlotBlock, and the
 * destructor hands them back the same way. AddEdge checks its arguments and consults an index for
 * long lists, while AddEdgeNoErr appends directly. SubGraphFrom and Construct build filtered
 * graphs in which ids keep their meaning, using FLowestId to mark where the valid ids begin.
 */
#include "qorvan/graphs/DirectedGraph.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "qorvan/errors/Messages.hpp"
#include "qorvan/rtl/Exceptions.hpp"
#include "qorvan/rtl/Wrap.hpp"
#include "AdjacencyIndex.hpp"
#include "SlotBlock.hpp"

namespace qorvan::CycleFinder {

TVertexIdList::~TVertexIdList() = default;

namespace {

constexpr std::int32_t kSlotCapacity = 3000;
constexpr std::int32_t kNewVertexCapacity = 8;

[[noreturn]] void raise_out_of_range() { throw rtl::EArgumentOutOfRangeException(); }

}  // namespace

template <typename T>
TDirectedGraph<T>::TDirectedGraph(std::unique_ptr<TVertexList> verts) {
  if (verts == nullptr) raise_out_of_range();
  const std::int32_t count = verts->Count();
  FAdjList.SetCapacity(count);
  detail::TSlotBlock::AppendLists(FAdjList, count);
  FVertices = std::move(verts);
}

template <typename T>
TDirectedGraph<T>::TDirectedGraph(std::int32_t num) {
  FAdjList.SetCapacity(kSlotCapacity);
  // Room for all slots at once when there are more: one allocation instead
  // of a chain of growing copies.
  if (num > kSlotCapacity) FAdjList.SetCapacity(num);
  // Reserving comes first because AppendLists expects the room to exist. With num = 2500 the lists
  // come from three blocks of 1024, 1024 and 452.
  detail::TSlotBlock::AppendLists(FAdjList, num);
}

template <typename T>
TDirectedGraph<T>::~TDirectedGraph() {
  detail::TSlotBlock::FreeLists(FAdjList);
}

template <typename T>
void TDirectedGraph<T>::AddEdge(std::int32_t start, std::int32_t dest) {
  const std::int32_t max_id = MaxVertexId();
  if (start > max_id || dest > max_id) throw rtl::Exception(messages::AddEdgeOutOfRange);
  // FLowestId rises above 0 in filtered graphs: after SubGraphFrom(3), AddEdge(2, 5) raises
  // although slot 2 exists.
  if (start < FLowestId || dest < FLowestId) throw rtl::Exception(messages::AddEdgeOutOfRange);
  // Self-loops are dropped silently, but after the range checks, so an invalid id still raises.
  if (start == dest) return;
  TVertexIdList& list = *FAdjList[start];
  const std::vector<std::int32_t>& items = list.Vector();
  if (items.size() < detail::TAdjacencyIndex::kIndexFrom) {
    // A list that was long once and has been cut through AdjList(): its set
    // must not be trusted when the list grows long again.
    if (FIndex != nullptr) FIndex->Forget(start);
    if (std::find(items.begin(), items.end(), dest) != items.end()) return;
    list.Add(dest);
    return;
  }
  if (FIndex == nullptr) FIndex = std::make_unique<detail::TAdjacencyIndex>();
  if (FIndex->Contains(start, items, dest)) return;
  list.Add(dest);
  // Runs after the Add because items refers to the list's own storage and must already hold dest
  // here.
  FIndex->Appended(start, items, dest);
}

// Stores self-loops and duplicates as given and leaves dest unchecked; a target without a slot
// makes the component search raise when its scan reaches it.
template <typename T>
void TDirectedGraph<T>::AddEdgeNoErr(std::int32_t start, std::int32_t dest) {
  FAdjList[start]->Add(dest);
}

template <typename T>
void TDirectedGraph<T>::AddVertex(const T& vert) {
  if (FVertices == nullptr) raise_out_of_range();
  // The slot is allocated and sized before the value is added, so a failure here leaves the graph
  // unchanged.
  auto slot = std::make_unique<TVertexIdList>();
  slot->SetCapacity(kNewVertexCapacity);
  FVertices->Add(vert);
  try {
    FAdjList.Add(std::move(slot));
  } catch (...) {
    FVertices->SetCount(FVertices->Count() - 1);  // keep one value per slot
    throw;
  }
}

template <typename T>
std::unique_ptr<rtl::TList<std::int32_t>> TDirectedGraph<T>::InDegrees() const {
  const std::int32_t n = FAdjList.Count();
  auto result = std::make_unique<rtl::TList<std::int32_t>>();
  result->SetCapacity(n);
  result->SetCount(n);
  for (const TVertexIdList* list : FAdjList) {
    for (const std::int32_t v : *list) {
      std::int32_t& item = (*result)[v];
      item = rtl::WrapAdd(item, 1);
    }
  }
  return result;
}

template <typename T>
T TDirectedGraph<T>::GetVertex(std::int32_t index) const {
  // A graph without values counts as empty, so index 0 raises the message exception, while a
  // negative index raises the argument one.
  const std::int32_t count = FVertices == nullptr ? 0 : FVertices->Count();
  if (index < 0) raise_out_of_range();
  if (index >= count) throw rtl::Exception(messages::GetVertexOutOfRange);
  return (*FVertices)[index];
}

template <typename T>
std::int32_t TDirectedGraph<T>::DegreeMoreThan(std::int32_t n) const {
  const auto in_degrees = InDegrees();
  std::int32_t count = 0;
  for (std::int32_t i = 0; i < FAdjList.Count(); ++i) {
    // Sums outgoing and incoming edges, compared strictly: with edges 0->1 and 1->2,
    // DegreeMoreThan(1) counts just vertex 1.
    if (rtl::WrapAdd(FAdjList[i]->Count(), (*in_degrees)[i]) > n) ++count;
  }
  return count;
}

template <typename T>
std::unique_ptr<TDirectedGraph<T>> TDirectedGraph<T>::SubGraphFrom(std::int32_t node) const {
  if (node < 0) raise_out_of_range();
  // Keeps the full slot count so ids need no renumbering; slots below node stay empty.
  auto result = std::make_unique<TDirectedGraph>(FAdjList.Count());
  for (std::int32_t i = node; i < FAdjList.Count(); ++i) {
    TVertexIdList& target = *result->FAdjList[i];
    for (const std::int32_t v : *FAdjList[i]) {
      if (v >= node) target.Add(v);
    }
  }
  result->FLowestId = node;
  return result;
}

template <typename T>
std::unique_ptr<TDirectedGraph<T>> TDirectedGraph<T>::CloneAdjcent() const {
  auto result = std::make_unique<TDirectedGraph>(0);
  for (std::int32_t i = FLowestId; i < FAdjList.Count(); ++i) {
    result->FAdjList.Add(std::make_unique<TVertexIdList>(*FAdjList[i]));
  }
  return result;
}

template <typename T>
std::unique_ptr<TDirectedGraph<T>> TDirectedGraph<T>::Construct(const TVertexIdList& scc) const {
  const std::int32_t n = FAdjList.Count();
  std::int32_t lowest = scc.First();
  for (const std::int32_t u : scc) {
    // An id outside the graph has no slot to filter: reject it up front.
    if (u < 0 || u >= n) raise_out_of_range();
    if (u < lowest) lowest = u;
  }
  auto result = std::make_unique<TDirectedGraph>(n);
  // Marks members by id, so each edge is tested without searching scc. For scc {1, 3} with lists
  // 1: [3, 2] and 3: [1], the edges 1->3 and 3->1 remain.
  std::vector<bool> member(static_cast<std::size_t>(n), false);
  for (const std::int32_t u : scc) member[static_cast<std::size_t>(u)] = true;
  result->FLowestId = lowest;
  for (const std::int32_t u : scc) {
    TVertexIdList& target = *result->FAdjList[u];
    for (const std::int32_t v : *FAdjList[u]) {
      // Targets outside the graph (stored by AddEdgeNoErr) are never members.
      if (v >= 0 && v < n && member[static_cast<std::size_t>(v)]) target.Add(v);
    }
  }
  return result;
}

// The member bodies live in this source file, so another element type needs its own instantiation
// here to link.
template class QORVAN_TEMPLATE_INSTANCE_API TDirectedGraph<std::int32_t>;

}  // namespace qorvan::CycleFinder
