// Reference: R. Tarjan, "Depth-First Search and Linear Graph Algorithms",
// SIAM J. Computing 1(2), 1972. The depth-first search runs on an explicit
// stack: the host's thread stack is not ours, and paths may be as long as
// the graph.
#include "qorvan/graphs/TarjanComponents.hpp"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <limits>
#include <memory>
#include <new>
#include <utility>

#include "qorvan/rtl/Exceptions.hpp"
#include "rtl/internal/Prefetch.hpp"

namespace qorvan::CycleFinder {

namespace {

constexpr std::size_t kStackCapacity = 10000;  // frames and queue items reserved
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
  std::vector<std::int32_t> new_dfn(ACount, 0);
  std::vector<std::int32_t> new_queue;
  new_queue.reserve(kStackCapacity);
  rtl::TObjectList<TVertexIdList> new_result;
  new_result.SetCapacity(kResultCapacity);

  flags = std::move(new_flags);
  dfn = std::move(new_dfn);
  sccQueue = std::move(new_queue);
  FResult = std::move(new_result);
  topLow = -1;
}

// Slots are never removed, but a borrowed graph may gain slots (AddVertex)
// after the finder was made; the new vertices start undiscovered.
void TTarjanComponents::grow_state(std::size_t ACount) {
  std::vector<std::uint8_t> new_flags(ACount, 0);
  std::vector<std::int32_t> new_dfn(ACount, 0);
  std::copy(flags.begin(), flags.end(), new_flags.begin());
  std::copy(dfn.begin(), dfn.end(), new_dfn.begin());
  flags.swap(new_flags);
  dfn.swap(new_dfn);
}

namespace {

// One search call's working state: a copy of the lists of the vertices not
// yet assigned, side by side in vertex order, one entry per slot and the
// stack of depth-first frames.
//
// An entry holds the vertex's number and where its targets start in the
// copy (they end where the next slot's start). The number is the only
// per-vertex data the search reads for every edge: kUnvisited, the
// vertex's lowlink so far while it is discovered but not yet in a component
// (its dfn when discovered), kAssigned once it is in one (so that taking the
// minimum with it changes nothing). Testing a target brings in where its
// targets are on the same line, and the copy holds them densely, so going
// down an edge costs two dependent loads instead of a list object and its
// heap block. A frame keeps where its vertex's scan stands in the copy,
// with the top bit set once the lowlink has dropped below the dfn.
//
// The lowlink is gathered from the numbers of the targets not yet in a
// component: tree children once finished, other vertices as they are. Every
// such number lies between the dfn of its vertex's component root and its
// vertex's dfn, so a vertex's lowlink drops below its dfn exactly when
// Tarjan's does (when the vertex is not the first of its component to be
// discovered). The roots, hence the components, the order they complete in
// and the order of their members (the finish order), are those of the
// search as first described.
constexpr std::int32_t kUnvisited = -1;
constexpr std::int32_t kAssigned = std::numeric_limits<std::int32_t>::max();

// How many targets ahead of the scan a target's entry is fetched, and how
// many ahead the start of its targets is fetched once its entry is likely
// at hand.
constexpr std::size_t kEntryAhead = 8;
constexpr std::size_t kTargetsAhead = 4;

// How many frames below the top the rest of a list is fetched when a vertex
// finishes.
constexpr std::size_t kUnwindAhead = 2;

// Index is the type of a position in the copy: 32 bits when the copy holds
// fewer than 2^31 targets (the top bit marks a lowered frame), 64 otherwise.
template <typename Index>
struct vertex_entry {
  std::int32_t number;
  Index begin;  // the vertex's first target in the copy
};

template <typename Index>
struct search_frame {
  Index pos;  // the first target not yet passed, kLowered<Index> | position
  std::int32_t v;
};

template <typename Index>
constexpr Index kLowered = Index{1} << (std::numeric_limits<Index>::digits - 1);

// An array of ACount items left uninitialised (every item is written
// before it is read), owned at once: std::make_unique_for_overwrite, which
// libc++ 14 does not have.
template <typename T>
std::unique_ptr<T[]> uninitialised_array(std::size_t ACount) {
  return std::unique_ptr<T[]>(new T[ACount]);
}

// The number of targets in the lists of the slots not yet assigned: the
// size of a call's copy.
std::uint64_t unassigned_targets(const rtl::TObjectList<TVertexIdList>& AAdj,
                                 const std::vector<std::uint8_t>& AFlags, std::uint8_t AFoundFlags) {
  std::uint64_t total = 0;
  for (std::size_t v = 0; v < AFlags.size(); ++v) {
    if ((AFlags[v] & AFoundFlags) == 0) total += AAdj[static_cast<std::int32_t>(v)]->Vector().size();
  }
  return total;
}

// Copies ACount targets to AOut. Most lists are short: those are copied
// in place, without a call per list.
inline void copy_targets(const std::int32_t* AFrom, std::size_t ACount, std::int32_t* AOut) noexcept {
  constexpr std::size_t kShort = 8;
  if (ACount > kShort) {
    std::copy(AFrom, AFrom + ACount, AOut);
    return;
  }
  for (std::size_t k = 0; k < ACount; ++k) AOut[k] = AFrom[k];
}

template <typename Index>
class component_search {
 public:
  using entry = vertex_entry<Index>;
  using frame = search_frame<Index>;

