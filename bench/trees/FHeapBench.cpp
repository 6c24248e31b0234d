// TFHeap against boost::heap::fibonacci_heap: Dijkstra on random graphs of
// 2,000 to 200,000 vertices with 5 edges each (insert, decrease-key,
// extract-min), and 10,000 to 1,000,000 inserts followed by extracting all.
// Both Dijkstra runs are checked against a plain binary-heap Dijkstra before
// timing. DijkstraDriverFloor/<vertices> (outside the report) times the
// driver alone.
#include <benchmark/benchmark.h>

#include <boost/heap/fibonacci_heap.hpp>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <queue>
#include <random>
#include <utility>
#include <vector>

#include "qorvan/TreeAlgorithm.hpp"

namespace {

using qorvan::TreeAlgorithm::TFHeap;
using qorvan::TreeAlgorithm::TTarjanNode;

// Distance of a vertex not reached yet. Vertices that vertex 0 can't reach keep it to the end, and
// since infinity equals infinity, the result vectors still compare equal there.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Edges grouped by source vertex: those leaving v sit at positions first[v] up to but not
// including first[v + 1], in both to and weight. Equal neighbouring offsets mean v has no outgoing
// edges.
struct Graph {
  std::uint32_t n = 0;               // vertices
  std::vector<std::uint32_t> first;  // CSR offsets, n + 1
  std::vector<std::uint32_t> to;
  std::vector<double> weight;
};

// Draws the edges in random order, then groups them by source with a counting sort. Self-loops and
// repeated edges can occur and are kept; the Dijkstra loops tolerate both.
Graph make_graph(std::uint32_t vertices) {
  const std::uint32_t edge_count = 5 * vertices;
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> w(0.0, 100.0);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
  std::vector<double> ws;
  for (std::uint32_t i = 0; i < edge_count; ++i) {
    edges.emplace_back(static_cast<std::uint32_t>(rng() % vertices),
                       static_cast<std::uint32_t>(rng() % vertices));
    ws.push_back(w(rng));
  }
  Graph g;
  g.n = vertices;
  g.first.assign(vertices + 1, 0);
  // Out-degrees are counted one slot to the right, so the running sum below turns them into start
  // offsets. With out-degrees 2, 0, 1 the array goes from 0, 2, 0, 1 to 0, 2, 2, 3, leaving vertex
  // 1 the empty range 2 to 2.
  for (const auto& e : edges) ++g.first[e.first + 1];
  for (std::uint32_t v = 0; v < vertices; ++v) g.first[v + 1] += g.first[v];
  g.to.resize(edge_count);
  g.weight.resize(edge_count);
  // Next free slot per source. It has to be a copy, because placing edges advances it while
  // g.first must keep the range starts; the last offset is left out as it starts no range.
  std::vector<std::uint32_t> fill(g.first.begin(), g.first.end() - 1);
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const std::uint32_t at = fill[edges[i].first]++;
    g.to[at] = edges[i].second;
    g.weight[at] = ws[i];
  }
  return g;
}

// The graph of state.range(0) vertices.
const Graph& graph(const benchmark::State& state) {
  // A std::map never moves its elements, so a Graph keeps its address once built. The caches in
  // dijkstra_agrees and settled use that address as their key.
  static std::map<std::int64_t, Graph> cache;
  auto it = cache.find(state.range(0));
  if (it == cache.end())
    it = cache.emplace(state.range(0), make_graph(static_cast<std::uint32_t>(state.range(0)))).first;
  return it->second;
}

// Has no decrease-key: an improved vertex is simply pushed again, and outdated entries are dropped
// when they surface.
std::vector<double> dijkstra_reference(const Graph& g) {
  const std::uint32_t vertices = g.n;
  std::vector<double> dist(vertices, kInf);
  using Item = std::pair<double, std::uint32_t>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
  dist[0] = 0;
  queue.push({0.0, 0});
  while (!queue.empty()) {
    const auto [d, u] = queue.top();
    queue.pop();
    // A vertex pushed at 7 and later at 4 is popped at 4 first; the entry with 7 then exceeds
    // dist[u] and is skipped.
    if (d > dist[u]) continue;
    for (std::uint32_t e = g.first[u]; e < g.first[u + 1]; ++e) {
      const double nd = d + g.weight[e];
      if (nd < dist[g.to[e]]) {
        dist[g.to[e]] = nd;
        queue.push({nd, g.to[e]});
      }
    }
  }
  return dist;
}

