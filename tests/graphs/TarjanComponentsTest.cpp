#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "GraphReference.hpp"
#include "qorvan/CycleFinder.hpp"

namespace {

using graphs_reference::closure_components;

using qorvan::CycleFinder::TDirectedGraph;
using qorvan::CycleFinder::TTarjanComponents;
using qorvan::CycleFinder::TVertexIdList;
using qorvan::rtl::TObjectList;
using Graph = TDirectedGraph<std::int32_t>;
using Ids = std::vector<std::int32_t>;
using Edges = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Edge order matters: targets are tried in the order they were added. With 0->1 before 0->2 and
// both returning to 0, the component is {0, 2, 1}; adding 0->2 first would give {0, 1, 2}.
std::unique_ptr<Graph> make_graph(std::int32_t ANum, const Edges& AEdges) {
  auto g = std::make_unique<Graph>(ANum);
  for (const auto& [from, to] : AEdges) g->AddEdge(from, to);
  return g;
}

// Copies the lists unsorted, so a comparison also checks the order of the components and of the
// vertices inside them.
std::vector<Ids> components(const TTarjanComponents& AFinder) {
  std::vector<Ids> out;
  for (const TVertexIdList* c : AFinder.SCCs()) out.push_back(c->Vector());
  return out;
}

// The search exactly as first described: every time a vertex is back on top
// its list is rescanned from the head. Kept plain on purpose; the finder must
// give the same components in the same order and the same discovery numbers.
struct LiteralSearch {
  // visited is set when a vertex gets its number, scc_found when its component is closed; between
  // the two the vertex is on the current path or waits in the queue.
  std::vector<bool> visited, scc_found;
  std::vector<std::int32_t> lowlink, dfn;
  // Last number handed out. Starting at -1 gives the first vertex 0 and makes top_low + 1 the
  // number of vertices reached, which the random test uses.
  std::int32_t top_low = -1;
  std::vector<Ids> result;

