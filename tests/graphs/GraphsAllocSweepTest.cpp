// Every allocation of the graph's and the component search's operations
// made to fail in turn: the call raises std::bad_alloc, the graph, the
// finder and the lists given are as before (or, for the constructors that
// take a unique_ptr, the argument is consumed as documented), nothing leaks,
// and the call repeated without the failure gives the reference answer.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qorvan/CycleFinder.hpp"
#include "support/AllocFault.hpp"

namespace {

using qorvan::CycleFinder::TDirectedGraph;
using qorvan::CycleFinder::TTarjanComponents;
using qorvan::CycleFinder::TVertexIdList;
using qorvan::test_support::AllocFault;
using qorvan::test_support::SweepAllocations;
using Graph = TDirectedGraph<std::int32_t>;
using Ids = std::vector<std::int32_t>;
using Edges = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Everything a caller can read of a graph.
struct GraphState {
  std::vector<Ids> lists;
  Ids values;
  std::int32_t lowest = 0;
  bool operator==(const GraphState&) const = default;
};

GraphState state_of(const Graph& AGraph) {
  GraphState s;
  for (const TVertexIdList* list : AGraph.AdjList()) s.lists.push_back(list->Vector());
  // Every value, also one beyond the slots (one value per slot is kept).
  for (std::int32_t i = 0; i <= AGraph.MaxVertexId() + 2; ++i) {
    try {
      s.values.push_back(AGraph.GetVertex(i));
    } catch (const qorvan::rtl::Exception&) {
      break;  // no more values
    }
  }
  s.lowest = AGraph.LowestId();
  return s;
}

std::vector<Ids> components(const TTarjanComponents& AFinder) {
  std::vector<Ids> out;
  for (const TVertexIdList* c : AFinder.SCCs()) out.push_back(c->Vector());
  return out;
}

// A vertex list whose capacity is its count, so that AddVertex grows it.
std::unique_ptr<Graph::TVertexList> values(std::int32_t ACount) {
  auto out = std::make_unique<Graph::TVertexList>();
  out->SetCapacity(ACount);
  for (std::int32_t i = 0; i < ACount; ++i) out->Add(100 + i);
  return out;
}

// Three cycles (0 1 2), (3 4), (6 7 8 9) and a tail 5 -> 6, 10 alone.
const Edges kEdges = {{0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 4}, {4, 3}, {4, 5},
                      {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 6}, {9, 10}};

std::unique_ptr<Graph> make_graph() {
  auto g = std::make_unique<Graph>(values(11));
  for (const auto& [from, to] : kEdges) g->AddEdge(from, to);
  return g;
}

TEST(GraphsAllocSweep, Construction) {
  EXPECT_GT(SweepAllocations([](AllocFault& fault) {
              std::unique_ptr<Graph> g;
              if (!fault.Run([&] { g = std::make_unique<Graph>(40); })) {
                g = std::make_unique<Graph>(40);
              }
              EXPECT_EQ(g->AdjList().Count(), 40);
            }),
            0);
  // The list handed over is consumed, also when construction fails.
  EXPECT_GT(SweepAllocations([](AllocFault& fault) {
              std::optional<Graph> g;
              auto verts = values(40);
              if (!fault.Run([&] { g.emplace(std::move(verts)); })) {
                EXPECT_EQ(verts, nullptr);
                g.emplace(values(40));
              }
              EXPECT_EQ(g->AdjList().Count(), 40);
              EXPECT_EQ(g->GetVertex(39), 139);
            }),
            0);
}

TEST(GraphsAllocSweep, AddEdgeOnAGrowingList) {
  // A short list that grows, and a long one (scanned by the widest vector
  // loop) that grows.
  for (const std::int32_t before : {5, 40}) {
    SCOPED_TRACE(before);
    const auto make = [before] {
      auto g = std::make_unique<Graph>(values(60));
      for (std::int32_t d = 1; d <= before; ++d) g->AddEdgeNoErr(0, d);
      auto& list = *g->AdjList()[0];
      list.SetCapacity(list.Count());
      return g;
    };
    auto ref = make();
    ref->AddEdge(0, 55);
    ref->AddEdge(0, 3);  // already there
    const GraphState ref_state = state_of(*ref);
    EXPECT_GT(SweepAllocations([&](AllocFault& fault) {
                auto g = make();
                const GraphState snapshot = state_of(*g);
                if (!fault.Run([&] { g->AddEdge(0, 55); })) {
                  EXPECT_EQ(state_of(*g), snapshot);
                  g->AddEdge(0, 55);
                }
                g->AddEdge(0, 3);
                EXPECT_EQ(state_of(*g), ref_state);
              }),
              0);
  }
}

TEST(GraphsAllocSweep, AddVertexUndoesItsHalfDoneChange) {
  auto ref = make_graph();
  ref->AddVertex(7);
  const GraphState ref_state = state_of(*ref);
  // The vertex list, the new slot and the slot list all have to grow.
  EXPECT_GE(SweepAllocations([&](AllocFault& fault) {
              auto g = make_graph();
              const GraphState snapshot = state_of(*g);
              if (!fault.Run([&] { g->AddVertex(7); })) {
                EXPECT_EQ(state_of(*g), snapshot);
                g->AddVertex(7);
              }
              EXPECT_EQ(state_of(*g), ref_state);
            }),
            3);
}

TEST(GraphsAllocSweep, NewGraphsAndListsLeaveTheGraphAsItWas) {
  const auto scc = [] {
    TVertexIdList ids;
    for (const std::int32_t v : {6, 7, 8, 9}) ids.Add(v);
    return ids;
  }();
  using Call = std::function<std::vector<Ids>(const Graph&)>;
  const auto lists = [](const Graph& AGraph) { return state_of(AGraph).lists; };
  const std::vector<std::pair<std::string, Call>> calls = {
      {"SubGraphFrom", [&](const Graph& g) { return lists(*g.SubGraphFrom(3)); }},
      {"CloneAdjcent", [&](const Graph& g) { return lists(*g.CloneAdjcent()); }},
      {"Construct", [&](const Graph& g) { return lists(*g.Construct(scc)); }},
      // The results are built with push_back, not from a braced list: libc++
      // 14's vector made from a braced list leaks its buffer when copying an
      // item fails, which the sweep would count as the library's leak.
      {"InDegrees",
       [](const Graph& g) {
         std::vector<Ids> out;
         out.push_back(g.InDegrees()->Vector());
         return out;
       }},
      {"DegreeMoreThan",
       [](const Graph& g) {
         std::vector<Ids> out;
         out.push_back(Ids(1, g.DegreeMoreThan(2)));
         return out;
       }},
  };
  const auto g = make_graph();
  const GraphState snapshot = state_of(*g);
  for (const auto& entry : calls) {
    const std::string& name = entry.first;
    const auto& call = entry.second;
    SCOPED_TRACE(name);
    const std::vector<Ids> ref = call(*g);
    SweepAllocations([&](AllocFault& fault) {
      std::vector<Ids> got;
      if (!fault.Run([&] { got = call(*g); })) got = call(*g);
      EXPECT_EQ(state_of(*g), snapshot);
      EXPECT_EQ(got, ref);
    });
  }
}

TEST(GraphsAllocSweep, FirstSearch) {
  const auto g = make_graph();
  const std::vector<Ids> ref = components(TTarjanComponents(*g, 1).GetStrongConnectedCompnents());
  ASSERT_EQ(ref.size(), 3u);
  EXPECT_GT(SweepAllocations([&](AllocFault& fault) {
              std::unique_ptr<TTarjanComponents> finder;
              if (!fault.Run([&] { finder = std::make_unique<TTarjanComponents>(*g, 1); })) {
                finder = std::make_unique<TTarjanComponents>(*g, 1);
              }
              if (!fault.Run([&] { finder->GetStrongConnectedCompnents(); })) {
                EXPECT_TRUE(finder->SCCs().Count() == 0);
                finder->GetStrongConnectedCompnents();
              }
              EXPECT_EQ(components(*finder), ref);
              EXPECT_FALSE(finder->IsSoleCircuit());
            }),
            0);
  // The graph handed over is consumed, also when construction fails.
  EXPECT_GT(SweepAllocations([&](AllocFault& fault) {
              auto owned = make_graph();
              std::optional<TTarjanComponents> finder;
              if (!fault.Run([&] { finder.emplace(std::move(owned), 1); })) {
                EXPECT_EQ(owned, nullptr);
                finder.emplace(make_graph(), 1);
              }
              EXPECT_EQ(components(finder->GetStrongConnectedCompnents()), ref);
            }),
            0);
}

// Graphs large enough that the search copies the lists, into one block
// and, for the larger, two: a cycle with chords, so that the queue grows
// too. Every failure leaves the finder empty and a new call finds the same.
TEST(GraphsAllocSweep, CopiedSearch) {
  for (const std::int32_t n : {1 << 17, 1250000}) {
    SCOPED_TRACE(n);
    Graph g(n);
    for (std::int32_t v = 0; v < n; ++v) g.AddEdgeNoErr(v, (v + 1) % n);
    for (std::int32_t v = 0; v < n; v += 1000) g.AddEdgeNoErr(v, (v * 7) % n);
    const std::vector<Ids> ref = components(TTarjanComponents(g, 0).GetStrongConnectedCompnents());
    ASSERT_EQ(ref.size(), 1u);
    EXPECT_GT(SweepAllocations([&](AllocFault& fault) {
                TTarjanComponents finder(g, 0);
                if (!fault.Run([&] { finder.GetStrongConnectedCompnents(); })) {
                  EXPECT_EQ(finder.SCCs().Count(), 0);
                  EXPECT_FALSE(finder.IsSoleCircuit());
                  finder.GetStrongConnectedCompnents();
                }
                EXPECT_EQ(components(finder), ref);
              }),
              0);
  }
}

// A later search, after the borrowed graph gained vertices: a failure in it
// takes back only what it did, keeping the first search's components.
TEST(GraphsAllocSweep, LaterSearchUndoesOnlyItsOwnWork) {
  const auto grow = [](Graph& AGraph) {
    for (std::int32_t i = 0; i < 3; ++i) AGraph.AddVertex(200 + i);
    AGraph.AddEdge(10, 11);
    AGraph.AddEdge(11, 12);
    AGraph.AddEdge(12, 13);
    AGraph.AddEdge(13, 11);
    AGraph.AddEdge(13, 0);
  };
  std::vector<Ids> first;
  std::vector<Ids> ref;
  {
    auto g = make_graph();
    TTarjanComponents finder(*g, 1);
    first = components(finder.GetStrongConnectedCompnents());
    grow(*g);
    ref = components(finder.GetStrongConnectedCompnents());
  }
  ASSERT_EQ(ref.size(), first.size() + 1);
  EXPECT_GT(SweepAllocations([&](AllocFault& fault) {
              auto g = make_graph();
              TTarjanComponents finder(*g, 1);
              finder.GetStrongConnectedCompnents();
              grow(*g);
              if (!fault.Run([&] { finder.GetStrongConnectedCompnents(); })) {
                EXPECT_EQ(components(finder), first);
                finder.GetStrongConnectedCompnents();
              }
              EXPECT_EQ(components(finder), ref);
              // Nothing is found twice.
              EXPECT_EQ(components(finder.GetStrongConnectedCompnents()), ref);
            }),
            0);
}

TEST(GraphsAllocSweep, ResetAndLowestIdComponent) {
  const auto g = make_graph();
  std::vector<Ids> ref_after_reset;
  Ids ref_lowest;
  std::int32_t ref_lowest_id = 0;
  {
    TTarjanComponents finder(*g, 1);
    finder.GetStrongConnectedCompnents();
    finder.Reset(3);
    ref_after_reset = components(finder.GetStrongConnectedCompnents());
    TVertexIdList scc;
    scc.Add(99);
    ref_lowest_id = finder.GetLowestIdComponent(scc);
    ref_lowest = scc.Vector();
  }
  ASSERT_EQ(ref_lowest, (Ids{99, 3, 4}));
  EXPECT_GT(SweepAllocations([&](AllocFault& fault) {
              TTarjanComponents finder(*g, 1);
              const std::vector<Ids> before = components(finder.GetStrongConnectedCompnents());
              if (!fault.Run([&] { finder.Reset(3); })) {
                EXPECT_EQ(finder.Graph(), g.get());
                EXPECT_EQ(components(finder), before);
                finder.Reset(3);
              }
              EXPECT_EQ(components(finder.GetStrongConnectedCompnents()), ref_after_reset);
              TVertexIdList scc;
              scc.SetCapacity(1);
              scc.Add(99);
              std::int32_t id = 0;
              if (!fault.Run([&] { id = finder.GetLowestIdComponent(scc); })) {
                EXPECT_EQ(scc.Vector(), Ids{99});
                id = finder.GetLowestIdComponent(scc);
              }
              EXPECT_EQ(id, ref_lowest_id);
              EXPECT_EQ(scc.Vector(), ref_lowest);
            }),
            0);
}

}  // namespace
