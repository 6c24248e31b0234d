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

// One search call's working state: one number and one list record per
// slot and the stack of depth-first frames, nothing per edge.
//
// The number array is the only per-vertex data the search reads for every
// edge: kUnvisited, the vertex's lowlink so far while it is discovered but
// not yet in a component (its dfn when discovered), kAssigned once it is in
// one (so that taking the minimum with it changes nothing). A frame keeps
// where its vertex's scan stands in the vertex's list and whether the
// lowlink has dropped below the dfn.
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

// How many targets ahead of the scan a target's list record is fetched.
constexpr std::uint32_t kLookahead = 4;

// How many frames below the top the rest of a list is fetched when a vertex
// finishes.
constexpr std::size_t kUnwindAhead = 2;

// Where a vertex's targets are, gathered once per call.
struct list_record {
  const std::int32_t* targets;
  std::uint32_t count;
};

// The top bit of a frame's state: the lowlink dropped below the dfn (not a
// root). The rest counts the targets from next on (lists hold at most
// 2^31 - 1).
constexpr std::uint32_t kLowered = 0x80000000U;

struct search_frame {
  const std::int32_t* next;  // the first target not yet passed
  std::int32_t v;
  std::uint32_t state;  // kLowered | targets remaining
};

// An array of ACount items left uninitialised (every item is written
// before it is read), owned at once: std::make_unique_for_overwrite, which
// libc++ 14 does not have.
template <typename T>
std::unique_ptr<T[]> uninitialised_array(std::size_t ACount) {
  return std::unique_ptr<T[]>(new T[ACount]);
}

// The search's stack, in storage the search owns and sized for every
// vertex.
class frame_stack {
 public:
  explicit frame_stack(search_frame* AItems) noexcept : FItems(AItems) {}
  [[nodiscard]] bool empty() const noexcept { return FSize == 0; }
  [[nodiscard]] std::size_t size() const noexcept { return FSize; }
  search_frame& back() noexcept { return FItems[FSize - 1]; }
  search_frame& operator[](std::size_t AIndex) noexcept { return FItems[AIndex]; }
  void push_back(const search_frame& AFrame) noexcept { FItems[FSize++] = AFrame; }
  void pop_back() noexcept { --FSize; }

 private:
  search_frame* FItems;
  std::size_t FSize = 0;
};

class component_search {
 public:
  // Gathers where the lists of the vertices not yet assigned are, in one
  // sequential pass, so that the search reaches a vertex's targets without
  // chasing its list object; vertices assigned by an earlier call are never
  // entered again.
  component_search(const rtl::TObjectList<TVertexIdList>& AAdj, std::vector<std::uint8_t>& AFlags,
                   std::vector<std::int32_t>& ADfn, std::vector<std::int32_t>& AQueue,
                   rtl::TObjectList<TVertexIdList>& AResult, std::int32_t& ATop,
                   std::int32_t ALeast, std::uint8_t AFoundFlags)
      : FFlags(AFlags),
        FDfn(ADfn),
        FQueue(AQueue),
        FResult(AResult),
        FTop(ATop),
        FLeast(ALeast),
        FFoundFlags(AFoundFlags),
        FCount(AFlags.size()),
        FBlock(allocate_block(FCount)),
        FRecords(std::launder(reinterpret_cast<list_record*>(FBlock.get()))),
        FFrames(std::launder(reinterpret_cast<search_frame*>(FBlock.get() + FCount * sizeof(list_record)))),
        FNumberBlock(uninitialised_array<std::int32_t>(FCount)),
        FNumber(FNumberBlock.get()) {
    std::int32_t* const number = FNumber;
    list_record* const records = FRecords;
    const std::uint8_t* const flags = FFlags.data();
    for (std::size_t v = 0; v < FCount; ++v) {
      if ((flags[v] & AFoundFlags) != 0) {
        number[v] = kAssigned;
        continue;
      }
      number[v] = kUnvisited;
      const std::vector<std::int32_t>& list = AAdj[static_cast<std::int32_t>(v)]->Vector();
      records[v] = list_record{list.data(), static_cast<std::uint32_t>(list.size())};
    }
  }

  [[nodiscard]] bool Unvisited(std::int32_t AVertex) const noexcept {
    return FNumber[static_cast<std::size_t>(AVertex)] == kUnvisited;
  }

  void FromRoot(std::int32_t ARoot);

  // Hands the flags of every vertex this call assigned to the finder (their
  // dfn is written at discovery).
  void Commit() noexcept {
    const std::int32_t* const number = FNumber;
    std::uint8_t* const flags = FFlags.data();
    for (std::size_t v = 0; v < FCount; ++v) {
      if (number[v] == kAssigned) flags[v] = FFoundFlags;
    }
  }

  // Takes back the dfn of every vertex this call discovered.
  void Undo() noexcept {
    const std::int32_t* const number = FNumber;
    const std::uint8_t* const flags = FFlags.data();
    for (std::size_t v = 0; v < FCount; ++v) {
      if (number[v] != kUnvisited && (flags[v] & FFoundFlags) == 0) FDfn[v] = 0;
    }
  }

 private:
  // Asks for the list record of ATarget, so that its discovery finds the
  // list's bounds at hand. Only a hint: a target outside the graph is
  // skipped here and raises in the scan.
  void prefetch_list(std::int32_t ATarget) const noexcept {
    if (static_cast<std::uint32_t>(ATarget) < FCount) {
      rtl_internal::prefetch(FRecords + static_cast<std::size_t>(ATarget));
    }
  }

