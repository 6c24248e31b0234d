// TSBTreeIntKey against GNU pb_ds's order-statistics tree on the same keys,
// 1,000 to 1,000,000 of them: insertion, selection by position and rank of
// a node (as many queries as keys). Both keep keys in
// descending order; the keys are distinct, so both trees hold the same
// sequence, and the query results are compared before timing.
//
// Each iteration takes the next slice of a long stream of keys and queries
// (at least kStream of each, the same stream for both sides), never the
// same slice again until the stream wraps: replaying one short sequence
// lets the branch predictor learn every side a walk takes, which flatters
// branchy code at the small sizes and is no picture of a host's use.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <unordered_set>
#include <vector>

#include "qorvan/TreeAlgorithm.hpp"

#if defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>
#define QORVAN_BENCH_SERIAL_ROWS 1
#endif

namespace {

using qorvan::TreeAlgorithm::TSBTree;
using qorvan::TreeAlgorithm::TSBTreeIntKey;
using PbTree = __gnu_pbds::tree<std::int64_t, __gnu_pbds::null_type, std::greater<std::int64_t>,
                                __gnu_pbds::rb_tree_tag,
                                __gnu_pbds::tree_order_statistics_node_update>;

constexpr std::size_t kStream = std::size_t{1} << 20;

struct Data {
  std::size_t count;
  std::vector<std::int64_t> keys;     // distinct, random order; the tree holds the first count
  std::vector<std::int32_t> indexes;  // random positions
  std::vector<std::uint32_t> picks;   // random insertion numbers
  TSBTreeIntKey* root = nullptr;
  std::vector<TSBTreeIntKey*> nodes;  // by insertion number
  PbTree pb;
  bool agree = true;

  explicit Data(std::size_t ACount) : count(ACount) {
    const std::size_t slices = (std::max(count, kStream) + count - 1) / count;
    std::mt19937_64 rng(1);
    std::unordered_set<std::int64_t> seen;
    while (keys.size() < slices * count) {
      const auto k = static_cast<std::int64_t>(rng());
      if (seen.insert(k).second) keys.push_back(k);
    }
    for (std::size_t i = 0; i < slices * count; ++i) {
      indexes.push_back(static_cast<std::int32_t>(rng() % count));
      picks.push_back(static_cast<std::uint32_t>(rng() % count));
    }
    for (std::size_t i = 0; i < count; ++i) {
      const std::int64_t k = keys[i];
      nodes.push_back(new TSBTreeIntKey(k, nullptr));
      root = nodes.back()->Insert(root);
      pb.insert(k);
    }
    for (std::size_t i = 0; i < indexes.size(); i += 97) {
      const std::int32_t at = indexes[i];
      const std::uint32_t pick = picks[i];
      agree = agree &&
              qorvan::rtl::As<TSBTreeIntKey>(root->GetIthTree(at))->Key() ==
                  *pb.find_by_order(static_cast<std::size_t>(at)) &&
              static_cast<std::size_t>(nodes[pick]->GetIndex()) == pb.order_of_key(keys[pick]);
    }
  }
  ~Data() { root->DestroyAll(false); }
  Data(const Data&) = delete;
  Data& operator=(const Data&) = delete;
};

// The keys, queries and trees of state.range(0) items.
Data& data(const benchmark::State& state) {
  static std::map<std::int64_t, std::unique_ptr<Data>> cache;
  auto& d = cache[state.range(0)];
  if (!d) d = std::make_unique<Data>(static_cast<std::size_t>(state.range(0)));
  return *d;
}

// The slices of a stream, one per iteration, in turn.
class Slices {
 public:
  explicit Slices(const Data& AData) : FCount(AData.count), FTotal(AData.indexes.size()) {}
  /// The start of the next slice.
  std::size_t next() noexcept {
    const std::size_t at = FAt;
    FAt = FAt + FCount >= FTotal ? 0 : FAt + FCount;
    return at;
  }

