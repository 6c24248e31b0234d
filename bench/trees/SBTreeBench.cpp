// TSBTreeIntKey against GNU pb_ds's order-statistics tree on the same keys:
// insertion, selection by position and rank of a node. Both keep keys in
// descending order; the keys are distinct, so both trees hold the same
// sequence, and the query results are compared before timing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <functional>
#include <random>
#include <unordered_set>
#include <vector>

#include "qorvan/TreeAlgorithm.hpp"

namespace {

using qorvan::TreeAlgorithm::TSBTree;
using qorvan::TreeAlgorithm::TSBTreeIntKey;
using PbTree = __gnu_pbds::tree<std::int64_t, __gnu_pbds::null_type, std::greater<std::int64_t>,
                                __gnu_pbds::rb_tree_tag,
                                __gnu_pbds::tree_order_statistics_node_update>;

constexpr std::size_t kCount = 1'000'000;

struct Data {
  std::vector<std::int64_t> keys;     // distinct, random order
  std::vector<std::int32_t> indexes;  // random positions
  std::vector<std::uint32_t> picks;   // random insertion numbers
  TSBTreeIntKey* root = nullptr;
  std::vector<TSBTreeIntKey*> nodes;  // by insertion number
  PbTree pb;
  bool agree = true;

  Data() {
    std::mt19937_64 rng(1);
    std::unordered_set<std::int64_t> seen;
    while (keys.size() < kCount) {
      const auto k = static_cast<std::int64_t>(rng());
      if (seen.insert(k).second) keys.push_back(k);
    }
    for (std::size_t i = 0; i < kCount; ++i) {
      indexes.push_back(static_cast<std::int32_t>(rng() % kCount));
      picks.push_back(static_cast<std::uint32_t>(rng() % kCount));
    }
    for (std::int64_t k : keys) {
      nodes.push_back(new TSBTreeIntKey(k, nullptr));
      root = nodes.back()->Insert(root);
      pb.insert(k);
    }
    for (std::size_t i = 0; i < kCount; i += 97) {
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

Data& data() {
  static Data d;
  return d;
}

void BM_SBTreeIntKey_Insert(benchmark::State& state) {
  const std::vector<std::int64_t>& keys = data().keys;
  for (auto _ : state) {
    TSBTreeIntKey* root = nullptr;
    for (std::int64_t k : keys) root = (new TSBTreeIntKey(k, nullptr))->Insert(root);
    benchmark::DoNotOptimize(root);
    state.PauseTiming();
    root->DestroyAll(false);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(keys.size()));
}
BENCHMARK(BM_SBTreeIntKey_Insert)->Unit(benchmark::kMillisecond);

void BM_PbDs_Insert(benchmark::State& state) {
  const std::vector<std::int64_t>& keys = data().keys;
  for (auto _ : state) {
    auto* tree = new PbTree;
    for (std::int64_t k : keys) tree->insert(k);
    benchmark::DoNotOptimize(tree);
    state.PauseTiming();
    delete tree;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(keys.size()));
}
BENCHMARK(BM_PbDs_Insert)->Unit(benchmark::kMillisecond);

void BM_SBTreeIntKey_GetIthTree(benchmark::State& state) {
  Data& d = data();
  if (!d.agree) state.SkipWithError("results differ from pb_ds");
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (std::int32_t at : d.indexes) sum += qorvan::rtl::As<TSBTreeIntKey>(d.root->GetIthTree(at))->Key();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(d.indexes.size()));
}
BENCHMARK(BM_SBTreeIntKey_GetIthTree)->Unit(benchmark::kMillisecond);

void BM_PbDs_FindByOrder(benchmark::State& state) {
  Data& d = data();
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (std::int32_t at : d.indexes) sum += *d.pb.find_by_order(static_cast<std::size_t>(at));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(d.indexes.size()));
}
BENCHMARK(BM_PbDs_FindByOrder)->Unit(benchmark::kMillisecond);

void BM_SBTreeIntKey_GetIndex(benchmark::State& state) {
  Data& d = data();
  if (!d.agree) state.SkipWithError("results differ from pb_ds");
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (std::uint32_t pick : d.picks) sum += d.nodes[pick]->GetIndex();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(d.picks.size()));
}
BENCHMARK(BM_SBTreeIntKey_GetIndex)->Unit(benchmark::kMillisecond);

void BM_PbDs_OrderOfKey(benchmark::State& state) {
  Data& d = data();
  for (auto _ : state) {
    std::size_t sum = 0;
    for (std::uint32_t pick : d.picks) sum += d.pb.order_of_key(d.keys[pick]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(d.picks.size()));
}
BENCHMARK(BM_PbDs_OrderOfKey)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
