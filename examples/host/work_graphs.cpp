// Directed graphs and their components, through the library's exported
// TDirectedGraph<std::int32_t> instance: the cycle-search loop on a small
// graph, ownership across Reset, and the unit's messages.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Work.hpp"
#include "qorvan/CycleFinder.hpp"

namespace host {

// Builds one small graph with two cycles, 0-1-2 and 3-4-5, joined by the edge 2 to 3, and follows
// it through the finder. A search fills the component list, the lowest component is taken and
// rebuilt as a subgraph, and the finder is reset past its lowest vertex and searched again until
// nothing is left. The caller keeps ownership of the original graph throughout.
void work_graphs() {
  using qorvan::CycleFinder::TDirectedGraph;
  using qorvan::CycleFinder::TTarjanComponents;
  using qorvan::CycleFinder::TVertexIdList;
  using Graph = TDirectedGraph<std::int32_t>;

  section("directed graph");
  auto g = std::make_unique<Graph>(6);
  // Nine pairs, of which seven are stored: the second {0, 1} and the loop {4, 4} are dropped.
  // Vertex 3 is entered from 2 and from 5, which gives its in-degree of 2.
  const int edges[][2] = {{0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 4}, {4, 5}, {5, 3}, {0, 1}, {4, 4}};
  for (const auto& e : edges) g->AddEdge(e[0], e[1]);
  check(g->AdjList()[0]->Count() == 1 && g->AdjList()[4]->Count() == 1,
        "AddEdge ignores a repeated edge and a self-loop");
  check(g->InDegrees()->Vector() == std::vector<std::int32_t>{1, 1, 1, 2, 1, 1},
        "InDegrees = [1, 1, 1, 2, 1, 1]");
  try {
    g->AddEdge(0, 6);
    check(false, "AddEdge(0, 6) raises");
  } catch (const qorvan::rtl::Exception& e) {
    check(e.Message() == qorvan::messages::AddEdgeOutOfRange,
          std::string("AddEdge(0, 6) raises: ") + e.what());
  }

  section("components and the cycle-search loop");
  TTarjanComponents finder(*g, 1);
  finder.GetStrongConnectedCompnents();
  check(finder.SCCs().Count() == 2 && finder.SCCs()[0]->Vector() == std::vector<std::int32_t>{3, 4, 5},
        "SCCs = [[3, 4, 5], [0, 1, 2]]");
  std::vector<std::int32_t> lowest_ids;
  std::int32_t edges_in_components = 0;
  // Traced: the first pass yields s = 0 and the second s = 3. After Reset(4) no cycle remains, so
  // scc stays empty and the loop ends.
  for (;;) {
    TVertexIdList scc;
    const std::int32_t s = finder.GetLowestIdComponent(scc);
    if (scc.Count() == 0) break;
    lowest_ids.push_back(s);
    // The subgraph keeps only edges with both ends in scc, so 2 to 3 is left out and each pass
    // adds 3 edges. It is freed at the end of the pass.
    const std::unique_ptr<Graph> comp = finder.Graph()->Construct(scc);
    for (const TVertexIdList* list : comp->AdjList()) edges_in_components += list->Count();
    // Moving past s breaks the cycle just handled and makes the loop advance. The components must
    // then be searched again before the next lookup.
    finder.Reset(s + 1);
    finder.GetStrongConnectedCompnents();
  }
  check(lowest_ids == std::vector<std::int32_t>{0, 3}, "the loop visits components at 0 and 3");
  check(edges_in_components == 6, "Construct keeps the 6 edges inside the two cycles");
  check(g->LowestId() == 0 && g->AdjList()[2]->Count() == 2,
        "the caller's graph outlives Reset unchanged");
}

}  // namespace host