 private:
  std::size_t FCount;
  std::size_t FTotal;
  std::size_t FAt = 0;
};

// Workloads SBTree_<operation>/<impl>/<items>.
void sizes(benchmark::internal::Benchmark* ABench) {
  for (const std::int64_t n : {1000, 10000, 100000, 1000000}) ABench->Arg(n);
  ABench->Unit(benchmark::kMillisecond);
}

void BM_SBTreeIntKey_Insert(benchmark::State& state) {
  const Data& d = data(state);
  Slices slices(d);
  for (auto _ : state) {
    const std::int64_t* const keys = d.keys.data() + slices.next();
    TSBTreeIntKey* root = nullptr;
    for (std::size_t i = 0; i < d.count; ++i) root = (new TSBTreeIntKey(keys[i], nullptr))->Insert(root);
    benchmark::DoNotOptimize(root);
    state.PauseTiming();
    root->DestroyAll(false);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(d.count));
}
BENCHMARK(BM_SBTreeIntKey_Insert)->Name("SBTree_Insert/qorvan")->Apply(sizes);

void BM_PbDs_Insert(benchmark::State& state) {
  const Data& d = data(state);
  Slices slices(d);
  for (auto _ : state) {
    const std::int64_t* const keys = d.keys.data() + slices.next();
    auto* tree = new PbTree;
    for (std::size_t i = 0; i < d.count; ++i) tree->insert(keys[i]);
    benchmark::DoNotOptimize(tree);
    state.PauseTiming();
    delete tree;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(d.count));
}
BENCHMARK(BM_PbDs_Insert)->Name("SBTree_Insert/pb_ds")->Apply(sizes);

void BM_SBTreeIntKey_GetIthTree(benchmark::State& state) {
  Data& d = data(state);
  if (!d.agree) state.SkipWithError("results differ from pb_ds");
  Slices slices(d);
  for (auto _ : state) {
    const std::int32_t* const indexes = d.indexes.data() + slices.next();
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < d.count; ++i)
      sum += qorvan::rtl::As<TSBTreeIntKey>(d.root->GetIthTree(indexes[i]))->Key();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(d.count));
}
BENCHMARK(BM_SBTreeIntKey_GetIthTree)->Name("SBTree_SelectByIndex/qorvan")->Apply(sizes);

void BM_PbDs_FindByOrder(benchmark::State& state) {
  Data& d = data(state);
  Slices slices(d);
  for (auto _ : state) {
    const std::int32_t* const indexes = d.indexes.data() + slices.next();
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < d.count; ++i)
      sum += *d.pb.find_by_order(static_cast<std::size_t>(indexes[i]));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(d.count));
}
BENCHMARK(BM_PbDs_FindByOrder)->Name("SBTree_SelectByIndex/pb_ds")->Apply(sizes);

void BM_SBTreeIntKey_GetIndex(benchmark::State& state) {
  Data& d = data(state);
  if (!d.agree) state.SkipWithError("results differ from pb_ds");
  Slices slices(d);
  for (auto _ : state) {
    const std::uint32_t* const picks = d.picks.data() + slices.next();
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < d.count; ++i) sum += d.nodes[picks[i]]->GetIndex();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(d.count));
}
BENCHMARK(BM_SBTreeIntKey_GetIndex)->Name("SBTree_RankOfNode/qorvan")->Apply(sizes);

