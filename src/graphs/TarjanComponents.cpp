// Reference: R. Tarjan, "Depth-First Search and Linear Graph Algorithms",
// SIAM J. Computing 1(2), 1972. The depth-first search runs on an explicit
// stack: the host's thread stack is not ours, and paths may be as long as
// the graph.
#include "qorvan/graphs/TarjanComponents.hpp"

#include <algorithm>
#include <cassert>
#include <utility>

#include "qorvan/rtl/Exceptions.hpp"

namespace qorvan::CycleFinder {

namespace {

constexpr std::size_t kStackCapacity = 10000;
constexpr std::int32_t kResultCapacity = 1000;

[[noreturn]] void raise_out_of_range() { throw rtl::EArgumentOutOfRangeException(); }

TDirectedGraph<std::int32_t>& non_null(const std::unique_ptr<TDirectedGraph<std::int32_t>>& AGraph) {
  if (!AGraph) raise_out_of_range();
  return *AGraph;
}

std::size_t slot_count(const TDirectedGraph<std::int32_t>& AGraph) {
  return static_cast<std::size_t>(AGraph.AdjList().Count());
}

}  // namespace

TTarjanComponents::TTarjanComponents(TGraph& dg, std::int32_t leastNum)
    : _leastVertices(leastNum), FGraph(&dg) {
  Init();
}

TTarjanComponents::TTarjanComponents(std::unique_ptr<TGraph> dg, std::int32_t leastNum)
    : TTarjanComponents(non_null(dg), leastNum) {
  FOwnedGraph = std::move(dg);
}

TTarjanComponents::~TTarjanComponents() = default;

void TTarjanComponents::Init() { reset_state(slot_count(*FGraph)); }

// Everything is allocated before anything is replaced, so a failed
// allocation leaves the finder as it was.
void TTarjanComponents::reset_state(std::size_t ACount) {
  std::vector<std::uint8_t> new_flags(ACount, 0);
  std::vector<vertex_state> new_state(ACount, vertex_state{});
  std::vector<std::int32_t> new_stack;
  new_stack.reserve(kStackCapacity);
  std::vector<std::int32_t> new_queue;
  new_queue.reserve(kStackCapacity);
  rtl::TObjectList<TVertexIdList> new_result;
  new_result.SetCapacity(kResultCapacity);

  flags = std::move(new_flags);
  state = std::move(new_state);
  Stack = std::move(new_stack);
  sccQueue = std::move(new_queue);
  FResult = std::move(new_result);
  topLow = -1;
}

// Slots are never removed, but a borrowed graph may gain slots (AddVertex)
// after the finder was made; the new vertices start undiscovered.
void TTarjanComponents::grow_state(std::size_t ACount) {
  std::vector<std::uint8_t> new_flags(ACount, 0);
  std::vector<vertex_state> new_state(ACount, vertex_state{});
  std::copy(flags.begin(), flags.end(), new_flags.begin());
  std::copy(state.begin(), state.end(), new_state.begin());
  flags.swap(new_flags);
  state.swap(new_state);
}

TTarjanComponents& TTarjanComponents::GetStrongConnectedCompnents() {
  const std::size_t n = slot_count(*FGraph);
  if (n > flags.size()) grow_state(n);
  // One sequential pass gathers where each list's targets are, so the search
  // itself reaches a vertex's targets without chasing the list objects.
  const rtl::TObjectList<TVertexIdList>& adj = FGraph->AdjList();
  for (std::size_t v = 0; v < n; ++v) {
    const std::vector<std::int32_t>& targets = adj[static_cast<std::int32_t>(v)]->Vector();
    state[v].targets = targets.data();
    state[v].count = static_cast<std::int32_t>(targets.size());
  }
  const std::int32_t top_before = topLow;
  const std::int32_t kept_before = FResult.Count();
  try {
    for (std::int32_t i = FGraph->LowestId(); i < static_cast<std::int32_t>(n); ++i) {
      if ((flags[static_cast<std::size_t>(i)] & kSccFound) == 0) StrongConnectNonRecur(i);
    }
  } catch (...) {
    // Undo this call: the vertices it discovered got dfn above top_before.
    for (std::size_t v = 0; v < flags.size(); ++v) {
      if ((flags[v] & kVisited) != 0 && state[v].dfn > top_before) {
        flags[v] = 0;
        state[v].dfn = 0;
      }
    }
    while (FResult.Count() > kept_before) FResult.Delete(FResult.Count() - 1);
    Stack.clear();
    sccQueue.clear();
    topLow = top_before;
    throw;
  }
  return *this;
}

// Each vertex remembers where its scan for an undiscovered target stopped.
// Discovered flags only ever turn on, so every target before that position
// is still discovered when the vertex is back on top, and resuming there
// finds the same target as rescanning from the head: the search is linear
// in vertices plus edges.
//
// The lowlink of a vertex is the minimum over its targets w that are not
// yet assigned to a component of lowlink[w] (dfn[w] above the vertex's) or
// dfn[w]. It is gathered during the same scan instead of a second pass at
// finish: once the scan has passed w (a finished child is looked at again
// when the vertex resumes), w's assignment, dfn and lowlink stay as they
// are until the vertex finishes, so the minimum is the same.
//
// The members of a component are the sccQueue items whose dfn exceeds the
// root's: exactly those queued after the root was discovered (a vertex
// queued earlier was discovered earlier; one discovered earlier but queued
// later would be an unfinished ancestor of the root). So the queue's size
// at discovery marks where the component starts.
void TTarjanComponents::StrongConnectNonRecur(std::int32_t root) {
  const std::size_t n = flags.size();
  Stack.clear();
  Stack.push_back(root);
  while (!Stack.empty()) {
    const std::int32_t v = Stack.back();
    const auto vi = static_cast<std::size_t>(v);
    vertex_state& sv = state[vi];
    if ((flags[vi] & kVisited) == 0) {
      ++topLow;
      sv.dfn = topLow;
      sv.lowlink = topLow;
      sv.pos = 0;
      sv.queue_mark = static_cast<std::int32_t>(sccQueue.size());
      flags[vi] |= kVisited;
    }
    const std::int32_t dfn_v = sv.dfn;
    std::int32_t low = sv.lowlink;
    const std::int32_t* const data = sv.targets;
    const auto count = static_cast<std::size_t>(sv.count);
    auto p = static_cast<std::size_t>(sv.pos);
    for (; p < count; ++p) {
      const auto w = static_cast<std::size_t>(static_cast<std::uint32_t>(data[p]));
      if (w >= n) raise_out_of_range();  // stored by AddEdgeNoErr: not a slot
      const std::uint8_t fw = flags[w];
      if ((fw & kVisited) == 0) break;
      if ((fw & kSccFound) == 0) {
        const vertex_state& sw = state[w];
        low = std::min(low, sw.dfn > dfn_v ? sw.lowlink : sw.dfn);
      }
    }
    sv.lowlink = low;
    if (p < count) {
      sv.pos = static_cast<std::int32_t>(p);
      Stack.push_back(data[p]);
      continue;
    }

    // v is finished.
    Stack.pop_back();
    if (low != dfn_v) {
      sccQueue.push_back(v);
      continue;
    }
    flags[vi] |= kSccFound;
    const auto first = static_cast<std::size_t>(sv.queue_mark);
    assert(first == sccQueue.size() ||
           state[static_cast<std::size_t>(sccQueue[first])].dfn > dfn_v);
    const std::size_t members = 1 + (sccQueue.size() - first);
    for (std::size_t k = first; k < sccQueue.size(); ++k) {
      flags[static_cast<std::size_t>(sccQueue[k])] |= kSccFound;
    }
    if (static_cast<std::int64_t>(members) > _leastVertices) {
      auto component = std::make_unique<TVertexIdList>();
      component->SetCapacity(static_cast<std::int32_t>(members));
      component->Add(v);
      // Newest finished first: the queue is read from its end.
      for (std::size_t k = sccQueue.size(); k > first; --k) component->Add(sccQueue[k - 1]);
      FResult.Add(std::move(component));
    }
    sccQueue.resize(first);
  }
}

std::int32_t TTarjanComponents::GetLongestComponent(
    const rtl::TObjectList<TVertexIdList>& sccResults) {
  std::int32_t best = -1;
  std::int32_t best_count = -1;
  for (std::int32_t i = 0; i < sccResults.Count(); ++i) {
    const TVertexIdList* list = sccResults[i];
    if (list == nullptr) raise_out_of_range();
    if (list->Count() > best_count) {
      best = i;
      best_count = list->Count();
    }
  }
  return best;
}

std::int32_t TTarjanComponents::GetLowestIdComponent(TVertexIdList& scc) const {
  std::int32_t result = FGraph->MaxVertexId() + 1;
  const TVertexIdList* best = nullptr;
  const std::int32_t lowest_id = FGraph->LowestId();
  bool stop = false;
  for (const TVertexIdList* component : FResult) {
    for (const std::int32_t a : *component) {
      if (a < result) {
        result = a;
        best = component;
      }
      if (a == lowest_id) {
        stop = true;
        break;
      }
    }
    if (stop) break;
  }
  // In one step, so a failed allocation appends nothing (scc may be the
  // component itself: AddRange copies it first).
  if (best != nullptr) scc.AddRange(*best);
  return result;
}

bool TTarjanComponents::IsSoleCircuit() const {
  if (FResult.Count() != 1) return false;
  const TVertexIdList& component = *FResult[0];
  if (component.Count() != FGraph->VertexCount()) return false;
  if (topLow + 1 != component.Count()) return false;
  for (std::int32_t i = 0; i < component.Count(); ++i) {
    // Components are the finder's, but their items can be changed through
    // SCCs(): an id without a slot is rejected, not read.
    const auto v = static_cast<std::size_t>(static_cast<std::uint32_t>(component[i]));
    if (v >= state.size()) raise_out_of_range();
    if (state[v].dfn != i) return false;
  }
  return true;
}

void TTarjanComponents::Reset(std::int32_t node) {
  std::unique_ptr<TGraph> sub = FGraph->SubGraphFrom(node);
  reset_state(slot_count(*sub));
  FOwnedGraph = std::move(sub);  // frees the graph the previous Reset made
  FGraph = FOwnedGraph.get();
}

}  // namespace qorvan::CycleFinder
