/*
 * Tests which edges the directed graph stores, ignores or rejects, what its constructors reserve
 * and what its derived graphs contain. The small tests compare stored lists and error messages
 * with literal values. The longer ones feed one edge sequence to both the graph and PlainGraph, a
 * model whose AddEdge returns false where the graph must raise, and then compare the final lists,
 * order included. The last group takes slot lists out of their graphs and frees them in different
 * orders and on two threads, because lists made together share a block of memory.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "GraphReference.hpp"
#include "qorvan/CycleFinder.hpp"

namespace {

using qorvan::CycleFinder::TDirectedGraph;
using qorvan::CycleFinder::TVertexIdList;
using Graph = TDirectedGraph<std::int32_t>;
using Ids = std::vector<std::int32_t>;
namespace msg = qorvan::messages;

// Copies the targets out of each slot, so one comparison covers the whole graph, including the
// order of targets and the number of slots. Every slot must hold a list, since the pointer is
// dereferenced unchecked.
std::vector<Ids> slots(const Graph& g) {
  std::vector<Ids> out;
  for (const TVertexIdList* list : g.AdjList()) out.push_back(list->Vector());
  return out;
}

// Turns an expected error into a string for comparison. Only the library's exception type is
// caught; another type passes through and fails the test. When nothing is raised, the fallback
// text matches no expected message, so a missing error shows up as a mismatch.
template <typename F>
std::string message_of(F&& AFunc) {
  try {
    AFunc();
  } catch (const qorvan::rtl::Exception& e) {
    return e.Message();
  }
  return "(nothing raised)";
}

// 0->1, 1->2, 2->0, 0->2 on 3 slots.
std::unique_ptr<Graph> triangle_plus() {
  auto g = std::make_unique<Graph>(3);
  g->AddEdge(0, 1);
  g->AddEdge(1, 2);
  g->AddEdge(2, 0);
  g->AddEdge(0, 2);
  return g;
}

TEST(DirectedGraph, EmptyGraph) {
  // A negative count must behave like zero: no slots and MaxVertexId -1, not an error.
  for (const std::int32_t num : {0, -5}) {
    const Graph g(num);
    EXPECT_EQ(g.MaxVertexId(), -1);
    EXPECT_EQ(g.VertexCount(), 0);
    EXPECT_EQ(g.InDegrees()->Count(), 0);
    EXPECT_EQ(g.DegreeMoreThan(0), 0);
    EXPECT_EQ(g.CloneAdjcent()->AdjList().Count(), 0);
    EXPECT_EQ(g.AdjList().Capacity(), 3000) << "room for 3000 slots is reserved";
  }
}

// The reserved capacity is the larger of 3000 and the count: 10 slots still reserve 3000, while
// 5000 slots reserve exactly 5000.
TEST(DirectedGraph, CountConstructorReservesEverySlot) {
  const Graph small(10);
  EXPECT_EQ(small.AdjList().Capacity(), 3000);
  const Graph big(5000);
  EXPECT_EQ(big.AdjList().Count(), 5000);
  EXPECT_EQ(big.AdjList().Capacity(), 5000) << "one allocation for more than 3000 slots";
}

TEST(DirectedGraph, AddEdgeTable) {
  struct Case { std::int32_t Start, Dest; bool Raises; Ids Slot0, Slot1, Slot2; const char* Why; };
  const Case cases[] = {
      {2, 2, false, {}, {}, {}, "self-loop: nothing stored, nothing raised"},
      {0, 1, false, {1}, {}, {}, "plain edge"},
      {0, 3, true, {}, {}, {}, "dest above MaxVertexId"},
      {3, 0, true, {}, {}, {}, "start above MaxVertexId"},
      {-1, 0, true, {}, {}, {}, "start below LowestId 0"},
      {0, -1, true, {}, {}, {}, "dest below LowestId 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    Graph g(3);
    if (c.Raises) {
      EXPECT_EQ(message_of([&] { g.AddEdge(c.Start, c.Dest); }), msg::AddEdgeOutOfRange);
    } else {
      g.AddEdge(c.Start, c.Dest);
    }
    // Compared after a raising call too, so a rejected edge must leave all three slots empty.
    EXPECT_EQ(slots(g), (std::vector<Ids>{c.Slot0, c.Slot1, c.Slot2}));
  }
  Graph g(3);
  g.AddEdge(0, 1);
  g.AddEdge(0, 1);
  EXPECT_EQ(slots(g)[0], Ids{1}) << "a repeated edge is stored once";
}

TEST(DirectedGraph, AddEdgeRespectsLowestIdOfDerivedGraph) {
  // The source graph is a temporary that is destroyed at the end of this statement, so the
  // subgraph has to own its lists. It keeps three slots with LowestId 1, which makes 0 invalid
  // both as start and as target although slot 0 exists.
  const auto sub = triangle_plus()->SubGraphFrom(1);
  EXPECT_EQ(message_of([&] { sub->AddEdge(0, 2); }), msg::AddEdgeOutOfRange);
  EXPECT_EQ(message_of([&] { sub->AddEdge(2, 0); }), msg::AddEdgeOutOfRange);
  sub->AddEdge(2, 1);
  EXPECT_EQ(slots(*sub), (std::vector<Ids>{{}, {2}, {1}}));
}

TEST(DirectedGraph, AddEdgeNoErrStoresEverything) {
  Graph g(3);
  g.AddEdgeNoErr(1, 1);
  g.AddEdgeNoErr(1, 1);
  EXPECT_EQ(slots(g)[1], (Ids{1, 1}));
  // Must come before the edge to 7 is stored below, because InDegrees raises once a target lies
  // outside the graph.
  EXPECT_EQ(g.InDegrees()->Vector(), (Ids{0, 2, 0}));
  EXPECT_EQ(g.DegreeMoreThan(3), 1) << "vertex 1: out 2 + in 2";
  EXPECT_EQ(g.DegreeMoreThan(4), 0);
  g.AddEdgeNoErr(0, 7);  // a target outside the graph is stored
  EXPECT_EQ(slots(g)[0], Ids{7});
  // The target is unchecked but the start is not: it indexes the slot list, whose range error
  // appears here instead of the AddEdge message.
  EXPECT_THROW(g.AddEdgeNoErr(3, 0), qorvan::rtl::EArgumentOutOfRangeException);
  EXPECT_THROW(g.AddEdgeNoErr(-1, 0), qorvan::rtl::EArgumentOutOfRangeException);
  // ... and met by InDegrees and DegreeMoreThan as the list's range error.
  EXPECT_THROW((void)g.InDegrees(), qorvan::rtl::EArgumentOutOfRangeException);
  EXPECT_THROW((void)g.DegreeMoreThan(0), qorvan::rtl::EArgumentOutOfRangeException);
}

TEST(DirectedGraph, DegreesAndDerivedGraphs) {
  const auto g = triangle_plus();
  EXPECT_EQ(slots(*g), (std::vector<Ids>{{1, 2}, {2}, {0}}));
  EXPECT_EQ(g->InDegrees()->Vector(), (Ids{1, 1, 2}));
  // Degree is out plus in, and the comparison is strict. Vertex 0 has 2 + 1 = 3, vertex 1 has 1 +
  // 1 = 2 and vertex 2 has 1 + 2 = 3, so two vertices exceed 2 and all three exceed 1.
  EXPECT_EQ(g->DegreeMoreThan(2), 2);
  EXPECT_EQ(g->DegreeMoreThan(1), 3);

  const auto sub = g->SubGraphFrom(1);
  // Ids below 1 vanish on both sides: slot 0 is emptied and the edge 2->0 is dropped, but the slot
  // count stays 3 so that ids keep their positions.
  EXPECT_EQ(slots(*sub), (std::vector<Ids>{{}, {2}, {}}));
  EXPECT_EQ(sub->LowestId(), 1);
  // Counted as MaxVertexId - LowestId + 1, here 2 - 1 + 1 = 2, and not as the number of slots.
  EXPECT_EQ(sub->VertexCount(), 2);
  EXPECT_EQ(g->LowestId(), 0);
  EXPECT_EQ(slots(*g), (std::vector<Ids>{{1, 2}, {2}, {0}})) << "source unchanged";

  const auto clone = sub->CloneAdjcent();
  // The clone drops the slots below LowestId, so old vertex 1 becomes slot 0 while its target is
  // still written as 2, an id past the clone's last slot.
  EXPECT_EQ(slots(*clone), (std::vector<Ids>{{2}, {}})) << "ids not renumbered";
  EXPECT_EQ(clone->LowestId(), 0);
  clone->AdjList()[0]->Add(1);
  EXPECT_EQ(slots(*sub)[1], Ids{2}) << "a clone is independent";

  const auto beyond = g->SubGraphFrom(5);
  EXPECT_EQ(slots(*beyond), (std::vector<Ids>{{}, {}, {}}));
  // The same formula gives 2 - 5 + 1 = -2 when the cut lies past the last vertex. Callers can get
  // a negative count, and cloning such a graph must still yield zero slots.
  EXPECT_EQ(beyond->VertexCount(), -2);
  EXPECT_EQ(beyond->CloneAdjcent()->AdjList().Count(), 0);
  EXPECT_THROW((void)g->SubGraphFrom(-1), qorvan::rtl::EArgumentOutOfRangeException);
}

TEST(DirectedGraph, Construct) {
  Graph g(3);
  g.AddEdge(0, 1);
  g.AddEdge(1, 2);
  g.AddEdge(2, 1);
  g.AddEdge(2, 0);
  // Keeps only edges with both ends in the list, so 2->0 is dropped. The order of the members does
  // not matter, and the smallest one, 1, becomes LowestId.
  const auto c = g.Construct(TVertexIdList{2, 1});
  EXPECT_EQ(slots(*c), (std::vector<Ids>{{}, {2}, {1}}));
  EXPECT_EQ(c->LowestId(), 1);
  const auto twice = g.Construct(TVertexIdList{1, 2, 1});
  EXPECT_EQ(slots(*twice)[1], (Ids{2, 2})) << "an id listed twice is filtered twice";
  g.AddEdgeNoErr(1, 9);
  EXPECT_EQ(slots(*g.Construct(TVertexIdList{1, 2}))[1], Ids{2})
      << "a target outside the graph is never a member";
  EXPECT_THROW((void)g.Construct(TVertexIdList{}), qorvan::rtl::EArgumentOutOfRangeException);
  EXPECT_THROW((void)g.Construct(TVertexIdList{1, 3}), qorvan::rtl::EArgumentOutOfRangeException);
  EXPECT_THROW((void)g.Construct(TVertexIdList{-1}), qorvan::rtl::EArgumentOutOfRangeException);
}

TEST(DirectedGraph, VertexList) {
  auto verts = std::make_unique<Graph::TVertexList>(Graph::TVertexList{10, 20});
  Graph g(std::move(verts));
  EXPECT_EQ(g.MaxVertexId(), 1);
  EXPECT_EQ(g.GetVertex(1), 20);
  EXPECT_EQ(g.Vertices(0), 10);
  // An id past the end gives the graph's own message, while a negative one below raises the
  // argument range error.
  EXPECT_EQ(message_of([&] { (void)g.GetVertex(2); }), msg::GetVertexOutOfRange);
  EXPECT_THROW((void)g.GetVertex(-1), qorvan::rtl::EArgumentOutOfRangeException);
  // Adds a value and its empty slot together, so the new id 2 can take edges at once.
  g.AddVertex(7);
  EXPECT_EQ(g.MaxVertexId(), 2);
  EXPECT_EQ(g.GetVertex(2), 7);
  EXPECT_EQ(g.AdjList()[2]->Capacity(), 8);
  g.AddEdge(2, 0);
  EXPECT_EQ(slots(g)[2], Ids{0});
}

TEST(DirectedGraph, MisuseWithoutVertexList) {
  Graph g(2);
  EXPECT_EQ(message_of([&] { (void)g.GetVertex(0); }), msg::GetVertexOutOfRange)
      << "no vertex list holds no values";
  EXPECT_THROW((void)g.GetVertex(-1), qorvan::rtl::EArgumentOutOfRangeException);
  EXPECT_THROW(g.AddVertex(1), qorvan::rtl::EArgumentOutOfRangeException);
  // The failed AddVertex must not leave a slot behind, or slots and values would no longer match.
  EXPECT_EQ(g.MaxVertexId(), 1) << "unchanged";
  // A derived graph has no vertex list either, so AddVertex fails on it in the same way.
  const auto derived = g.SubGraphFrom(0);
  EXPECT_THROW(derived->AddVertex(1), qorvan::rtl::EArgumentOutOfRangeException);
  EXPECT_THROW(Graph(std::unique_ptr<Graph::TVertexList>()),
               qorvan::rtl::EArgumentOutOfRangeException);
}

}  // namespace

// AddEdge's repeat test against the plain linear scan, on long lists (the
// vector scans' main loops) and short ones.
namespace {

using graphs_reference::PlainGraph;
using graphs_reference::lists_of;

// Random edges with many repeats: AStarts start vertices over AVerts slots,
// targets drawn from a small pool so that most edges come back.
void check_random(std::uint32_t ASeed, std::int32_t AVerts, std::int32_t AStarts,
                  std::int32_t APool, std::int32_t AEdges) {
  std::mt19937 rng(ASeed);
  std::uniform_int_distribution<std::int32_t> start(0, AStarts - 1);
  std::uniform_int_distribution<std::int32_t> dest(0, APool - 1);
  // Reaches two ids past either end but covers the valid ones as well, so an odd edge may still be
  // legal. The model's answer, not the odd flag, decides whether an error is expected.
  std::uniform_int_distribution<std::int32_t> wild(-2, AVerts + 1);
  Graph g(AVerts);
  PlainGraph ref{std::vector<Ids>(static_cast<std::size_t>(AVerts)), 0};
  for (std::int32_t k = 0; k < AEdges; ++k) {
    // One edge in 50 has an end outside the graph.
    const bool odd = k % 50 == 0;
    const std::int32_t s = odd ? wild(rng) : start(rng);
    const std::int32_t d = odd ? wild(rng) : dest(rng);
    // The model goes first: true means the graph must accept the call without raising, which
    // includes repeats and self-loops that store nothing.
    if (ref.AddEdge(s, d)) {
      g.AddEdge(s, d);
    } else {
      EXPECT_EQ(message_of([&] { g.AddEdge(s, d); }), msg::AddEdgeOutOfRange);
    }
  }
  EXPECT_EQ(lists_of(g), ref.Lists);
}

}  // namespace

TEST(DirectedGraphDuplicates, RandomSequencesMatchPlainScan) {
  // Starts limits the start vertices and so sets how long the lists grow; Pool limits the targets
  // and so sets how often an edge repeats. For example, 2 starts with a pool of 40 leave at most
  // 39 ordinary targets per list, as the start itself is never stored.
  struct Case { std::uint32_t Seed; std::int32_t Verts, Starts, Pool, Edges; const char* Why; };
  const Case cases[] = {
      {1, 50, 50, 50, 4000, "dense: every list ends up full, most edges repeat"},
      {2, 3000, 3, 3000, 20000, "three hubs with long lists of up to 3000 targets"},
      {3, 1000, 1000, 1000, 6000, "sparse: lists stay short and are scanned"},
      {4, 200, 2, 40, 5000, "lists hover around 32 targets, where the widest scan starts"},
      {5, 2, 2, 2, 50, "two slots: only 0->1 and 1->0 exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    check_random(c.Seed, c.Verts, c.Starts, c.Pool, c.Edges);
  }
}

TEST(DirectedGraphDuplicates, StoredOrderIsFirstInsertion) {
  Graph g(200);
  Ids expected;
  // Descending targets make the expected order differ from sorted order, so a list kept sorted
  // would fail. The second and third rounds are all repeats and must change nothing.
  for (std::int32_t v = 199; v >= 100; --v) expected.push_back(v);
  for (int round = 0; round < 3; ++round)
    for (std::int32_t v = 199; v >= 100; --v) g.AddEdge(0, v);
  EXPECT_EQ(slots(g)[0], expected);
}

// Every change to a long list made around AddEdge, through AdjList or
// AddEdgeNoErr, must be seen by the next duplicate test.
TEST(DirectedGraphDuplicates, ChangesOutsideAddEdgeAreSeen) {
  using Change = void (*)(TVertexIdList&);
  // The changes are plain function pointers, so the lambdas in the table cannot capture anything.
  struct Case { Change Apply; const char* Why; };
  const Case cases[] = {
      {[](TVertexIdList& l) { l.Delete(10); }, "one target removed"},
      {[](TVertexIdList& l) { l.Delete(l.Count() - 1); }, "last target removed"},
      {[](TVertexIdList& l) { l.Clear(); }, "list cleared (storage kept)"},
      {[](TVertexIdList& l) { l.Clear(); l.Add(500); }, "cleared, one other target added"},
      {[](TVertexIdList& l) { l.Add(900); l.Add(901); }, "targets appended directly"},
      {[](TVertexIdList& l) { l.Insert(0, 902); }, "target inserted at the front"},
      {[](TVertexIdList& l) { l.Delete(0); l.Add(903); }, "first removed, one appended"},
      {[](TVertexIdList& l) { l.Delete(5); l.Add(904); }, "middle removed, one appended"},
      {[](TVertexIdList& l) { l.Reverse(); }, "reversed in place"},
      {[](TVertexIdList& l) { l.Sort(); }, "sorted in place"},
      {[](TVertexIdList& l) { l[l.Count() - 1] = 905; }, "last item overwritten"},
      {[](TVertexIdList& l) { l[0] = 906; }, "first item overwritten"},
      {[](TVertexIdList& l) { l.SetCapacity(l.Count()); }, "storage moved, content same"},
      {[](TVertexIdList& l) { l = TVertexIdList{1, 2, 3}; }, "replaced by a short list"},
      {[](TVertexIdList& l) {
         TVertexIdList other;
         for (std::int32_t v = 999; v > 900; --v) other.Add(v);
         l = other;
       }, "replaced by another long list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    Graph g(1000);
    for (std::int32_t v = 1; v <= 100; ++v) g.AddEdge(0, v);
    c.Apply(*g.AdjList()[0]);
    // The model is copied after the change, so it starts from the edited list and any remembered
    // state from before the edit would show up as a difference.
    PlainGraph ref{lists_of(g), 0};
    std::mt19937 rng(9);
    std::uniform_int_distribution<std::int32_t> dest(0, 999);
    for (int k = 0; k < 3000; ++k) {
      // The first 1000 calls try every id once, so both present and absent targets are met. After
      // that each id except the self-loop 0 is stored, and the 2000 random calls must add nothing.
      const std::int32_t d = k < 1000 ? k : dest(rng);
      ref.AddEdge(0, d);
      g.AddEdge(0, d);
    }
    EXPECT_EQ(lists_of(g), ref.Lists);
  }
}

TEST(DirectedGraphDuplicates, AddEdgeNoErrInterleaved) {
  // Unchecked appends (repeats, self-loops, targets outside the graph)
  // between checked ones: the checked ones still see all stored targets.
  Graph g(300);
  PlainGraph ref{std::vector<Ids>(300), 0};
  std::mt19937 rng(4);
  std::uniform_int_distribution<std::int32_t> dest(-3, 320);
  for (int k = 0; k < 6000; ++k) {
    const std::int32_t s = k % 3;
    const std::int32_t d = dest(rng);
    // Since 3 and 7 share no factor, the unchecked appends reach all three slots in turn.
    if (k % 7 == 0) {
      g.AddEdgeNoErr(s, d);
      // Pushed straight into the model's list, bypassing its checks just as AddEdgeNoErr does.
      ref.Lists[static_cast<std::size_t>(s)].push_back(d);
    } else if (ref.AddEdge(s, d)) {
      g.AddEdge(s, d);
    } else {
      EXPECT_EQ(message_of([&] { g.AddEdge(s, d); }), msg::AddEdgeOutOfRange);
    }
  }
  EXPECT_EQ(lists_of(g), ref.Lists);
}

TEST(DirectedGraphDuplicates, DerivedGraphsStartConsistent) {
  // A long list copied into a derived graph (the finder's Reset cuts the
  // graph with SubGraphFrom) must reject its own repeats there.
  Graph g(500);
  for (std::int32_t v = 1; v < 500; ++v) g.AddEdge(0, v);
  for (std::int32_t v = 2; v < 500; ++v) g.AddEdge(1, v);
  struct Case { std::unique_ptr<Graph> Derived; std::int32_t Slot; const char* Why; };
  Case cases[] = {
      {g.SubGraphFrom(1), 1, "SubGraphFrom"},
      {g.CloneAdjcent(), 0, "CloneAdjcent"},
      {g.Construct([] { TVertexIdList all; for (std::int32_t v = 0; v < 500; ++v) all.Add(v); return all; }()),
       0, "Construct"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.Why);
    // Passing the derived graph's LowestId gives the model the same lower limit on ids.
    PlainGraph ref{lists_of(*c.Derived), c.Derived->LowestId()};
    // Each target tried is either the slot's own id or already in the copied list, so no call may
    // raise or append.
    for (std::int32_t v = c.Derived->LowestId(); v < 500; ++v) {
      ASSERT_TRUE(ref.AddEdge(c.Slot, v));
      c.Derived->AddEdge(c.Slot, v);
    }
    EXPECT_EQ(lists_of(*c.Derived), ref.Lists);
  }
  // The source graph is untouched by all of it and still rejects repeats.
  const auto before = lists_of(g);
  for (std::int32_t v = 0; v < 500; ++v) g.AddEdge(0, v);
  EXPECT_EQ(lists_of(g), before);
}

TEST(DirectedGraphDuplicates, AddVertexSlotsRejectRepeatsToo) {
  auto verts = std::make_unique<Graph::TVertexList>(Graph::TVertexList{0, 1});
  Graph g(std::move(verts));
  // Gives 102 vertices, ids 0 to 101. The slots filled below, 90 to 101, were all made by
  // AddVertex with room for 8 targets, so their lists also have to grow while repeats are being
  // tested.
  for (std::int32_t v = 0; v < 100; ++v) g.AddVertex(v);
  PlainGraph ref{lists_of(g), 0};
  for (int round = 0; round < 2; ++round)
    for (std::int32_t s = 90; s < 102; ++s)
      for (std::int32_t d = 0; d < 102; ++d) {
        ref.AddEdge(s, d);
        g.AddEdge(s, d);
      }
  EXPECT_EQ(lists_of(g), ref.Lists);
}

TEST(DirectedGraphDuplicates, ListCutShortThenRegrownIsScannedAsItIs) {
  // The list reaches 32 targets (a repeat, nothing appended), is cut to 20
  // through AdjList, and regrown by AddEdge to 32 targets with the same
  // first and last target in the same storage: the cut targets are gone.
  Graph g(200);
  for (std::int32_t v = 1; v <= 32; ++v) g.AddEdge(0, v);
  g.AddEdge(0, 5);
  TVertexIdList& list = *g.AdjList()[0];
  list.DeleteRange(20, 12);  // drops 21 .. 32
  // Eleven new targets bring the 20 that were kept to 31, and adding 32 next makes 32 again, with
  // 1 first and 32 last as before the cut.
  for (std::int32_t v = 40; v <= 50; ++v) g.AddEdge(0, v);
  g.AddEdge(0, 32);
  ASSERT_EQ(list.Count(), 32);
  PlainGraph ref{lists_of(g), 0};
  // Targets 21 to 31 were cut, so they must be appended again; a test that relied on the earlier
  // content would wrongly treat them as present.
  for (std::int32_t v = 0; v < 60; ++v) {
    ref.AddEdge(0, v);
    g.AddEdge(0, v);
  }
  EXPECT_EQ(lists_of(g), ref.Lists);
}

// The constructors make their empty lists in shared blocks; each list must
// still behave, and be freed, like a list of its own.
namespace {

// A derived graph that moves slots in and out of FAdjList, as a host's
// subclass may.
class SlotMover : public Graph {
 public:
  using Graph::Graph;
  // Hands ownership to the caller and removes the slot, so later slots move down by one and
  // MaxVertexId shrinks.
  std::unique_ptr<TVertexIdList> Take(std::int32_t AIndex) { return FAdjList.ExtractAt(AIndex); }
  void Put(std::unique_ptr<TVertexIdList> AList) { FAdjList.Add(std::move(AList)); }
  // ACount is the number of slots that remain, not the number removed; the lists past it are
  // freed.
  void Drop(std::int32_t ACount) { FAdjList.SetCount(ACount); }
};

}  // namespace

TEST(DirectedGraphSlots, EverySlotIsItsOwnEmptyList) {
  // Block boundaries: one slot, a block less one, exactly one, one more,
  // several with a partial last block; both constructors.
  for (const std::int32_t n : {1, 1023, 1024, 1025, 3000, 5000}) {
    SCOPED_TRACE(n);
    auto verts = std::make_unique<Graph::TVertexList>();
    for (std::int32_t v = 0; v < n; ++v) verts->Add(v);
    // Both constructors get the same slot count and the same edges, so one loop can check them
    // against equal models. The third target repeats the first, so every slot also meets a repeat.
    // With n = 1 every target is a self-loop and the list stays empty.
    Graph by_count(n);
    Graph by_values(std::move(verts));
    for (Graph* g : {&by_count, &by_values}) {
      ASSERT_EQ(g->AdjList().Count(), n);
      PlainGraph ref{std::vector<Ids>(static_cast<std::size_t>(n)), 0};
      for (std::int32_t v = 0; v < n; ++v) {
        // A ring plus a chord every seventh vertex, written through each slot.
        for (const std::int32_t d : {(v + 1) % n, (v + 7) % n, (v + 1) % n}) {
          ref.AddEdge(v, d);
          g->AddEdge(v, d);
        }
      }
      EXPECT_EQ(lists_of(*g), ref.Lists);
    }
  }
}

TEST(DirectedGraphSlots, SlotsOutliveOrLeaveTheirGraph) {
  // Declared outside the inner scope so that these lists outlive both graphs.
  std::unique_ptr<TVertexIdList> kept;
  std::vector<std::unique_ptr<TVertexIdList>> moved;
  {
    SlotMover a(2100);
    // Declared after a, so it is destroyed first, while a still holds lists from the first block,
    // which b shares through the list it was given.
    SlotMover b(0);
    a.AddEdge(1500, 3);
    kept = a.Take(1500);       // middle of the second block
    b.Put(a.Take(0));          // into another graph, which dies first
    b.Put(a.Take(a.MaxVertexId()));
    a.Drop(1030);              // frees the rest of the second and all of the third block
    // Each Take shifts the rest down, so indexes 0, 1 and 2 pick alternate slots rather than three
    // neighbours.
    for (std::int32_t k = 0; k < 3; ++k) moved.push_back(a.Take(k));
    a.AddEdge(5, 6);
  }
  // The blocks are kept while one of their lists lives.
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->Vector(), Ids({3}));
  // Growing the list after its graph is gone shows that it still works on its own: one old target
  // plus 100 new ones.
  for (std::int32_t v = 0; v < 100; ++v) kept->Add(v);
  EXPECT_EQ(kept->Count(), 101);
  for (auto& list : moved) list->Add(1);
  moved.clear();
  kept.reset();
}

TEST(DirectedGraphSlots, ListsOfOneBlockFreedOnTwoThreads) {
  for (int round = 0; round < 20; ++round) {
    // 1024 slots fill exactly one block, so both threads release lists of the same block and
    // either may be the one to free it. Repeating the round varies which thread finishes last.
    auto g = std::make_unique<SlotMover>(1024);
    std::vector<std::unique_ptr<TVertexIdList>> half;
    // Taking from the end avoids shifting the slots that stay, and leaves 512 lists on each side.
    for (std::int32_t k = 0; k < 512; ++k) half.push_back(g->Take(g->MaxVertexId()));
    std::thread other([&half] { half.clear(); });
    g.reset();
    // Must run before the round ends, because the thread works on the local vector and destroying
    // a joinable thread terminates the program.
    other.join();
  }
}