void BM_PbDs_OrderOfKey(benchmark::State& state) {
  Data& d = data(state);
  Slices slices(d);
  for (auto _ : state) {
    const std::uint32_t* const picks = d.picks.data() + slices.next();
    std::size_t sum = 0;
    for (std::size_t i = 0; i < d.count; ++i) sum += d.pb.order_of_key(d.keys[picks[i]]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(d.count));
}
BENCHMARK(BM_PbDs_OrderOfKey)->Name("SBTree_RankOfNode/pb_ds")->Apply(sizes);

// Outside the report (the impl names hold a '-'): what bounds the rank.
// GetHeight from the same nodes is the climb's chain of Parent loads
// alone, which any exact rank must follow to the root; pb_ds's find of the
// same keys is its descent alone. The label gives the mean number of
// levels of each tree on the queried paths.
double mean_depth_qorvan(const Data& AData, const std::uint32_t* APicks) {
  double sum = 0;
  for (std::size_t i = 0; i < AData.count; ++i) sum += AData.nodes[APicks[i]]->GetHeight();
  return sum / static_cast<double>(AData.count);
}

double mean_depth_pb_ds(const Data& AData, const std::uint32_t* APicks) {
  double sum = 0;
  for (std::size_t i = 0; i < AData.count; ++i) {
    const std::int64_t key = AData.keys[APicks[i]];
    auto it = AData.pb.node_begin();
    while (**it != key) {
      it = key > **it ? it.get_l_child() : it.get_r_child();
      sum += 1;
    }
  }
  return sum / static_cast<double>(AData.count);
}

void BM_SBTreeIntKey_ParentChase(benchmark::State& state) {
  Data& d = data(state);
  Slices slices(d);
  // A label, not counters: the CSV reporter stops at a counter that only
  // some rows of its table carry.
  char label[64];
  std::snprintf(label, sizeof label, "mean depth qorvan %.2f pb_ds %.2f",
                mean_depth_qorvan(d, d.picks.data()), mean_depth_pb_ds(d, d.picks.data()));
  state.SetLabel(label);
  for (auto _ : state) {
    const std::uint32_t* const picks = d.picks.data() + slices.next();
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < d.count; ++i) sum += d.nodes[picks[i]]->GetHeight();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(d.count));
}
BENCHMARK(BM_SBTreeIntKey_ParentChase)->Name("SBTree_RankOfNode/bound-parent_chase")->Apply(sizes);

void BM_PbDs_Find(benchmark::State& state) {
  Data& d = data(state);
  Slices slices(d);
  for (auto _ : state) {
    const std::uint32_t* const picks = d.picks.data() + slices.next();
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < d.count; ++i) sum += *d.pb.find(d.keys[picks[i]]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(d.count));
}
BENCHMARK(BM_PbDs_Find)->Name("SBTree_RankOfNode/bound-pb_ds_find")->Apply(sizes);

#if defined(QORVAN_BENCH_SERIAL_ROWS)
// The same rank queries with a speculation barrier (lfence) after each:
// every query then costs its own latency, with none of the overlap of
// consecutive queries in the out-of-order window that the open rows allow.
// Read beside the open rows, they tell the latency of one query apart from
// how far each side's queries overlap.
template <class Query>
void serial_queries(benchmark::State& state, Query AQuery) {
  Data& d = data(state);
  Slices slices(d);
  for (auto _ : state) {
    const std::uint32_t* const picks = d.picks.data() + slices.next();
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < d.count; ++i) {
      sum += static_cast<std::int64_t>(AQuery(d, picks[i]));
      _mm_lfence();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(d.count));
}

void BM_SBTreeIntKey_GetIndexSerial(benchmark::State& state) {
  serial_queries(state, [](const Data& AData, std::uint32_t APick) { return AData.nodes[APick]->GetIndex(); });
}
BENCHMARK(BM_SBTreeIntKey_GetIndexSerial)->Name("SBTree_RankOfNode/bound-qorvan_serial")->Apply(sizes);

void BM_PbDs_OrderOfKeySerial(benchmark::State& state) {
  serial_queries(state, [](const Data& AData, std::uint32_t APick) { return AData.pb.order_of_key(AData.keys[APick]); });
}
BENCHMARK(BM_PbDs_OrderOfKeySerial)->Name("SBTree_RankOfNode/bound-pb_ds_serial")->Apply(sizes);

void BM_SBTreeIntKey_ParentChaseSerial(benchmark::State& state) {
  serial_queries(state, [](const Data& AData, std::uint32_t APick) { return AData.nodes[APick]->GetHeight(); });
}
BENCHMARK(BM_SBTreeIntKey_ParentChaseSerial)
    ->Name("SBTree_RankOfNode/bound-parent_chase_serial")
    ->Apply(sizes);
#endif

}  // namespace
BENCHMARK_MAIN();