  // Copies the lists of the vertices not yet assigned (ATotal targets in
  // all) in one sequential pass, so that nothing of a host's list is read
  // during the search and every host edit made before the call is seen;
  // vertices assigned by an earlier call are never entered again.
  component_search(const rtl::TObjectList<TVertexIdList>& AAdj, std::vector<std::uint8_t>& AFlags,
                   std::vector<std::int32_t>& ADfn, std::vector<std::int32_t>& AQueue,
                   rtl::TObjectList<TVertexIdList>& AResult, std::int32_t& ATop,
                   std::int32_t ALeast, std::uint8_t AFoundFlags, std::uint64_t ATotal)
      : FFlags(AFlags),
        FDfn(ADfn),
        FQueue(AQueue),
        FResult(AResult),
        FTop(ATop),
        FLeast(ALeast),
        FFoundFlags(AFoundFlags),
        FCount(AFlags.size()),
        FBlock(allocate_block(FCount, ATotal)),
        FEntries(std::launder(reinterpret_cast<entry*>(FBlock.get()))),
        FFrames(std::launder(reinterpret_cast<frame*>(FBlock.get() + (FCount + 1) * sizeof(entry)))),
        FTargets(std::launder(reinterpret_cast<std::int32_t*>(
            FBlock.get() + (FCount + 1) * sizeof(entry) + FCount * sizeof(frame)))) {
    entry* const entries = FEntries;
    std::int32_t* const targets = FTargets;
    const std::uint8_t* const flags = FFlags.data();
    Index at = 0;
    for (std::size_t v = 0; v < FCount; ++v) {
      entries[v].begin = at;
      if ((flags[v] & AFoundFlags) != 0) {
        entries[v].number = kAssigned;
        continue;
      }
      entries[v].number = kUnvisited;
      const std::vector<std::int32_t>& list = AAdj[static_cast<std::int32_t>(v)]->Vector();
      copy_targets(list.data(), list.size(), targets + at);
      at += static_cast<Index>(list.size());
    }
    // The end of the last list; also the entry a target outside the graph
    // is clamped to by the prefetches, which skip an assigned vertex.
    entries[FCount] = entry{kAssigned, at};
  }

  [[nodiscard]] bool Unvisited(std::int32_t AVertex) const noexcept {
    return FEntries[static_cast<std::size_t>(AVertex)].number == kUnvisited;
  }

  void FromRoot(std::int32_t ARoot);

  // Hands the flags of every vertex this call assigned to the finder (their
  // dfn is written at discovery).
  void Commit() noexcept {
    const entry* const entries = FEntries;
    std::uint8_t* const flags = FFlags.data();
    for (std::size_t v = 0; v < FCount; ++v) {
      if (entries[v].number == kAssigned) flags[v] = FFoundFlags;
    }
  }

  // Takes back the dfn of every vertex this call discovered.
  void Undo() noexcept {
    const entry* const entries = FEntries;
    const std::uint8_t* const flags = FFlags.data();
    for (std::size_t v = 0; v < FCount; ++v) {
      if (entries[v].number != kUnvisited && (flags[v] & FFoundFlags) == 0) FDfn[v] = 0;
    }
  }

 private:
  // The entry of ATarget, or the end entry for a target outside the graph
  // (which the scan rejects when it gets there): for hints only.
  [[nodiscard]] const entry& hint_entry(std::int32_t ATarget) const noexcept {
    return FEntries[std::min(static_cast<std::size_t>(static_cast<std::uint32_t>(ATarget)), FCount)];
  }

