#ifndef QORVAN_TESTS_GRAPHS_GRAPHREFERENCE_HPP
#define QORVAN_TESTS_GRAPHS_GRAPHREFERENCE_HPP

// Plain references for the graph and the components finder, shared by the
// unit tests and the fuzz target.
#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "qorvan/CycleFinder.hpp"

namespace graphs_reference {

using Graph = qorvan::CycleFinder::TDirectedGraph<std::int32_t>;

// Adjacency lists with the plain AddEdge: range checks, self-loops ignored,
// a linear scan for the duplicate. Returns false where AddEdge raises.
struct PlainGraph {
  std::vector<std::vector<std::int32_t>> Lists;
  std::int32_t Lowest = 0;

  bool AddEdge(std::int32_t AStart, std::int32_t ADest) {
    const auto top = static_cast<std::int32_t>(Lists.size()) - 1;
    if (AStart > top || ADest > top || AStart < Lowest || ADest < Lowest) return false;
    if (AStart == ADest) return true;
    auto& list = Lists[static_cast<std::size_t>(AStart)];
    if (std::find(list.begin(), list.end(), ADest) == list.end()) list.push_back(ADest);
    return true;
  }
};

inline std::vector<std::vector<std::int32_t>> lists_of(const Graph& AGraph) {
  std::vector<std::vector<std::int32_t>> out;
  for (const auto* list : AGraph.AdjList()) out.push_back(list->Vector());
  return out;
}

// Components as sets, from plain reachability (transitive closure): u and v
// belong together when each reaches the other. Only the vertices from
// LowestId upward and the edges among them count.
inline std::set<std::set<std::int32_t>> closure_components(const Graph& AGraph, std::int32_t ALeast) {
  const std::int32_t n = AGraph.MaxVertexId() + 1;
  const std::int32_t lo = AGraph.LowestId();
  std::vector<std::vector<bool>> reach(static_cast<std::size_t>(n),
                                       std::vector<bool>(static_cast<std::size_t>(n), false));
  auto r = [&](std::int32_t a, std::int32_t b) {
    return reach[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)];
  };
  for (std::int32_t u = lo; u < n; ++u) {
    reach[static_cast<std::size_t>(u)][static_cast<std::size_t>(u)] = true;
    for (const std::int32_t v : *AGraph.AdjList()[u]) {
      if (v >= lo) reach[static_cast<std::size_t>(u)][static_cast<std::size_t>(v)] = true;
    }
  }
  for (std::int32_t k = lo; k < n; ++k)
    for (std::int32_t i = lo; i < n; ++i)
      for (std::int32_t j = lo; j < n; ++j)
        if (r(i, k) && r(k, j)) reach[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = true;
  std::set<std::set<std::int32_t>> out;
  for (std::int32_t u = lo; u < n; ++u) {
    std::set<std::int32_t> comp;
    for (std::int32_t v = lo; v < n; ++v)
      if (r(u, v) && r(v, u)) comp.insert(v);
    if (static_cast<std::int32_t>(comp.size()) > ALeast) out.insert(comp);
  }
  return out;
}

}  // namespace graphs_reference

#endif
