// Strongly connected components side by side with Boost.Graph's
// strong_components on the same graphs, and graph construction (AddEdge with
// its repeat test) against Boost's add_edge, unchecked (a floor: it keeps
// parallel edges) and after Boost's own edge(u, v) test (the same job), each
// at several sizes.
#include <benchmark/benchmark.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/strong_components.hpp>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <random>
#include <utility>
#include <vector>

#include "qorvan/CycleFinder.hpp"
#include "rtl/internal/FindInt32.hpp"

namespace {

using qorvan::CycleFinder::TDirectedGraph;
using qorvan::CycleFinder::TTarjanComponents;
using Graph = TDirectedGraph<std::int32_t>;
using Edges = std::vector<std::pair<std::int32_t, std::int32_t>>;
using BoostGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS>;

struct Case {
  std::int32_t Vertices;
  Edges E;
};

// AVertices vertices, 5 * AVertices uniformly random edges.
Case random_case(std::int32_t AVertices) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::int32_t> vertex(0, AVertices - 1);
  Case c{AVertices, {}};
  c.E.reserve(static_cast<std::size_t>(AVertices) * 5);
  for (std::int32_t k = 0; k < AVertices * 5; ++k) c.E.emplace_back(vertex(rng), vertex(rng));
  return c;
}

// One cycle through all vertices.
Case cycle_case(std::int32_t AVertices) {
  Case c{AVertices, {}};
  c.E.reserve(static_cast<std::size_t>(AVertices));
  for (std::int32_t v = 0; v < AVertices; ++v) c.E.emplace_back(v, (v + 1) % AVertices);
  return c;
}

// AHubs hubs (ids 0 to AHubs - 1) with 5,000 distinct out-edges each to
// other vertices; every other vertex has one edge back to a hub, so nearly
// all of the graph is one component and each hub returns to the top of the
// search stack thousands of times.
Case hub_case(std::int32_t AVertices, std::int32_t AHubs) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<std::int32_t> other(AHubs, AVertices - 1);
  std::uniform_int_distribution<std::int32_t> hub(0, AHubs - 1);
  Case c{AVertices, {}};
  std::vector<std::uint8_t> used(static_cast<std::size_t>(AVertices), 0);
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
  for (std::int32_t v = AHubs; v < AVertices; ++v) c.E.emplace_back(v, hub(rng));
  return c;
}

// The three graph families by vertex count: random with 5 edges per vertex,
// a ring, and one hub of 5,000 out-edges per 1,000 vertices.
enum class Family { Random, Ring, Hubs };

Case make_case(Family AFamily, std::int32_t AVertices) {
  switch (AFamily) {
    case Family::Random: return random_case(AVertices);
    case Family::Ring: return cycle_case(AVertices);
    case Family::Hubs: break;
  }
  return hub_case(AVertices, AVertices / 1000);
}

const Case& cached_case(Family AFamily, std::int32_t AVertices) {
  static std::map<std::pair<int, std::int32_t>, Case> cache;
  const auto key = std::make_pair(static_cast<int>(AFamily), AVertices);
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, make_case(AFamily, AVertices)).first;
  return it->second;
}