  // Numbers AVertex and pushes its frame.
  void discover(std::int32_t AVertex) {
    const auto vi = static_cast<std::size_t>(AVertex);
    const std::int32_t dfn = ++FTop;
    FDfn[vi] = dfn;
    FEntries[vi].number = dfn;
    const Index begin = FEntries[vi].begin;
    const Index end = FEntries[vi + 1].begin;
    const std::int32_t* const list = FTargets + begin;
    const std::size_t ahead = std::min(static_cast<std::size_t>(end - begin), kEntryAhead);
    for (std::size_t k = 0; k < ahead; ++k) rtl_internal::prefetch(&hint_entry(list[k]));
    FFrames[FDepth++] = frame{begin, AVertex};
  }

  void emit(std::int32_t ARoot, std::int32_t ADfn);

  // One block per call holds the entries, the frames (each vertex is
  // discovered at most once per call, so the vertex count bounds them) and
  // the copy. A single block is what the allocator keeps whole between
  // calls: with several, glibc gave their pages back and faulted them in
  // again on every call.
  static std::unique_ptr<std::byte[]> allocate_block(std::size_t ACount, std::uint64_t ATotal) {
    constexpr std::size_t kPerVertex = sizeof(entry) + sizeof(frame);
    constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
    if (ACount >= kMax / kPerVertex) throw std::bad_alloc();
    const std::size_t fixed = (ACount + 1) * kPerVertex;
    if (ATotal > (kMax - fixed) / sizeof(std::int32_t)) throw std::bad_alloc();
    return uninitialised_array<std::byte>(fixed + static_cast<std::size_t>(ATotal) * sizeof(std::int32_t));
  }