  LiteralSearch(const Graph& AGraph, std::int32_t ALeast) { search_again(AGraph, ALeast); }
  // A later call on the same finder: the graph may have gained slots, which
  // start undiscovered; vertices already in a component stay there.
  void search_again(const Graph& AGraph, std::int32_t ALeast) {
    const std::size_t n = static_cast<std::size_t>(AGraph.MaxVertexId() + 1);
    visited.resize(n, false);
    scc_found.resize(n, false);
    lowlink.resize(n, 0);
    dfn.resize(n, 0);
    for (std::int32_t i = AGraph.LowestId(); i <= AGraph.MaxVertexId(); ++i) {
      if (!scc_found[static_cast<std::size_t>(i)]) from_root(AGraph, i, ALeast);
    }
  }
  static std::size_t at(std::int32_t v) { return static_cast<std::size_t>(v); }
  void from_root(const Graph& AGraph, std::int32_t ARoot, std::int32_t ALeast) {
    TVertexIdList stack;
    TVertexIdList queue;
    stack.Add(ARoot);
    while (stack.Count() > 0) {
      const std::int32_t v = stack.Last();
      if (!visited[at(v)]) {
        dfn[at(v)] = ++top_low;
        visited[at(v)] = true;
      }
      const TVertexIdList& adj = *AGraph.AdjList()[v];
      bool pushed = false;
      for (const std::int32_t w : adj) {
        if (!visited[at(w)]) {
          stack.Add(w);
          pushed = true;
          break;
        }
      }
      if (pushed) continue;
      lowlink[at(v)] = dfn[at(v)];
      for (const std::int32_t w : adj) {
        if (scc_found[at(w)]) continue;
        if (dfn[at(w)] > dfn[at(v)]) {
          lowlink[at(v)] = std::min(lowlink[at(v)], lowlink[at(w)]);
        } else {
          lowlink[at(v)] = std::min(lowlink[at(v)], dfn[at(w)]);
        }
      }
      stack.Delete(stack.Count() - 1);
      if (lowlink[at(v)] == dfn[at(v)]) {
        scc_found[at(v)] = true;
        Ids comp{v};
        while (queue.Count() > 0 && dfn[at(queue.Last())] > dfn[at(v)]) {
          const std::int32_t u = queue.Last();
          queue.Delete(queue.Count() - 1);
          scc_found[at(u)] = true;
          comp.push_back(u);
        }
        if (static_cast<std::int32_t>(comp.size()) > ALeast) result.push_back(comp);
      } else {
        queue.Add(v);
      }
    }
  }
};

TEST(TarjanComponents, Table) {
  struct Case {
    std::int32_t Num;
    Edges E;
    std::int32_t Least;
    // Components in the exact order of discovery; Lowest below is the vertex count when no
    // component was kept.
    std::vector<Ids> Want;
    bool Sole;
    std::int32_t Lowest;
    Ids LowestComp;
    const char* Why;
  };
  const Case cases[] = {
      {0, {}, 0, {}, false, 0, {}, "no slots"},
      {2, {}, 0, {{0}, {1}}, false, 0, {0}, "single vertices kept with leastNum 0"},
      {2, {}, 1, {}, false, 2, {}, "single vertices dropped with leastNum 1"},
      {3, {{0, 1}, {1, 2}, {2, 0}}, 1, {{0, 1, 2}}, true, 0, {0, 1, 2}, "one cycle"},
      {3, {{0, 2}, {2, 1}, {1, 0}}, 1, {{0, 2, 1}}, true, 0, {0, 2, 1}, "cycle in other order"},
      {3, {{0, 1}, {0, 2}, {1, 0}, {2, 0}}, 1, {{0, 2, 1}}, false, 0, {0, 2, 1},
       "2 discovered third but stands second"},
      {3, {{0, 1}, {1, 0}, {1, 2}, {2, 1}}, 1, {{0, 1, 2}}, true, 0, {0, 1, 2},
       "strongly connected, walked as one path"},
      {5, {{0, 1}, {1, 0}, {1, 2}, {2, 3}, {3, 2}, {3, 4}}, 0, {{4}, {2, 3}, {0, 1}}, false, 0,
       {0, 1}, "reverse topological order"},
      {5, {{0, 1}, {1, 0}, {1, 2}, {2, 3}, {3, 2}, {3, 4}}, 1, {{2, 3}, {0, 1}}, false, 0,
       {0, 1}, "small components dropped"},
      {4, {{1, 2}, {2, 1}}, 0, {{0}, {1, 2}, {3}}, false, 0, {0}, "roots in increasing order"},
      {6, {{0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 4}, {4, 5}, {5, 3}}, 1, {{3, 4, 5}, {0, 1, 2}},
       false, 0, {0, 1, 2}, "two cycles joined by a bridge"},
      {3, {{0, 1}, {1, 2}, {2, 0}}, -1, {{0, 1, 2}}, true, 0, {0, 1, 2}, "negative leastNum"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    const auto g = make_graph(c.Num, c.E);
    TTarjanComponents t(*g, c.Least);
    EXPECT_TRUE(t.SCCs().Count() == 0 && !t.IsSoleCircuit()) << "prepared state";
    // The 42 is a marker already in the list, to show that components are added after existing
    // content.
    TVertexIdList scc{42};
    // Before any search there is no component, and the answer is the vertex count, one past the
    // last vertex.
    EXPECT_EQ(t.GetLowestIdComponent(scc), c.Num);
    EXPECT_EQ(&t.GetStrongConnectedCompnents(), &t);
    EXPECT_EQ(components(t), c.Want);
    EXPECT_EQ(t.IsSoleCircuit(), c.Sole);
    EXPECT_EQ(t.GetLowestIdComponent(scc), c.Lowest);
    Ids want_scc{42};
    want_scc.insert(want_scc.end(), c.LowestComp.begin(), c.LowestComp.end());
    EXPECT_EQ(scc.Vector(), want_scc) << "appended, not replaced";
    t.GetStrongConnectedCompnents();
    EXPECT_EQ(components(t), c.Want) << "a second search adds nothing";
  }
}

// Reset(3) leaves the cycle 3, 4, 5 alone. Reset(1) cuts 2->0, so 1 and 2 become single vertices,
// dropped with leastNum 1; they still count as vertices, which is why the circuit is sole only for
// node 3.
TEST(TarjanComponents, ResetCutsTheGraph) {
  const Edges e{{0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 4}, {4, 5}, {5, 3}};
  for (const std::int32_t node : {3, 1}) {
    SCOPED_TRACE(node);
    const auto g = make_graph(6, e);
    TTarjanComponents t(*g, 1);
    t.GetStrongConnectedCompnents();
    t.Reset(node);
    EXPECT_NE(t.Graph(), g.get());
    EXPECT_EQ(t.Graph()->LowestId(), node);
    EXPECT_EQ(t.SCCs().Count(), 0) << "prepared again";
    t.GetStrongConnectedCompnents();
    EXPECT_EQ(components(t), (std::vector<Ids>{{3, 4, 5}}));
    TVertexIdList scc;
    EXPECT_EQ(t.GetLowestIdComponent(scc), 3);
    EXPECT_EQ(t.IsSoleCircuit(), node == 3);
    t.Reset(4);  // frees the graph made by the first Reset (checked by ASan)
    // From 4 upward only 4->5 is left, since 5->3 leads below the lowest vertex: no cycle, and the
    // lowest id is the vertex count 6.
    t.GetStrongConnectedCompnents();
    EXPECT_EQ(t.SCCs().Count(), 0);
    EXPECT_EQ(t.GetLowestIdComponent(scc), 6);
  }
}

TEST(TarjanComponents, AGraphHandedOverIsFreedByReset) {
  // The host loop of a cycle search hands its graph to the finder and never
  // frees it itself; Reset replaces (and frees) it. ASan checks the frees.
  auto g = make_graph(4, {{0, 1}, {1, 0}, {2, 3}, {3, 2}});
  // Taken before the move, which leaves g empty; it serves only to compare identity.
  const Graph* handed = g.get();
  TTarjanComponents t(std::move(g), 1);
  EXPECT_EQ(t.Graph(), handed);
  t.GetStrongConnectedCompnents();
  EXPECT_EQ(components(t), (std::vector<Ids>{{0, 1}, {2, 3}}));
  t.Reset(2);
  EXPECT_NE(t.Graph(), handed);
  t.GetStrongConnectedCompnents();
  EXPECT_EQ(components(t), (std::vector<Ids>{{2, 3}}));
  EXPECT_THROW(TTarjanComponents(std::unique_ptr<Graph>(), 1),
               qorvan::rtl::EArgumentOutOfRangeException);
}

// The check has to come before the old graph and components are dropped: both are still there
// after the exception.
TEST(TarjanComponents, NegativeResetChangesNothing) {
  const auto g = make_graph(3, {{0, 1}, {1, 0}});
  TTarjanComponents t(*g, 1);
  t.GetStrongConnectedCompnents();
  EXPECT_THROW(t.Reset(-1), qorvan::rtl::EArgumentOutOfRangeException);
  EXPECT_EQ(t.Graph(), g.get());
  EXPECT_EQ(components(t), (std::vector<Ids>{{0, 1}}));
}

// Only a strictly longer list replaces the best so far: lengths 1, 2, 2 give index 1. A null entry
// raises.
TEST(GetLongestComponent, Table) {
  struct Case { std::vector<Ids> Lists; std::int32_t Want; const char* Why; };
  const Case cases[] = {
      {{}, -1, "no lists"},
      {{{}, {}}, 0, "two empty lists: the first"},
      {{{1}, {1, 2}, {3, 4}}, 1, "first of the longest"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    TObjectList<TVertexIdList> lists;
    for (const Ids& l : c.Lists) {
      auto item = std::make_unique<TVertexIdList>();
      for (const std::int32_t v : l) item->Add(v);
      lists.Add(std::move(item));
    }
    EXPECT_EQ(TTarjanComponents::GetLongestComponent(lists), c.Want);
  }
  TObjectList<TVertexIdList> with_null;
  with_null.Add(nullptr);
  EXPECT_THROW((void)TTarjanComponents::GetLongestComponent(with_null),
               qorvan::rtl::EArgumentOutOfRangeException);
}

TEST(TarjanComponents, AgreesWithLiteralSearchAndClosure) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 400; ++round) {
    const std::int32_t n = std::uniform_int_distribution<std::int32_t>(1, 12)(rng);
    const std::int32_t edges = std::uniform_int_distribution<std::int32_t>(0, 3 * n)(rng);
    std::uniform_int_distribution<std::int32_t> vertex(0, n - 1);
    auto g = std::make_unique<Graph>(n);
    for (std::int32_t k = 0; k < edges; ++k) g->AddEdge(vertex(rng), vertex(rng));
    // Cycles through 0, 1 and 2, so single vertices and pairs are kept in some rounds and dropped
    // in others.
    const std::int32_t least = round % 3;
    const std::int32_t from = vertex(rng);
    SCOPED_TRACE(testing::Message() << "round " << round);

    TTarjanComponents t(*g, least);
    t.GetStrongConnectedCompnents();
    LiteralSearch lit(*g, least);
    ASSERT_EQ(components(t), lit.result);
    std::set<std::set<std::int32_t>> got;
    // The closure knows no order, so the lists become sets here; order was settled by the
    // comparison above.
    for (const Ids& c : lit.result) got.insert(std::set<std::int32_t>(c.begin(), c.end()));
    ASSERT_EQ(got, closure_components(*g, least));

    t.Reset(from);
    t.GetStrongConnectedCompnents();
    LiteralSearch lit_sub(*t.Graph(), least);
    ASSERT_EQ(components(t), lit_sub.result);
    // Recomputes the circuit answer from the reference: one component holding every remaining
    // vertex, with no other vertex numbered, and listed in discovery order.
    bool sole = lit_sub.result.size() == 1 &&
                static_cast<std::int32_t>(lit_sub.result[0].size()) == t.Graph()->VertexCount() &&
                lit_sub.top_low + 1 == static_cast<std::int32_t>(lit_sub.result[0].size());
    // Position i must hold discovery number i. {0, 2, 1} with numbers 0, 2, 1 fails at position 1,
    // although the graph is strongly connected.
    for (std::size_t i = 0; sole && i < lit_sub.result[0].size(); ++i) {
      sole = lit_sub.dfn[static_cast<std::size_t>(lit_sub.result[0][i])] ==
             static_cast<std::int32_t>(i);
    }
    ASSERT_EQ(t.IsSoleCircuit(), sole);
  }
}

// What IsSoleCircuit must say, from the literal search's result and dfn.
bool literal_sole(const LiteralSearch& ALit, const Graph& AGraph) {
  if (ALit.result.size() != 1) return false;
  const Ids& c = ALit.result[0];
  if (static_cast<std::int32_t>(c.size()) != AGraph.VertexCount()) return false;
  if (ALit.top_low + 1 != static_cast<std::int32_t>(c.size())) return false;
  for (std::size_t i = 0; i < c.size(); ++i) {
    if (ALit.dfn[static_cast<std::size_t>(c[i])] != static_cast<std::int32_t>(i)) return false;
  }
  return true;
}

TEST(TarjanComponents, StoredRepeatsSelfLoopsAndLongListsMatchLiteral) {
  // Lists as AddEdgeNoErr stores them (repeats, self-loops), dense enough
  // that vertices come back to the top often, on graphs with long paths and
  // cycles of every size; then the same lists edited by the host between
  // two finders.
  std::mt19937 rng(777);
  for (int round = 0; round < 150; ++round) {
    const std::int32_t n = std::uniform_int_distribution<std::int32_t>(1, 80)(rng);
    std::uniform_int_distribution<std::int32_t> vertex(0, n - 1);
    Graph g(n);
    const std::int32_t per_vertex = round % 4;
    for (std::int32_t v = 0; v < n; ++v) {
      if (round % 3 == 0) g.AddEdgeNoErr(v, (v + 1) % n);  // a ring under the rest
      for (std::int32_t k = 0; k < per_vertex; ++k) g.AddEdgeNoErr(v, vertex(rng));
      if (round % 5 == 0) g.AddEdgeNoErr(v, v);
    }
    const std::int32_t least = round % 3 - 1;
    SCOPED_TRACE(testing::Message() << "round " << round << " n " << n);
    {
      TTarjanComponents t(g, least);
      t.GetStrongConnectedCompnents();
      const LiteralSearch lit(g, least);
      ASSERT_EQ(components(t), lit.result);
      ASSERT_EQ(t.IsSoleCircuit(), literal_sole(lit, g));
    }
    // The host reorders and edits some lists; a new finder sees them as
    // they are now.
    for (std::int32_t v = 0; v < n; v += 3) {
      TVertexIdList& list = *g.AdjList()[v];
      list.Reverse();
      if (list.Count() > 0) list[0] = vertex(rng);
    }
    TTarjanComponents t(g, least);
    t.GetStrongConnectedCompnents();
    const LiteralSearch lit(g, least);
    ASSERT_EQ(components(t), lit.result);
    ASSERT_EQ(t.IsSoleCircuit(), literal_sole(lit, g));
  }
}

TEST(TarjanComponents, FailedSearchThenRepairedMatchesFreshFinder) {
  // A cycle through every vertex, with a stored target outside the graph at
  // the end of the path: the search raises after discovering everything.
  // Once repaired, the same finder gives what a fresh one gives, discovery
  // numbers included (IsSoleCircuit reads them). The larger cycles are
  // searched through a copy of the lists, the largest with its working
  // arrays in two blocks.
  struct Case {
    std::int32_t n;
    std::int32_t bad_past_end;  // the bad target is n + this
  };
  for (const Case c : {Case{50, 7}, Case{1 << 17, 0}, Case{1 << 17, -(1 << 17) - 1}, Case{1250000, 7}}) {
    const std::int32_t n = c.n;
    SCOPED_TRACE(testing::Message() << "n " << n << " bad " << n + c.bad_past_end);
    Graph g(n);
    for (std::int32_t v = 0; v < n; ++v) g.AddEdgeNoErr(v, (v + 1) % n);
    g.AddEdgeNoErr(n - 1, n + c.bad_past_end);
    TTarjanComponents t(g, 1);
    EXPECT_THROW(t.GetStrongConnectedCompnents(), qorvan::rtl::EArgumentOutOfRangeException);
    EXPECT_EQ(t.SCCs().Count(), 0);
    EXPECT_FALSE(t.IsSoleCircuit());
    g.AdjList()[n - 1]->Delete(1);
    t.GetStrongConnectedCompnents();
    TTarjanComponents fresh(g, 1);
    fresh.GetStrongConnectedCompnents();
    EXPECT_EQ(components(t), components(fresh));
    EXPECT_EQ(components(t), LiteralSearch(g, 1).result);
    EXPECT_TRUE(t.IsSoleCircuit());
    EXPECT_TRUE(fresh.IsSoleCircuit());
  }
}

TEST(TarjanComponents, LargeGraphsMatchLiteral) {
  // Graphs large enough that the search copies the lists: random lists as
  // AddEdgeNoErr stores them (repeats, self-loops), over a ring or not, and
  // long lists next to short ones. Each is checked on a first call, after
  // the host edits lists between finders, on a later call after the graph
  // gained vertices, and with a bad target in a slot below LowestId that
  // the search never reaches.
  struct Case {
    std::int32_t n;
    std::int32_t per_vertex;
    bool ring;
    bool self_loops;
    std::int32_t least;
  };
  // The last two have enough vertices that a later call copies the lists
  // too, with the assigned slots' lists left out.
  const Case cases[] = {
      {70000, 4, false, true, 0},
      {70000, 3, true, false, 1},
      {270000, 1, false, false, -1},  // short lists: mostly components of one
      {300000, 0, true, true, 0},     // one cycle with chords from a few long lists
  };
  std::mt19937 rng(4242);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "n " << c.n << " per vertex " << c.per_vertex);
    std::uniform_int_distribution<std::int32_t> vertex(0, c.n - 1);
    auto values = std::make_unique<Graph::TVertexList>();
    for (std::int32_t v = 0; v < c.n; ++v) values->Add(v);
    Graph g(std::move(values));
    for (std::int32_t v = 0; v < c.n; ++v) {
      if (c.ring) g.AddEdgeNoErr(v, (v + 1) % c.n);
      for (std::int32_t k = 0; k < c.per_vertex; ++k) g.AddEdgeNoErr(v, vertex(rng));
      if (c.self_loops && v % 7 == 0) g.AddEdgeNoErr(v, v);
      if (v % 5000 == 0) {
        for (std::int32_t k = 0; k < 300; ++k) g.AddEdgeNoErr(v, vertex(rng));
      }
    }
    {
      TTarjanComponents t(g, c.least);
      t.GetStrongConnectedCompnents();
      const LiteralSearch lit(g, c.least);
      ASSERT_EQ(components(t), lit.result);
      ASSERT_EQ(t.IsSoleCircuit(), literal_sole(lit, g));
    }
    for (std::int32_t v = 0; v < c.n; v += 3) {
      TVertexIdList& list = *g.AdjList()[v];
      list.Reverse();
      if (list.Count() > 0) list[0] = vertex(rng);
    }
    TTarjanComponents t(g, c.least);
    t.GetStrongConnectedCompnents();
    LiteralSearch lit(g, c.least);
    ASSERT_EQ(components(t), lit.result);
    ASSERT_EQ(t.IsSoleCircuit(), literal_sole(lit, g));

