// TFHeap against boost::heap::fibonacci_heap: Dijkstra on one random graph
// (insert, decrease-key, extract-min), and a million inserts followed by
// extracting all. Both Dijkstra runs are checked against a plain
// binary-heap Dijkstra before timing.
#include <benchmark/benchmark.h>

#include <boost/heap/fibonacci_heap.hpp>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <queue>
#include <random>
#include <utility>
#include <vector>

#include "qorvan/TreeAlgorithm.hpp"

namespace {

using qorvan::TreeAlgorithm::TFHeap;
using qorvan::TreeAlgorithm::TTarjanNode;

constexpr std::uint32_t kVertices = 200'000;
constexpr std::uint32_t kEdges = 1'000'000;
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Graph {
  std::vector<std::uint32_t> first;  // CSR offsets, kVertices + 1
  std::vector<std::uint32_t> to;
  std::vector<double> weight;
};

Graph make_graph() {
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> w(0.0, 100.0);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
  std::vector<double> ws;
  for (std::uint32_t i = 0; i < kEdges; ++i) {
    edges.emplace_back(static_cast<std::uint32_t>(rng() % kVertices),
                       static_cast<std::uint32_t>(rng() % kVertices));
    ws.push_back(w(rng));
  }
  Graph g;
  g.first.assign(kVertices + 1, 0);
  for (const auto& e : edges) ++g.first[e.first + 1];
  for (std::uint32_t v = 0; v < kVertices; ++v) g.first[v + 1] += g.first[v];
  g.to.resize(kEdges);
  g.weight.resize(kEdges);
  std::vector<std::uint32_t> fill(g.first.begin(), g.first.end() - 1);
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const std::uint32_t at = fill[edges[i].first]++;
    g.to[at] = edges[i].second;
    g.weight[at] = ws[i];
  }
  return g;
}

const Graph& graph() {
  static const Graph g = make_graph();
  return g;
}

std::vector<double> dijkstra_reference(const Graph& g) {
  std::vector<double> dist(kVertices, kInf);
  using Item = std::pair<double, std::uint32_t>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
  dist[0] = 0;
  queue.push({0.0, 0});
  while (!queue.empty()) {
    const auto [d, u] = queue.top();
    queue.pop();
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
std::vector<double> dijkstra_qorvan(const Graph& g) {
  std::vector<double> dist(kVertices, kInf);
  std::vector<TTarjanNode*> handle(kVertices, nullptr);
  std::vector<bool> queued(kVertices, false);
  std::vector<bool> done(kVertices, false);
  TFHeap heap;
  dist[0] = 0;
  handle[0] = new TTarjanNode(0.0, nullptr);
  heap.InsertOneNode(handle[0]);
  queued[0] = true;
  while (std::unique_ptr<TTarjanNode> node = heap.ExtractMinNode()) {
    const auto u = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(node->Content()));
    done[u] = true;
    const double d = node->Key();
    for (std::uint32_t e = g.first[u]; e < g.first[u + 1]; ++e) {
      const std::uint32_t v = g.to[e];
      const double nd = d + g.weight[e];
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

struct BoostItem {
  double key;
  std::uint32_t vertex;
};
struct BoostLater {
  bool operator()(const BoostItem& A, const BoostItem& B) const noexcept { return A.key > B.key; }
};
using BoostHeap = boost::heap::fibonacci_heap<BoostItem, boost::heap::compare<BoostLater>>;

std::vector<double> dijkstra_boost(const Graph& g) {
  std::vector<double> dist(kVertices, kInf);
  std::vector<BoostHeap::handle_type> handle(kVertices);
  std::vector<bool> queued(kVertices, false);
  std::vector<bool> done(kVertices, false);
  BoostHeap heap;
  dist[0] = 0;
  handle[0] = heap.push({0.0, 0});
  queued[0] = true;
  while (!heap.empty()) {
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

bool dijkstra_agrees() {
  static const bool agree = [] {
    const std::vector<double> want = dijkstra_reference(graph());
    return dijkstra_qorvan(graph()) == want && dijkstra_boost(graph()) == want;
  }();
  return agree;
}

void BM_TFHeap_Dijkstra(benchmark::State& state) {
  if (!dijkstra_agrees()) state.SkipWithError("distances differ from the reference");
  for (auto _ : state) benchmark::DoNotOptimize(dijkstra_qorvan(graph()));
}
BENCHMARK(BM_TFHeap_Dijkstra)->Unit(benchmark::kMillisecond);

void BM_BoostFibonacci_Dijkstra(benchmark::State& state) {
  if (!dijkstra_agrees()) state.SkipWithError("distances differ from the reference");
  for (auto _ : state) benchmark::DoNotOptimize(dijkstra_boost(graph()));
}
BENCHMARK(BM_BoostFibonacci_Dijkstra)->Unit(benchmark::kMillisecond);

std::vector<double> random_keys() {
  std::mt19937_64 rng(4);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<double> keys(1'000'000);
  for (double& k : keys) k = u(rng);
  return keys;
}

void BM_TFHeap_InsertExtractAll(benchmark::State& state) {
  const std::vector<double> keys = random_keys();
  for (auto _ : state) {
    TFHeap heap;
    for (double k : keys) heap.InsertOneNode(new TTarjanNode(k));
    double last = -1;
    bool sorted = true;
    while (std::unique_ptr<TTarjanNode> n = heap.ExtractMinNode()) {
      sorted = sorted && n->Key() >= last;
      last = n->Key();
    }
    if (!sorted) state.SkipWithError("out of order");
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(keys.size()));
}
BENCHMARK(BM_TFHeap_InsertExtractAll)->Unit(benchmark::kMillisecond);

void BM_BoostFibonacci_InsertExtractAll(benchmark::State& state) {
  const std::vector<double> keys = random_keys();
  for (auto _ : state) {
    BoostHeap heap;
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
BENCHMARK(BM_BoostFibonacci_InsertExtractAll)->Unit(benchmark::kMillisecond);

}  // namespace