// Bytes the allocator hands out: the heap growth of a build, per edge.
std::size_t heap_in_use() {
#if defined(__GLIBC__)
  return mallinfo2().uordblks;
#else
  return 0;
#endif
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

const Prepared& prepared(Family AFamily, std::int32_t AVertices) {
  static std::map<std::pair<int, std::int32_t>, std::unique_ptr<Prepared>> cache;
  auto& slot = cache[std::make_pair(static_cast<int>(AFamily), AVertices)];
  if (!slot) {
    slot = std::make_unique<Prepared>();
    slot->Ours = build(make_case(AFamily, AVertices));
    slot->Theirs = boost_copy(*slot->Ours);
  }
  return *slot;
}

// The finishing step both reference searches share: AVertex's lowlink from
// its targets not yet in a component (lowlink of a later-discovered one,
// dfn of an earlier one); a vertex whose lowlink is its own dfn takes the
// queued vertices discovered after it as its component, the others wait in
// the queue.
void finish(std::int32_t AVertex, const std::vector<std::int32_t>& AAdj,
            const std::vector<std::int32_t>& ADfn, std::vector<std::int32_t>& ALowlink,
            std::vector<bool>& AFound, std::vector<std::int32_t>& AQueue,
            std::vector<std::vector<std::int32_t>>& AResult) {
  auto at = [](std::int32_t v) { return static_cast<std::size_t>(v); };
  std::int32_t low = ADfn[at(AVertex)];
  for (const std::int32_t w : AAdj) {
    if (!AFound[at(w)]) low = std::min(low, ADfn[at(w)] > ADfn[at(AVertex)] ? ALowlink[at(w)] : ADfn[at(w)]);
  }
  ALowlink[at(AVertex)] = low;
  if (low != ADfn[at(AVertex)]) {
    AQueue.push_back(AVertex);
    return;
  }
  AFound[at(AVertex)] = true;
  std::vector<std::int32_t> comp{AVertex};
  while (!AQueue.empty() && ADfn[at(AQueue.back())] > ADfn[at(AVertex)]) {
    AFound[at(AQueue.back())] = true;
    comp.push_back(AQueue.back());
    AQueue.pop_back();
  }
  AResult.push_back(std::move(comp));
}

// Plain reference for the SCC rows: Tarjan's search with a scan position
// per vertex, the lowlink taken at finish (lowlink of a later-discovered
// target, dfn of an earlier one), members queued in finish order. Linear,
// so it also checks the hub graphs, where the literal search below is
// quadratic in the degree.
std::vector<std::vector<std::int32_t>> plain_components(const Graph& AGraph) {
  const auto n = static_cast<std::size_t>(AGraph.AdjList().Count());
  std::vector<std::int32_t> dfn(n, -1), lowlink(n, 0), pos(n, 0), stack, queue;
  std::vector<bool> found(n, false);
  std::vector<std::vector<std::int32_t>> result;
  std::int32_t top = -1;
  auto at = [](std::int32_t v) { return static_cast<std::size_t>(v); };
  for (std::int32_t r = 0; r < static_cast<std::int32_t>(n); ++r) {
    if (dfn[at(r)] >= 0) continue;
    stack.assign(1, r);
    while (!stack.empty()) {
      const std::int32_t v = stack.back();
      if (dfn[at(v)] < 0) dfn[at(v)] = ++top;
      const auto& adj = AGraph.AdjList()[v]->Vector();
      auto& p = pos[at(v)];
      while (p < static_cast<std::int32_t>(adj.size()) && dfn[at(adj[at(p)])] >= 0) ++p;
      if (p < static_cast<std::int32_t>(adj.size())) {
        stack.push_back(adj[at(p)]);
        continue;
      }
      stack.pop_back();
      finish(v, adj, dfn, lowlink, found, queue, result);
    }
  }
  return result;
}

void BM_Tarjan_Qorvan(benchmark::State& state, Family AFamily) {
  const Prepared& p = prepared(AFamily, static_cast<std::int32_t>(state.range(0)));
  {
    TTarjanComponents check(*p.Ours, 0);
    check.GetStrongConnectedCompnents();
    std::vector<std::vector<std::int32_t>> ours;
    for (const auto* c : check.SCCs()) ours.push_back(c->Vector());
    if (ours != plain_components(*p.Ours)) {
      state.SkipWithError("components differ from the plain search");
      return;
    }
  }
  std::int32_t kept = 0;
  for (auto _ : state) {
    TTarjanComponents t(*p.Ours, 0);
    t.GetStrongConnectedCompnents();
    kept = t.SCCs().Count();
    benchmark::DoNotOptimize(kept);
  }
  state.counters["components"] = kept;
}

void BM_Tarjan_Boost(benchmark::State& state, Family AFamily) {
  const Prepared& p = prepared(AFamily, static_cast<std::int32_t>(state.range(0)));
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
      stack.pop_back();
      finish(v, adj, dfn, lowlink, found, queue, result);
    }
  }
  return result;
}