// Both heap runs keep the same bookkeeping: a handle per vertex, read only
// to decrease, and bit sets for queued and settled vertices.
// AOnSettle(u) is told each vertex as it leaves the heap (a no-op in the
// timed rows).
template <typename OnSettle>
std::vector<double> dijkstra_qorvan(const Graph& g, OnSettle&& AOnSettle) {
  const std::uint32_t vertices = g.n;
  std::vector<double> dist(vertices, kInf);
  std::vector<TTarjanNode*> handle(vertices, nullptr);
  std::vector<bool> queued(vertices, false);
  std::vector<bool> done(vertices, false);
  TFHeap heap;
  dist[0] = 0;
  // The vertex number itself is stored in the content pointer, so vertex 0 is the null pointer and
  // nothing is ever dereferenced through it.
  handle[0] = new TTarjanNode(0.0, nullptr);
  heap.InsertOneNode(handle[0]);
  queued[0] = true;
  // The loop ends on the null result of an empty heap. The unique_ptr owns the extracted node and
  // frees it at the end of the pass, after which handle[u] dangles.
  while (std::unique_ptr<TTarjanNode> node = heap.ExtractMinNode()) {
    const auto u = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(node->Content()));
    AOnSettle(u);
    done[u] = true;
    const double d = node->Key();
    for (std::uint32_t e = g.first[u]; e < g.first[u + 1]; ++e) {
      const std::uint32_t v = g.to[e];
      const double nd = d + g.weight[e];
      // Testing done first keeps a freed handle from reaching DecreaseKey. It also drops
      // self-loops, as u is marked before its edges are scanned. Equal distances are skipped, so a
      // key is only ever lowered.
      if (done[v] || !(nd < dist[v])) continue;
      dist[v] = nd;
      if (!queued[v]) {
        handle[v] = new TTarjanNode(nd, reinterpret_cast<void*>(static_cast<std::uintptr_t>(v)));
        heap.InsertOneNode(handle[v]);
        queued[v] = true;
      } else {
        heap.DecreaseKey(handle[v], nd);
      }
    }
  }
  return dist;
}
std::vector<double> dijkstra_qorvan(const Graph& g) {
  return dijkstra_qorvan(g, [](std::uint32_t) {});
}

struct BoostItem {
  double key;
  std::uint32_t vertex;
};
// Boost's heap puts the greatest element on top, so the comparison is reversed to bring up the
// smallest key.
struct BoostLater {
  bool operator()(const BoostItem& A, const BoostItem& B) const noexcept { return A.key > B.key; }
};
using BoostHeap = boost::heap::fibonacci_heap<BoostItem, boost::heap::compare<BoostLater>>;

std::vector<double> dijkstra_boost(const Graph& g) {
  const std::uint32_t vertices = g.n;
  std::vector<double> dist(vertices, kInf);
  std::vector<BoostHeap::handle_type> handle(vertices);
  std::vector<bool> queued(vertices, false);
  std::vector<bool> done(vertices, false);
  BoostHeap heap;
  dist[0] = 0;
  handle[0] = heap.push({0.0, 0});
  queued[0] = true;
  while (!heap.empty()) {
    // Copied, because pop destroys the element that top refers to while key and vertex are still
    // needed below.
    const BoostItem top = heap.top();
    heap.pop();
    const std::uint32_t u = top.vertex;
    done[u] = true;
    for (std::uint32_t e = g.first[u]; e < g.first[u + 1]; ++e) {
      const std::uint32_t v = g.to[e];
      const double nd = top.key + g.weight[e];
      if (done[v] || !(nd < dist[v])) continue;
      dist[v] = nd;
      if (!queued[v]) {
        handle[v] = heap.push({nd, v});
        queued[v] = true;
      } else {
        heap.increase(handle[v], BoostItem{nd, v});  // a smaller key ranks higher
      }
    }
  }
  return dist;
}

// The verdict is remembered per graph, since the library may call a benchmark function several
// times for one row. Distances are compared exactly, without a tolerance: the runs add the same
// weights along a path in the same order.
bool dijkstra_agrees(const Graph& g) {
  static std::map<const Graph*, bool> checked;
  auto it = checked.find(&g);
  if (it == checked.end()) {
    const std::vector<double> want = dijkstra_reference(g);
    it = checked.emplace(&g, dijkstra_qorvan(g) == want && dijkstra_boost(g) == want).first;
  }
  return it->second;
}

// The driver's own cost, without a heap: the same loop replays the order in
// which TFHeap's run settles the vertices, and inserting or lowering a key
// only stores it. Not a peer (no heap could be this cheap): its name is
// outside the report's <Workload>/<impl>/<size> convention, and it tells how
// much of each Dijkstra row is the heap's.
struct Settled {
  std::vector<std::uint32_t> order;  // vertices in the order they leave the heap
};
// Records the order with one untimed TFHeap run on first use; later calls return the stored one.
const Settled& settled(const Graph& g) {
  static std::map<const Graph*, Settled> cache;
  auto it = cache.find(&g);
  if (it != cache.end()) return it->second;
  Settled s;
  dijkstra_qorvan(g, [&s](std::uint32_t u) { s.order.push_back(u); });
  return cache.emplace(&g, std::move(s)).first->second;
}

struct FloorItem {
  double key;
};