    // New vertices reach old ones and are reached from them; the old ones
    // are assigned already and are not entered again.
    for (std::int32_t k = 0; k < 3; ++k) g.AddVertex(c.n + k);
    g.AddEdgeNoErr(c.n, c.n + 1);
    g.AddEdgeNoErr(c.n + 1, c.n);
    g.AddEdgeNoErr(c.n + 1, 0);
    g.AddEdgeNoErr(c.n + 2, c.n + 2);
    g.AddEdgeNoErr(0, c.n + 2);
    t.GetStrongConnectedCompnents();
    lit.search_again(g, c.least);
    ASSERT_EQ(components(t), lit.result);
    ASSERT_EQ(t.IsSoleCircuit(), literal_sole(lit, g));

    // Below LowestId a slot is searched only when reached: its bad target
    // is never met.
    TTarjanComponents cut(g, c.least);
    cut.Reset(2);
    cut.Graph()->AddEdgeNoErr(0, -5);
    cut.Graph()->AddEdgeNoErr(1, c.n + 50);
    cut.GetStrongConnectedCompnents();
    const LiteralSearch lit_cut(*cut.Graph(), c.least);
    ASSERT_EQ(components(cut), lit_cut.result);
    ASSERT_EQ(cut.IsSoleCircuit(), literal_sole(lit_cut, *cut.Graph()));
  }
}

