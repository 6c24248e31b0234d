#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qorvan/CycleFinder.hpp"

namespace {

using qorvan::CycleFinder::TDirectedGraph;
using qorvan::CycleFinder::TVertexIdList;
using Graph = TDirectedGraph<std::int32_t>;
using Ids = std::vector<std::int32_t>;
namespace msg = qorvan::messages;

std::vector<Ids> slots(const Graph& g) {
  std::vector<Ids> out;
  for (const TVertexIdList* list : g.AdjList()) out.push_back(list->Vector());
  return out;
}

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
    EXPECT_EQ(slots(g), (std::vector<Ids>{c.Slot0, c.Slot1, c.Slot2}));
  }
  Graph g(3);
  g.AddEdge(0, 1);
  g.AddEdge(0, 1);
  EXPECT_EQ(slots(g)[0], Ids{1}) << "a repeated edge is stored once";
}

TEST(DirectedGraph, AddEdgeRespectsLowestIdOfDerivedGraph) {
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
  EXPECT_EQ(g.InDegrees()->Vector(), (Ids{0, 2, 0}));
  EXPECT_EQ(g.DegreeMoreThan(3), 1) << "vertex 1: out 2 + in 2";
  EXPECT_EQ(g.DegreeMoreThan(4), 0);
  g.AddEdgeNoErr(0, 7);  // a target outside the graph is stored
  EXPECT_EQ(slots(g)[0], Ids{7});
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
  EXPECT_EQ(g->DegreeMoreThan(2), 2);
  EXPECT_EQ(g->DegreeMoreThan(1), 3);

  const auto sub = g->SubGraphFrom(1);
  EXPECT_EQ(slots(*sub), (std::vector<Ids>{{}, {2}, {}}));
  EXPECT_EQ(sub->LowestId(), 1);
  EXPECT_EQ(sub->VertexCount(), 2);
  EXPECT_EQ(g->LowestId(), 0);
  EXPECT_EQ(slots(*g), (std::vector<Ids>{{1, 2}, {2}, {0}})) << "source unchanged";

  const auto clone = sub->CloneAdjcent();
  EXPECT_EQ(slots(*clone), (std::vector<Ids>{{2}, {}})) << "ids not renumbered";
  EXPECT_EQ(clone->LowestId(), 0);
  clone->AdjList()[0]->Add(1);
  EXPECT_EQ(slots(*sub)[1], Ids{2}) << "a clone is independent";

  const auto beyond = g->SubGraphFrom(5);
  EXPECT_EQ(slots(*beyond), (std::vector<Ids>{{}, {}, {}}));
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
  EXPECT_EQ(message_of([&] { (void)g.GetVertex(2); }), msg::GetVertexOutOfRange);
  EXPECT_THROW((void)g.GetVertex(-1), qorvan::rtl::EArgumentOutOfRangeException);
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
  EXPECT_EQ(g.MaxVertexId(), 1) << "unchanged";
  const auto derived = g.SubGraphFrom(0);
  EXPECT_THROW(derived->AddVertex(1), qorvan::rtl::EArgumentOutOfRangeException);
  EXPECT_THROW(Graph(std::unique_ptr<Graph::TVertexList>()),
               qorvan::rtl::EArgumentOutOfRangeException);
}

}  // namespace
