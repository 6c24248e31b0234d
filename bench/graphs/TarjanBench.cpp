// Strongly connected components side by side with Boost.Graph's
// strong_components on the same graphs, and graph construction (AddEdge with
// its linear duplicate test) on its own.
#include <benchmark/benchmark.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/strong_components.hpp>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "qorvan/CycleFinder.hpp"

namespace {

using qorvan::CycleFinder::TDirectedGraph;
using qorvan::CycleFinder::TTarjanComponents;
using Graph = TDirectedGraph<std::int32_t>;
using Edges = std::vector<std::pair<std::int32_t, std::int32_t>>;
using BoostGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS>;

constexpr std::int32_t kVertices = 1000000;

struct Case {
  std::int32_t Vertices;
  Edges E;
};

// 1,000,000 vertices, 5,000,000 uniformly random edges.
Case random_case() {
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::int32_t> vertex(0, kVertices - 1);
  Case c{kVertices, {}};
  c.E.reserve(5000000);
  for (int k = 0; k < 5000000; ++k) c.E.emplace_back(vertex(rng), vertex(rng));
  return c;
}

// One cycle through all 1,000,000 vertices.
Case cycle_case() {
  Case c{kVertices, {}};
  c.E.reserve(kVertices);
  for (std::int32_t v = 0; v < kVertices; ++v) c.E.emplace_back(v, (v + 1) % kVertices);
  return c;
}

// 1,000 hubs (ids 0 to 999) with 5,000 distinct out-edges each to other
// vertices; every other vertex has one edge back to a hub, so nearly all
// of the graph is one component and each hub returns to the top of the
// search stack thousands of times.
Case hub_case(std::int32_t AHubs) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<std::int32_t> other(AHubs, kVertices - 1);
  std::uniform_int_distribution<std::int32_t> hub(0, AHubs - 1);
  Case c{kVertices, {}};
  std::vector<std::uint8_t> used(kVertices, 0);
  for (std::int32_t h = 0; h < AHubs; ++h) {
    std::vector<std::int32_t> picked;
    while (picked.size() < 5000) {
      const std::int32_t v = other(rng);
      if (used[static_cast<std::size_t>(v)] == 0) {
        used[static_cast<std::size_t>(v)] = 1;
        picked.push_back(v);
      }
    }
    for (const std::int32_t v : picked) {
      used[static_cast<std::size_t>(v)] = 0;
      c.E.emplace_back(h, v);
    }
  }
  for (std::int32_t v = AHubs; v < kVertices; ++v) c.E.emplace_back(v, hub(rng));
  return c;
}

std::unique_ptr<Graph> build(const Case& ACase) {
  auto g = std::make_unique<Graph>(ACase.Vertices);
  for (const auto& [from, to] : ACase.E) g->AddEdge(from, to);
  return g;
}

// Boost gets exactly the edges our graph stored, in the same order.
std::unique_ptr<BoostGraph> boost_copy(const Graph& AGraph) {
  auto b = std::make_unique<BoostGraph>(static_cast<std::size_t>(AGraph.AdjList().Count()));
  for (std::int32_t v = 0; v < AGraph.AdjList().Count(); ++v)
    for (const std::int32_t w : *AGraph.AdjList()[v])
      boost::add_edge(static_cast<std::size_t>(v), static_cast<std::size_t>(w), *b);
  return b;
}

struct Prepared {
  std::unique_ptr<Graph> Ours;
  std::unique_ptr<BoostGraph> Theirs;
};

const Prepared& prepared(int AWhich) {
  static std::unique_ptr<Prepared> cache[3];
  auto& slot = cache[AWhich];
  if (!slot) {
    const Case c = AWhich == 0 ? random_case() : AWhich == 1 ? cycle_case() : hub_case(1000);
    slot = std::make_unique<Prepared>();
    slot->Ours = build(c);
    slot->Theirs = boost_copy(*slot->Ours);
  }
  return *slot;
}

void BM_Tarjan_Qorvan(benchmark::State& state) {
  const Prepared& p = prepared(static_cast<int>(state.range(0)));
  std::int32_t kept = 0;
  for (auto _ : state) {
    TTarjanComponents t(*p.Ours, 0);
    t.GetStrongConnectedCompnents();
    kept = t.SCCs().Count();
    benchmark::DoNotOptimize(kept);
  }
  state.counters["components"] = kept;
}

void BM_Tarjan_Boost(benchmark::State& state) {
  const Prepared& p = prepared(static_cast<int>(state.range(0)));
  std::vector<std::size_t> comp(boost::num_vertices(*p.Theirs));
  std::size_t count = 0;
  for (auto _ : state) {
    count = boost::strong_components(
        *p.Theirs,
        boost::make_iterator_property_map(comp.begin(), boost::get(boost::vertex_index, *p.Theirs)));
    benchmark::DoNotOptimize(count);
  }
  state.counters["components"] = static_cast<double>(count);
}