TEST(TarjanComponents, HubRescanMatchesLiteral) {
  // High degree with back edges: vertices return to the top many times.
  auto g = std::make_unique<Graph>(300);
  // 7 and 297 share no factor, so each hub points at every vertex from 3 to 299 once, in a
  // shuffled order; the edges to v % 3 then tie everything into one component.
  for (std::int32_t hub = 0; hub < 3; ++hub)
    for (std::int32_t v = 3; v < 300; ++v) g->AddEdge(hub, (v * 7 + hub) % 297 + 3);
  for (std::int32_t v = 3; v < 300; ++v) g->AddEdge(v, v % 3);
  TTarjanComponents t(*g, 0);
  t.GetStrongConnectedCompnents();
  EXPECT_EQ(components(t), LiteralSearch(*g, 0).result);
  EXPECT_EQ(t.SCCs().Count(), 1);
}

TEST(TarjanComponents, DeepCycleNeedsNoRecursion) {
  const std::int32_t n = 1000000;
  Graph g(n);
  // The modulo closes the cycle from the last vertex to 0. The path grows to a million vertices
  // before anything closes, deeper than one call frame per vertex could be expected to go.
  for (std::int32_t v = 0; v < n; ++v) g.AddEdgeNoErr(v, (v + 1) % n);
  TTarjanComponents t(g, 1);
  t.GetStrongConnectedCompnents();
  ASSERT_EQ(t.SCCs().Count(), 1);
  EXPECT_EQ(t.SCCs()[0]->Count(), n);
  EXPECT_EQ((*t.SCCs()[0])[1], 1) << "walked as one path: discovery order";
  EXPECT_TRUE(t.IsSoleCircuit());
}