// ASettled must come from the same graph: a vertex has to be given its item by an earlier one
// before its turn, or handle[u] would still be null when its key is read.
std::vector<double> dijkstra_driver_only(const Graph& g, const Settled& ASettled) {
  const std::uint32_t vertices = g.n;
  std::vector<double> dist(vertices, kInf);
  std::vector<FloorItem*> handle(vertices, nullptr);
  std::vector<bool> queued(vertices, false);
  std::vector<bool> done(vertices, false);
  dist[0] = 0;
  handle[0] = new FloorItem{0.0};
  queued[0] = true;
  for (const std::uint32_t u : ASettled.order) {
    // Allocating and freeing one item per vertex mirrors the node handling in dijkstra_qorvan, so
    // that cost counts towards the floor.
    const std::unique_ptr<FloorItem> item(handle[u]);
    done[u] = true;
    const double d = item->key;
    for (std::uint32_t e = g.first[u]; e < g.first[u + 1]; ++e) {
      const std::uint32_t v = g.to[e];
      const double nd = d + g.weight[e];
      if (done[v] || !(nd < dist[v])) continue;
      dist[v] = nd;
      if (!queued[v]) {
        handle[v] = new FloorItem{nd};
        queued[v] = true;
      } else {
        handle[v]->key = nd;
      }
    }
  }
  return dist;
}

void BM_DijkstraDriverFloor(benchmark::State& state) {
  const Graph& g = graph(state);
  const Settled& order = settled(g);
  if (dijkstra_driver_only(g, order) != dijkstra_reference(g)) {
    state.SkipWithError("distances differ from the reference");
  }
  for (auto _ : state) benchmark::DoNotOptimize(dijkstra_driver_only(g, order));
}

void BM_TFHeap_Dijkstra(benchmark::State& state) {
  const Graph& g = graph(state);
  // An error set before the loop makes it run zero iterations, so a wrong result yields no timing.
  if (!dijkstra_agrees(g)) state.SkipWithError("distances differ from the reference");
  for (auto _ : state) benchmark::DoNotOptimize(dijkstra_qorvan(g));
}

void BM_BoostFibonacci_Dijkstra(benchmark::State& state) {
  const Graph& g = graph(state);
  if (!dijkstra_agrees(g)) state.SkipWithError("distances differ from the reference");
  for (auto _ : state) benchmark::DoNotOptimize(dijkstra_boost(g));
}

// The fixed seed gives both heaps the same keys for a given count.
std::vector<double> random_keys(std::int64_t ACount) {
  std::mt19937_64 rng(4);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<double> keys(static_cast<std::size_t>(ACount));
  for (double& k : keys) k = u(rng);
  return keys;
}

void BM_TFHeap_InsertExtractAll(benchmark::State& state) {
  const std::vector<double> keys = random_keys(state.range(0));
  for (auto _ : state) {
    TFHeap heap;
    for (double k : keys) heap.InsertOneNode(new TTarjanNode(k));
    // Below the whole key range of 0 to 1, so the first extracted key passes the order check.
    double last = -1;
    bool sorted = true;
    while (std::unique_ptr<TTarjanNode> n = heap.ExtractMinNode()) {
      // Equal neighbours are accepted, as duplicate keys may occur; once false, the flag stays
      // false for the rest of the run.
      sorted = sorted && n->Key() >= last;
      last = n->Key();
    }
    if (!sorted) state.SkipWithError("out of order");
  }
  // One item stands for a key's insertion and extraction together.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(keys.size()));
}

void BM_BoostFibonacci_InsertExtractAll(benchmark::State& state) {
  const std::vector<double> keys = random_keys(state.range(0));
  for (auto _ : state) {
    BoostHeap heap;
    // The vertex field is unused here and set to 0.
    for (double k : keys) heap.push({k, 0});
    double last = -1;
    bool sorted = true;
    while (!heap.empty()) {
      sorted = sorted && heap.top().key >= last;
      last = heap.top().key;
      heap.pop();
    }
    if (!sorted) state.SkipWithError("out of order");
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(keys.size()));
}
// Workloads Dijkstra/<impl>/<vertices> and InsertExtractAll/<impl>/<keys>.
void graph_sizes(benchmark::internal::Benchmark* ABench) {
  for (const std::int64_t n : {2000, 10000, 50000, 200000}) ABench->Arg(n);
  ABench->Unit(benchmark::kMillisecond);
}
void key_counts(benchmark::internal::Benchmark* ABench) {
  for (const std::int64_t n : {10000, 100000, 300000, 1000000}) ABench->Arg(n);
  ABench->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_TFHeap_Dijkstra)->Name("Dijkstra/qorvan")->Apply(graph_sizes);
BENCHMARK(BM_BoostFibonacci_Dijkstra)->Name("Dijkstra/boost_fibonacci")->Apply(graph_sizes);
BENCHMARK(BM_DijkstraDriverFloor)->Name("DijkstraDriverFloor")->Apply(graph_sizes);
BENCHMARK(BM_TFHeap_InsertExtractAll)->Name("InsertExtractAll/qorvan")->Apply(key_counts);
BENCHMARK(BM_BoostFibonacci_InsertExtractAll)
    ->Name("InsertExtractAll/boost_fibonacci")
    ->Apply(key_counts);

}  // namespace