  std::vector<std::uint8_t>& FFlags;
  std::vector<std::int32_t>& FDfn;
  std::vector<std::int32_t>& FQueue;
  rtl::TObjectList<TVertexIdList>& FResult;
  std::int32_t& FTop;
  const std::int32_t FLeast;
  const std::uint8_t FFoundFlags;
  const std::size_t FCount;
  const std::unique_ptr<std::byte[]> FBlock;
  entry* const FEntries;
  frame* const FFrames;
  std::int32_t* const FTargets;
  std::size_t FDepth = 0;
};

// The frames remember how far each scan got. Discovered vertices stay
// discovered, so every target before that position is still discovered
// when the vertex is back on top, and resuming there finds the same target
// as rescanning from the head: the search is linear in vertices plus edges.
template <typename Index>
void component_search<Index>::FromRoot(std::int32_t ARoot) {
  entry* const entries = FEntries;
  const std::int32_t* const targets = FTargets;
  const std::size_t n = FCount;
  discover(ARoot);
  while (FDepth > 0) {
    frame& top = FFrames[FDepth - 1];
    const auto vi = static_cast<std::size_t>(top.v);
    Index i = top.pos & ~kLowered<Index>;
    const Index end = entries[vi + 1].begin;
    std::int32_t low = entries[vi].number;
    bool lowered = (top.pos & kLowered<Index>) != 0;
    std::int32_t child = kUnvisited;
    for (; i < end; ++i) {
      if (end - i > kEntryAhead) rtl_internal::prefetch(&hint_entry(targets[i + kEntryAhead]));
      if (end - i > kTargetsAhead) {
        const entry& e = hint_entry(targets[i + kTargetsAhead]);
        if (e.number == kUnvisited) rtl_internal::prefetch(targets + e.begin);
      }
      const std::int32_t w = targets[i];
      if (static_cast<std::uint32_t>(w) >= n) raise_out_of_range();  // stored by AddEdgeNoErr
      const std::int32_t number_w = entries[static_cast<std::size_t>(w)].number;
      if (number_w == kUnvisited) {
        child = w;
        break;
      }
      lowered = lowered || number_w < low;
      low = std::min(low, number_w);  // kAssigned never lowers it
    }
    entries[vi].number = low;
    if (child != kUnvisited) {
      // A tree child: its lowlink joins ours when it finishes.
      top.pos = (i + 1) | (lowered ? kLowered<Index> : Index{0});
      discover(child);
      continue;
    }
    const std::int32_t v = top.v;
    --FDepth;
    // Unwinding often finishes several vertices in a row: ask for the rest
    // of a list further down while this one is finished.
    if (FDepth > kUnwindAhead) {
      rtl_internal::prefetch(targets + (FFrames[FDepth - 1 - kUnwindAhead].pos & ~kLowered<Index>));
    }
    if (lowered) {
      FQueue.push_back(v);
      assert(FDepth > 0 && "a lowlink below the dfn comes from an unfinished ancestor");
      frame& parent = FFrames[FDepth - 1];
      std::int32_t& parent_low = entries[static_cast<std::size_t>(parent.v)].number;
      if (low < parent_low) {
        parent_low = low;
        parent.pos |= kLowered<Index>;
      }
      continue;
    }
    emit(v, low);
  }
}

// The members of a component are the vertices queued since the root was
// discovered: exactly the queue's top items whose lowlink is at least the
// root's dfn (one queued earlier belongs to an unfinished ancestor's
// component, whose root and lowlink come before the root). The list holds
// the root, then the members newest finished first.
template <typename Index>
void component_search<Index>::emit(std::int32_t ARoot, std::int32_t ADfn) {
  entry* const entries = FEntries;
  const std::int32_t* const queue = FQueue.data();
  std::size_t first = FQueue.size();
  while (first > 0 && entries[static_cast<std::size_t>(queue[first - 1])].number >= ADfn) {
    --first;
    entries[static_cast<std::size_t>(queue[first])].number = kAssigned;
  }
  entries[static_cast<std::size_t>(ARoot)].number = kAssigned;
  const std::size_t members = 1 + (FQueue.size() - first);
  if (static_cast<std::int64_t>(members) > FLeast) {
    auto component = std::make_unique<TVertexIdList>();
    component->SetCount(static_cast<std::int32_t>(members));
    const auto out = component->begin();
    *out = ARoot;
    std::reverse_copy(FQueue.begin() + static_cast<std::ptrdiff_t>(first), FQueue.end(), out + 1);
    FResult.Add(std::move(component));
  }
  FQueue.resize(first);
}

}  // namespace

namespace {

// Calls AStep with a value of the position type that the copy of ATotal
// targets needs.
template <typename Step>
void with_index_type(std::uint64_t ATotal, Step&& AStep) {
  if (ATotal < kLowered<std::uint32_t>) {
    AStep(std::uint32_t{0});
  } else {
    AStep(std::uint64_t{0});
  }
}

}  // namespace

TTarjanComponents& TTarjanComponents::GetStrongConnectedCompnents() {
  const std::size_t n = slot_count(*FGraph);
  if (n > flags.size()) grow_state(n);
  constexpr std::uint8_t kFound = kVisited | kSccFound;
  const std::uint64_t total = unassigned_targets(FGraph->AdjList(), flags, kFound);
  with_index_type(total, [&](auto AIndex) {
    const std::int32_t top_before = topLow;
    const std::int32_t kept_before = FResult.Count();
    component_search<decltype(AIndex)> search(FGraph->AdjList(), flags, dfn, sccQueue, FResult,
                                              topLow, _leastVertices, kFound, total);
    try {
      for (std::int32_t i = FGraph->LowestId(); i < static_cast<std::int32_t>(n); ++i) {
        if (search.Unvisited(i)) search.FromRoot(i);
      }
    } catch (...) {
      // Undo this call: the flags are only written by Commit.
      search.Undo();
      while (FResult.Count() > kept_before) FResult.Delete(FResult.Count() - 1);
      sccQueue.clear();
      topLow = top_before;
      throw;
    }
    search.Commit();
  });
  return *this;
}

// One search from root, as GetStrongConnectedCompnents runs for every root
// (which the caller undoes when it fails).
void TTarjanComponents::StrongConnectNonRecur(std::int32_t root) {
  constexpr std::uint8_t kFound = kVisited | kSccFound;
  const std::uint64_t total = unassigned_targets(FGraph->AdjList(), flags, kFound);
  with_index_type(total, [&](auto AIndex) {
    component_search<decltype(AIndex)> search(FGraph->AdjList(), flags, dfn, sccQueue, FResult,
                                              topLow, _leastVertices, kFound, total);
    if (search.Unvisited(root)) search.FromRoot(root);
    search.Commit();
  });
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
    if (v >= dfn.size()) raise_out_of_range();
    if (dfn[v] != i) return false;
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
