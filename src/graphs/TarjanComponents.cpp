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

// One search call's working state: one number per slot, where each slot's
// targets are, and the stack of depth-first frames.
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

// How many targets ahead of the scan a target's list position is fetched.
constexpr std::uint32_t kLookahead = 4;

// How many frames below the top the rest of a list is fetched when a vertex
// finishes.
constexpr std::size_t kUnwindAhead = 2;

// A call copies the lists it will search into one array of its own when
// the graph has at least kCopyFromVertices vertices and kCopyFrom vertices
// plus targets. The host's lists lie wherever its edits put them, each in a
// heap block of its own, reached through a list object: once they no
// longer stay in the caches, every vertex reached costs a miss for where
// its list is and another for the list. The copy holds the targets densely
// in slot order and each slot's start beside the others, at the price of
// one more pass over the list objects and a copy of every target. On
// smaller graphs the lists stay in the caches and those passes cost more
// than they save (measured on random graphs of 5 edges per vertex, rings
// and graphs of hubs).
constexpr std::size_t kCopyFromVertices = std::size_t{1} << 16;
constexpr std::uint64_t kCopyFrom = std::uint64_t{1} << 18;

// The largest block glibc keeps for reuse once freed instead of mapping it
// afresh for every call (its dynamic mmap threshold stops there).
constexpr std::size_t kReuseCeiling = std::size_t{32} << 20;

// Where a vertex's targets are, gathered once per call from the host's list
// when the lists are not copied.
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

// A call's search reads the host's lists in place.
constexpr std::uint64_t kInPlace = std::numeric_limits<std::uint64_t>::max();

// Below kCopyFrom vertices, whether the lists are copied depends on how
// many targets they hold; an estimate from kSampled evenly spaced slots
// settles the clear cases first, so that a graph searched in place does not
// pay a counting pass over every list object. Only the speed depends on the
// choice: both searches give the same results.
constexpr std::size_t kSampled = 64;

// The targets of the slots not yet assigned, estimated from kSampled slots
// spread over the graph.
std::uint64_t sampled_targets(const rtl::TObjectList<TVertexIdList>& AAdj,
                              const std::vector<std::uint8_t>& AFlags, std::uint8_t AFoundFlags) {
  const std::size_t n = AFlags.size();
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < kSampled; ++i) {
    const std::size_t v = i * n / kSampled;
    if ((AFlags[v] & AFoundFlags) == 0) sum += AAdj[static_cast<std::int32_t>(v)]->Vector().size();
  }
  return sum * n / kSampled;
}

// How many targets a call copies (those of the slots not yet assigned), or
// kInPlace when it searches the host's lists where they are: on the graphs
// too small for a copy to pay, and when the copy would not fit 32-bit
// positions.
std::uint64_t copied_targets(const rtl::TObjectList<TVertexIdList>& AAdj,
                             const std::vector<std::uint8_t>& AFlags, std::uint8_t AFoundFlags) {
  const std::size_t n = AFlags.size();
  if (n < kCopyFromVertices) return kInPlace;
  if (n < kCopyFrom && n + sampled_targets(AAdj, AFlags, AFoundFlags) < kCopyFrom) return kInPlace;
  std::uint64_t total = 0;
  for (std::size_t v = 0; v < n; ++v) {
    if ((AFlags[v] & AFoundFlags) == 0) total += AAdj[static_cast<std::int32_t>(v)]->Vector().size();
  }
  if (n + total < kCopyFrom || total > std::numeric_limits<std::uint32_t>::max()) return kInPlace;
  return total;
}

// Copies ACount targets to AOut. Most lists are short: those are copied
// in place, without a call per list.
void copy_targets(const std::int32_t* AFrom, std::size_t ACount, std::int32_t* AOut) noexcept {
  constexpr std::size_t kShort = 8;
  if (ACount > kShort) {
    std::copy(AFrom, AFrom + ACount, AOut);
    return;
  }
  for (std::size_t k = 0; k < ACount; ++k) AOut[k] = AFrom[k];
}