TEST(TarjanComponents, TargetOutsideTheGraphRaisesAndChangesNothing) {
  for (const std::int32_t bad : {3, -1}) {
    SCOPED_TRACE(bad);
    Graph g(3);
    g.AddEdge(0, 1);
    g.AddEdge(1, 0);
    // AddEdge would refuse this target; AddEdgeNoErr stores it. Vertex 2 is searched last, so the
    // failure comes after {0, 1} has closed.
    g.AddEdgeNoErr(2, bad);
    TTarjanComponents t(g, 0);
    EXPECT_THROW(t.GetStrongConnectedCompnents(), qorvan::rtl::EArgumentOutOfRangeException);
    EXPECT_EQ(t.SCCs().Count(), 0) << "the component {0, 1} found first is undone";
    EXPECT_FALSE(t.IsSoleCircuit());
    // Once the list is repaired the search runs as on a fresh finder.
    g.AdjList()[2]->Clear();
    t.GetStrongConnectedCompnents();
    EXPECT_EQ(components(t), (std::vector<Ids>{{0, 1}, {2}}));
    EXPECT_EQ(components(t), LiteralSearch(g, 0).result);
  }
}

TEST(TarjanComponents, GraphGrowingAfterCreate) {
  Graph g(std::make_unique<Graph::TVertexList>(Graph::TVertexList{5, 6}));
  g.AddEdge(0, 1);
  TTarjanComponents t(g, 0);
  t.GetStrongConnectedCompnents();
  EXPECT_EQ(components(t), (std::vector<Ids>{{1}, {0}}));
  g.AddVertex(7);
  g.AddEdge(2, 0);
  g.AddEdge(1, 2);  // joins nothing: 0 and 1 are already assigned
  // Only vertex 2 is still open, so this search appends {2}. A fresh finder would see 0->1->2->0
  // and return a single component.
  t.GetStrongConnectedCompnents();
  EXPECT_EQ(components(t), (std::vector<Ids>{{1}, {0}, {2}}));
}

TEST(TarjanComponents, LowestIdComponentIntoItself) {
  const auto g = make_graph(3, {{0, 1}, {1, 2}, {2, 0}});
  TTarjanComponents t(*g, 1);
  t.GetStrongConnectedCompnents();
  TVertexIdList& own = *t.SCCs()[0];
  // Source and target are the same list, so only the three entries present at the start may be
  // copied; reading up to the growing end would not stop.
  EXPECT_EQ(t.GetLowestIdComponent(own), 0);
  EXPECT_EQ(own.Vector(), (Ids{0, 1, 2, 0, 1, 2}));
  EXPECT_FALSE(t.IsSoleCircuit()) << "the component no longer matches the graph";
  own.SetCount(3);
  // Back at three entries the size fits again, so the ids themselves are looked at, and 99 is no
  // vertex.
  own[2] = 99;
  EXPECT_THROW((void)t.IsSoleCircuit(), qorvan::rtl::EArgumentOutOfRangeException);
}

}  // namespace