// The search as first described, rescanning a vertex's list from its head
// each time the vertex is back on top: quadratic in the degree. Kept to
// show what remembering the scan position buys, and to check that the
// components agree.
std::vector<std::vector<std::int32_t>> literal_components(const Graph& AGraph) {
  const auto n = static_cast<std::size_t>(AGraph.AdjList().Count());
  std::vector<bool> visited(n, false), found(n, false);
  std::vector<std::int32_t> lowlink(n, 0), dfn(n, 0), stack, queue;
  std::vector<std::vector<std::int32_t>> result;
  std::int32_t top = -1;
  auto at = [](std::int32_t v) { return static_cast<std::size_t>(v); };
  for (std::int32_t r = 0; r < static_cast<std::int32_t>(n); ++r) {
    if (found[at(r)]) continue;
    stack.assign(1, r);
    while (!stack.empty()) {
      const std::int32_t v = stack.back();
      if (!visited[at(v)]) {
        dfn[at(v)] = ++top;
        visited[at(v)] = true;
      }
      const auto& adj = AGraph.AdjList()[v]->Vector();
      const auto next = std::find_if(adj.begin(), adj.end(),
                                     [&](std::int32_t w) { return !visited[at(w)]; });
      if (next != adj.end()) {
        stack.push_back(*next);
        continue;
      }
      std::int32_t low = dfn[at(v)];
      for (const std::int32_t w : adj) {
        if (!found[at(w)]) low = std::min(low, dfn[at(w)] > dfn[at(v)] ? lowlink[at(w)] : dfn[at(w)]);
      }
      lowlink[at(v)] = low;
      stack.pop_back();
      if (low != dfn[at(v)]) {
        queue.push_back(v);
        continue;
      }
      found[at(v)] = true;
      std::vector<std::int32_t> comp{v};
      while (!queue.empty() && dfn[at(queue.back())] > dfn[at(v)]) {
        found[at(queue.back())] = true;
        comp.push_back(queue.back());
        queue.pop_back();
      }
      result.push_back(std::move(comp));
    }
  }
  return result;
}

// 100 hubs: the literal search takes about a second here already.
Graph& small_hubs() {
  static const std::unique_ptr<Graph> g = build(hub_case(100));
  return *g;
}

void BM_HubRescan_Literal(benchmark::State& state) {
  std::size_t kept = 0;
  for (auto _ : state) {
    kept = literal_components(small_hubs()).size();
    benchmark::DoNotOptimize(kept);
  }
  state.counters["components"] = static_cast<double>(kept);
}

void BM_HubRescan_Qorvan(benchmark::State& state) {
  {
    TTarjanComponents check(small_hubs(), 0);
    check.GetStrongConnectedCompnents();
    std::vector<std::vector<std::int32_t>> ours;
    for (const auto* c : check.SCCs()) ours.push_back(c->Vector());
    if (ours != literal_components(small_hubs())) {
      state.SkipWithError("components differ from the literal search");
      return;
    }
  }
  std::int32_t kept = 0;
  for (auto _ : state) {
    TTarjanComponents t(small_hubs(), 0);
    t.GetStrongConnectedCompnents();
    kept = t.SCCs().Count();
    benchmark::DoNotOptimize(kept);
  }
  state.counters["components"] = kept;
}

void BM_Build_Qorvan_AddEdge(benchmark::State& state) {
  const Case c = state.range(0) == 0 ? random_case() : state.range(0) == 1 ? cycle_case()
                                                                           : hub_case(1000);
  for (auto _ : state) {
    auto g = build(c);
    benchmark::DoNotOptimize(g.get());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(c.E.size()));
}

void BM_Build_Boost_add_edge(benchmark::State& state) {
  const Case c = state.range(0) == 0 ? random_case() : state.range(0) == 1 ? cycle_case()
                                                                           : hub_case(1000);
  for (auto _ : state) {
    BoostGraph b(static_cast<std::size_t>(c.Vertices));
    for (const auto& [from, to] : c.E)
      boost::add_edge(static_cast<std::size_t>(from), static_cast<std::size_t>(to), b);
    benchmark::DoNotOptimize(&b);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(c.E.size()));
}

// Arguments: 0 = random 1M/5M, 1 = cycle of 1M, 2 = 1,000 hubs x 5,000.
BENCHMARK(BM_Tarjan_Qorvan)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tarjan_Boost)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HubRescan_Literal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HubRescan_Qorvan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Build_Qorvan_AddEdge)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Build_Boost_add_edge)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