// ACount * ASize + AExtra bytes, or std::bad_alloc when that overflows.
std::size_t block_bytes(std::size_t ACount, std::size_t ASize, std::size_t AExtra) {
  constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
  if (ACount > (kMax - AExtra) / ASize) throw std::bad_alloc();
  return ACount * ASize + AExtra;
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

// Where a call's working arrays live. Each vertex is discovered at most
// once per call, so the vertex count bounds the frames.
//
// glibc keeps a freed block for reuse only up to kReuseCeiling, and gives
// the top of its heap back to the system once the free space there reaches
// twice the largest block it keeps; every page given back faults in afresh
// on the next call. So the arrays share as few blocks as that allows:
// - without a copy, the records with the frames and the numbers apart (one
//   36-byte block stops fitting at 2^20 vertices, the 32-byte one does not);
// - with a copy, everything in one block while it fits, else the frames
//   apart from the rest.
struct search_layout {
  list_record* records = nullptr;  // without a copy
  std::uint32_t* begins = nullptr;  // with a copy: each slot's first target, then the end
  std::int32_t* targets = nullptr;  // with a copy
  search_frame* frames = nullptr;
  std::int32_t* numbers = nullptr;
  std::unique_ptr<std::byte[]> first;
  std::unique_ptr<std::byte[]> second;

  // ATotal: the targets to copy, or kInPlace.
  search_layout(std::size_t ACount, std::uint64_t ATotal) {
    if (ATotal == kInPlace) {
      first = uninitialised_array<std::byte>(
          block_bytes(ACount, sizeof(list_record) + sizeof(search_frame), 0));
      second = uninitialised_array<std::byte>(block_bytes(ACount, sizeof(std::int32_t), 0));
      records = std::launder(reinterpret_cast<list_record*>(first.get()));
      frames = std::launder(reinterpret_cast<search_frame*>(first.get() + ACount * sizeof(list_record)));
      numbers = std::launder(reinterpret_cast<std::int32_t*>(second.get()));
      return;
    }
    const std::size_t frame_bytes = block_bytes(ACount, sizeof(search_frame), 0);
    const std::size_t rest_bytes = block_bytes(
        ACount, 2 * sizeof(std::int32_t),
        block_bytes(static_cast<std::size_t>(ATotal), sizeof(std::int32_t), sizeof(std::uint32_t)));
    std::byte* rest = nullptr;
    if (rest_bytes <= kReuseCeiling - std::min(kReuseCeiling, frame_bytes)) {
      first = uninitialised_array<std::byte>(frame_bytes + rest_bytes);
      rest = first.get() + frame_bytes;
    } else {
      first = uninitialised_array<std::byte>(frame_bytes);
      second = uninitialised_array<std::byte>(rest_bytes);
      rest = second.get();
    }
    frames = std::launder(reinterpret_cast<search_frame*>(first.get()));
    begins = std::launder(reinterpret_cast<std::uint32_t*>(rest));
    numbers = std::launder(reinterpret_cast<std::int32_t*>(rest + (ACount + 1) * sizeof(std::uint32_t)));
    targets = numbers + ACount;
  }
};

class component_search {
 public:
  // Gathers where the lists of the vertices not yet assigned are in one
  // sequential pass, and copies them when ATotal (from copied_targets) is
  // not kInPlace; vertices assigned by an earlier call are never entered
  // again. Nothing of a list is kept beyond the call, so every edit a host
  // makes between calls is seen.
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
        FLayout(FCount, ATotal),
        FFrames(FLayout.frames),
        FNumber(FLayout.numbers) {
    std::int32_t* const number = FNumber;
    const std::uint8_t* const flags = FFlags.data();
    if (FLayout.records != nullptr) {
      list_record* const records = FLayout.records;
      for (std::size_t v = 0; v < FCount; ++v) {
        if ((flags[v] & AFoundFlags) != 0) {
          number[v] = kAssigned;
          continue;
        }
        number[v] = kUnvisited;
        const std::vector<std::int32_t>& list = AAdj[static_cast<std::int32_t>(v)]->Vector();
        records[v] = list_record{list.data(), static_cast<std::uint32_t>(list.size())};
      }
      return;
    }
    std::uint32_t* const begins = FLayout.begins;
    std::int32_t* const targets = FLayout.targets;
    std::uint32_t at = 0;
    for (std::size_t v = 0; v < FCount; ++v) {
      begins[v] = at;
      if ((flags[v] & AFoundFlags) != 0) {
        number[v] = kAssigned;
        continue;
      }
      number[v] = kUnvisited;
      const std::vector<std::int32_t>& list = AAdj[static_cast<std::int32_t>(v)]->Vector();
      copy_targets(list.data(), list.size(), targets + at);
      at += static_cast<std::uint32_t>(list.size());
    }
    begins[FCount] = at;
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
  // Asks for where ATarget's list is (and, with a copy, for its number), so
  // that its discovery finds them at hand. Only a hint: a target outside
  // the graph is skipped here and raises in the scan.
  void prefetch_list(std::int32_t ATarget) const noexcept {
    const auto w = static_cast<std::size_t>(static_cast<std::uint32_t>(ATarget));
    if (w >= FCount) return;
    if (FLayout.records != nullptr) {
      rtl_internal::prefetch(FLayout.records + w);
    } else {
      rtl_internal::prefetch(FNumber + w);
      rtl_internal::prefetch(FLayout.begins + w);
    }
  }

  [[nodiscard]] list_record list_of(std::size_t AVertex) const noexcept {
    if (FLayout.records != nullptr) return FLayout.records[AVertex];
    const std::uint32_t begin = FLayout.begins[AVertex];
    return list_record{FLayout.targets + begin, FLayout.begins[AVertex + 1] - begin};
  }

  // Numbers AVertex and pushes its frame.
  void discover(std::int32_t AVertex) {
    const auto vi = static_cast<std::size_t>(AVertex);
    const std::int32_t dfn = ++FTop;
    FDfn[vi] = dfn;
    FNumber[vi] = dfn;
    const list_record list = list_of(vi);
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
  const search_layout FLayout;
  frame_stack FFrames;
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
  constexpr std::uint8_t kFound = kVisited | kSccFound;
  component_search search(FGraph->AdjList(), flags, dfn, sccQueue, FResult, topLow,
                          _leastVertices, kFound, copied_targets(FGraph->AdjList(), flags, kFound));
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
  constexpr std::uint8_t kFound = kVisited | kSccFound;
  component_search search(FGraph->AdjList(), flags, dfn, sccQueue, FResult, topLow,
                          _leastVertices, kFound, copied_targets(FGraph->AdjList(), flags, kFound));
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