// 100 hubs: the literal search takes about a second here already.
Graph& small_hubs() {
  static const std::unique_ptr<Graph> g = build(hub_case(1000000, 100));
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

// Build and free: the count constructor plus AddEdge for every edge, against
// Boost's vertex-count constructor plus add_edge (which keeps repeats; the
// three families have none, so both store the same edges).
void BM_Build_Qorvan_AddEdge(benchmark::State& state, Family AFamily) {
  const Case& c = cached_case(AFamily, static_cast<std::int32_t>(state.range(0)));
  std::size_t bytes = 0;
  {
    const std::size_t before = heap_in_use();  // outside the timing: it walks the heap
    const auto g = build(c);
    bytes = heap_in_use() - before;
  }
  for (auto _ : state) {
    auto g = build(c);
    benchmark::DoNotOptimize(g.get());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(c.E.size()));
  state.counters["bytes_per_edge"] = static_cast<double>(bytes) / static_cast<double>(c.E.size());
}

void BM_Build_Boost_add_edge(benchmark::State& state, Family AFamily) {
  const Case& c = cached_case(AFamily, static_cast<std::int32_t>(state.range(0)));
  const auto build_boost = [&c] {
    auto b = std::make_unique<BoostGraph>(static_cast<std::size_t>(c.Vertices));
    for (const auto& [from, to] : c.E)
      boost::add_edge(static_cast<std::size_t>(from), static_cast<std::size_t>(to), *b);
    return b;
  };
  std::size_t bytes = 0;
  {
    const std::size_t before = heap_in_use();
    const auto b = build_boost();
    bytes = heap_in_use() - before;
  }
  for (auto _ : state) {
    auto b = build_boost();
    benchmark::DoNotOptimize(b.get());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(c.E.size()));
  state.counters["bytes_per_edge"] = static_cast<double>(bytes) / static_cast<double>(c.E.size());
}

// The same job as AddEdge on Boost: edge(u, v, g) looks for the edge in u's
// out-edge list (a linear scan on vecS), add_edge only when it is absent.
void BM_Build_Boost_checked(benchmark::State& state, Family AFamily) {
  const Case& c = cached_case(AFamily, static_cast<std::int32_t>(state.range(0)));
  const auto build_boost = [&c] {
    auto b = std::make_unique<BoostGraph>(static_cast<std::size_t>(c.Vertices));
    for (const auto& [from, to] : c.E) {
      const auto u = static_cast<std::size_t>(from);
      const auto v = static_cast<std::size_t>(to);
      if (u != v && !boost::edge(u, v, *b).second) boost::add_edge(u, v, *b);
    }
    return b;
  };
  for (auto _ : state) {
    auto b = build_boost();
    benchmark::DoNotOptimize(b.get());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(c.E.size()));
}

// One hub's list built as AddEdge builds it, by each form of the repeat
// scan: 5,000 distinct targets, each scanned for and appended. The AVX2 and
// SSE2 rows show what processors without the wider forms get.
void BM_HubList_Scan(benchmark::State& state, qorvan::rtl_internal::FindInt32Fn AFind, bool ARuns) {
  if (!ARuns) {
    state.SkipWithError("this processor lacks the form");
    return;
  }
  std::vector<std::int32_t> targets(5000);
  std::mt19937 rng(3);
  for (auto& t : targets) t = static_cast<std::int32_t>(rng() % 1000000U);
  std::vector<std::int32_t> list;
  for (auto _ : state) {
    list.clear();
    list.shrink_to_fit();
    for (const std::int32_t t : targets) {
      if (AFind(list.data(), list.size(), t) == list.size()) list.push_back(t);
    }
    benchmark::DoNotOptimize(list.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(targets.size()));
}

void register_scans() {
  namespace ri = qorvan::rtl_internal;
  const auto add = [](const char* AName, ri::FindInt32Fn AFind, bool ARuns) {
    benchmark::RegisterBenchmark(AName, BM_HubList_Scan, AFind, ARuns)->Unit(benchmark::kMicrosecond);
  };
  add("HubList/portable", &ri::find_int32_portable, true);
#if defined(QORVAN_FIND_INT32_SSE2)
  add("HubList/sse2", &ri::find_int32_sse2, true);
#endif
#if defined(QORVAN_FIND_INT32_AVX2)
  add("HubList/avx2", &ri::find_int32_avx2, ri::find_int32_has_avx2());
#endif
#if defined(QORVAN_FIND_INT32_AVX512)
  add("HubList/avx512", &ri::find_int32_avx512, ri::find_int32_has_avx512());
#endif
  add("HubList/find_int32", &ri::find_int32, true);
}

// Workloads <Build|SCC>_<family>/<impl>/<vertices>, 10^4 to 10^6 vertices.
void register_all() {
  const std::pair<Family, const char*> families[] = {
      {Family::Random, "random"}, {Family::Ring, "ring"}, {Family::Hubs, "hubs"}};
  for (const auto& [family, name] : families) {
    const std::string f = name;
    const auto sized = [](benchmark::internal::Benchmark* b) {
      for (const std::int64_t v : {10000, 30000, 100000, 300000, 1000000}) b->Arg(v);
      b->Unit(benchmark::kMillisecond);
    };
    sized(benchmark::RegisterBenchmark(("Build_" + f + "/qorvan").c_str(), BM_Build_Qorvan_AddEdge, family));
    sized(benchmark::RegisterBenchmark(("Build_" + f + "/boost").c_str(), BM_Build_Boost_add_edge, family));
    sized(benchmark::RegisterBenchmark(("Build_" + f + "/boost_checked").c_str(), BM_Build_Boost_checked, family));
    sized(benchmark::RegisterBenchmark(("SCC_" + f + "/qorvan").c_str(), BM_Tarjan_Qorvan, family));
    sized(benchmark::RegisterBenchmark(("SCC_" + f + "/boost").c_str(), BM_Tarjan_Boost, family));
  }
}

BENCHMARK(BM_HubRescan_Literal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HubRescan_Qorvan)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  register_all();
  register_scans();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