  // Numbers AVertex and pushes its frame.
  void discover(std::int32_t AVertex) {
    const auto vi = static_cast<std::size_t>(AVertex);
    const std::int32_t dfn = ++FTop;
    FDfn[vi] = dfn;
    FNumber[vi] = dfn;
    const list_record list = FRecords[vi];
    for (std::uint32_t k = 0; k < std::min(list.count, kLookahead); ++k) {
      prefetch_list(list.targets[k]);
    }
    FFrames.push_back(search_frame{list.targets, AVertex, list.count});
  }

  void emit(std::int32_t ARoot, std::int32_t ADfn);

  std::vector<std::uint8_t>& FFlags;
  std::vector<std::int32_t>& FDfn;
  std::vector<std::int32_t>& FQueue;
  rtl::TObjectList<TVertexIdList>& FResult;
  std::int32_t& FTop;
  const std::int32_t FLeast;
  const std::uint8_t FFoundFlags;
  const std::size_t FCount;
  // One block per call holds the list records and the frames (each vertex
  // is discovered at most once per call, so the vertex count bounds the
  // frames); the numbers have a block of their own. The allocator keeps a
  // block that large whole between calls: with the records and the frames
  // apart, glibc gave their pages back and faulted them in again on every
  // call. At 32 bytes per vertex the block stays under glibc's 32 MiB
  // ceiling for that up to 2^20 vertices.
  static std::unique_ptr<std::byte[]> allocate_block(std::size_t ACount) {
    constexpr std::size_t kPerVertex = sizeof(list_record) + sizeof(search_frame);
    if (ACount > std::numeric_limits<std::size_t>::max() / kPerVertex) throw std::bad_alloc();
    return uninitialised_array<std::byte>(ACount * kPerVertex);
  }
  const std::unique_ptr<std::byte[]> FBlock;
  list_record* const FRecords;
  frame_stack FFrames;
  const std::unique_ptr<std::int32_t[]> FNumberBlock;
  std::int32_t* const FNumber;
};

// The frames remember how far each scan got. Discovered vertices stay
// discovered, so every target before that position is still discovered
// when the vertex is back on top, and resuming there finds the same target
// as rescanning from the head: the search is linear in vertices plus edges.
void component_search::FromRoot(std::int32_t ARoot) {
  std::int32_t* const number = FNumber;
  const std::size_t n = FCount;
  discover(ARoot);
  while (!FFrames.empty()) {
    search_frame& frame = FFrames.back();
    const auto vi = static_cast<std::size_t>(frame.v);
    const std::int32_t* p = frame.next;
    std::uint32_t remaining = frame.state & ~kLowered;
    std::int32_t low = number[vi];
    bool lowered = (frame.state & kLowered) != 0;
    std::int32_t child = kUnvisited;
    for (; remaining > 0; --remaining, ++p) {
      if (remaining > kLookahead) prefetch_list(p[kLookahead]);
      const std::int32_t w = *p;
      if (static_cast<std::uint32_t>(w) >= n) raise_out_of_range();  // stored by AddEdgeNoErr
      const std::int32_t number_w = number[static_cast<std::size_t>(w)];
      if (number_w == kUnvisited) {
        child = w;
        break;
      }
      lowered = lowered || number_w < low;
      low = std::min(low, number_w);  // kAssigned never lowers it
    }
    number[vi] = low;
    if (child != kUnvisited) {
      // A tree child: its lowlink joins ours when it finishes.
      frame.next = p + 1;
      frame.state = (remaining - 1) | (lowered ? kLowered : 0U);
      discover(child);
      continue;
    }
    const std::int32_t v = frame.v;
    FFrames.pop_back();
    // Unwinding often finishes several vertices in a row: ask for the rest
    // of a list further down while this one is finished.
    if (FFrames.size() > kUnwindAhead) {
      rtl_internal::prefetch(FFrames[FFrames.size() - 1 - kUnwindAhead].next);
    }
    if (lowered) {
      FQueue.push_back(v);
      assert(!FFrames.empty() && "a lowlink below the dfn comes from an unfinished ancestor");
      search_frame& parent = FFrames.back();
      std::int32_t& parent_low = number[static_cast<std::size_t>(parent.v)];
      if (low < parent_low) {
        parent_low = low;
        parent.state |= kLowered;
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
void component_search::emit(std::int32_t ARoot, std::int32_t ADfn) {
  std::int32_t* const number = FNumber;
  const std::int32_t* const queue = FQueue.data();
  std::size_t first = FQueue.size();
  while (first > 0 && number[static_cast<std::size_t>(queue[first - 1])] >= ADfn) {
    --first;
    number[static_cast<std::size_t>(queue[first])] = kAssigned;
  }
  number[static_cast<std::size_t>(ARoot)] = kAssigned;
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

TTarjanComponents& TTarjanComponents::GetStrongConnectedCompnents() {
  const std::size_t n = slot_count(*FGraph);
  if (n > flags.size()) grow_state(n);
  const std::int32_t top_before = topLow;
  const std::int32_t kept_before = FResult.Count();
  component_search search(FGraph->AdjList(), flags, dfn, sccQueue, FResult, topLow,
                          _leastVertices, kVisited | kSccFound);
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
  return *this;
}

// One search from root, as GetStrongConnectedCompnents runs for every root
// (which the caller undoes when it fails).
void TTarjanComponents::StrongConnectNonRecur(std::int32_t root) {
  component_search search(FGraph->AdjList(), flags, dfn, sccQueue, FResult, topLow,
                          _leastVertices, kVisited | kSccFound);
  if (search.Unvisited(root)) search.FromRoot(root);
  search.Commit();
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
