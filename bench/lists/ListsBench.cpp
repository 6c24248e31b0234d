// Sorted-list searches against std::lower_bound / std::upper_bound over the
// same ascending list, with the same 10,000,000 random queries, at list
// sizes from 1,000 to 1,000,000 items.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "qorvan/Container.hpp"

namespace {

using qorvan::Container::TDoubleListExt;
using qorvan::Container::TIntListExt;

constexpr std::size_t kQueries = 10000000;
constexpr std::size_t kVerified = 100000;  // queries checked before timing

// A class derived from TIntListExt: the searches then call the comparisons
// virtually (the path a host's own order takes).
class TVirtualIntList : public TIntListExt {
 public:
  using TIntListExt::TIntListExt;

 protected:
  bool EqualLarger(std::int32_t AItem, std::int32_t AValue) const override {
    return TIntListExt::EqualLarger(AItem, AValue);
  }
};

// AItems ascending values drawn from [0, 4 * AItems) times AScale, with
// repeats; queries over a slightly wider range, so some lie above all.
template <typename List, typename T>
void fill(List& AList, std::int32_t AItems, T AScale) {
  std::mt19937 gen(5);
  std::vector<T> v(static_cast<std::size_t>(AItems));
  const auto range = static_cast<std::uint32_t>(4 * AItems);
  for (auto& x : v) x = static_cast<T>(static_cast<T>(gen() % range) * AScale);
  std::sort(v.begin(), v.end());
  AList.SetCapacity(AItems);
  for (const T x : v) AList.Add(x);
}

template <typename T>
const std::vector<T>& queries(std::int32_t AItems, T AScale) {
  static std::map<std::int32_t, std::vector<T>> cache;
  auto& q = cache[AItems];
  if (q.empty()) {
    std::mt19937 gen(6);
    q.resize(kQueries);
    const auto range = static_cast<std::uint32_t>(4 * AItems + 10);
    for (auto& x : q) x = static_cast<T>(static_cast<T>(gen() % range) * AScale);
  }
  return q;
}

template <typename List, typename T>
const List& list_of(std::int32_t AItems, T AScale) {
  static std::map<std::int32_t, List> cache;
  auto it = cache.find(AItems);
  if (it == cache.end()) {
    it = cache.emplace(AItems, List()).first;
    fill(it->second, AItems, AScale);
  }
  return it->second;
}

// The searches must agree with the std algorithms before anything is timed.
template <typename List, typename T>
bool agrees(const List& AList, const std::vector<T>& AQueries) {
  const auto& v = AList.Vector();
  const auto n = static_cast<std::ptrdiff_t>(v.size());
  for (std::size_t i = 0; i < kVerified; ++i) {
    const T q = AQueries[i];
    const auto lb = std::lower_bound(v.begin(), v.end(), q) - v.begin();
    const auto ub = std::upper_bound(v.begin(), v.end(), q) - v.begin();
    if (AList.FirstEqualLarger(q, 0) != (lb == n ? -1 : lb) ||
        AList.FirstLarger(q, 0) != (ub == n ? -1 : ub)) {
      return false;
    }
  }
  return true;
}

template <typename List, typename T, typename Search>
void run(benchmark::State& state, const List& AList, const std::vector<T>& AQueries,
         Search ASearch) {
  std::int64_t sum = 0;
  for (auto _ : state) {
    for (const T q : AQueries) sum += ASearch(AList, q);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(AQueries.size()));
}

// One workload: our search on a list of class List against the std
// algorithm on the same items. Lower = FirstEqualLarger / lower_bound.
template <typename List, typename T, bool Lower>
void ours(benchmark::State& state, T AScale) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const List& list = list_of<List>(n, AScale);
  const auto& q = queries(n, AScale);
  if (!agrees(list, q)) {
    state.SkipWithError("results differ from std::lower_bound / upper_bound");
    return;
  }
  run(state, list, q, [](const List& l, T x) {
    return Lower ? l.FirstEqualLarger(x, 0) : l.FirstLarger(x, 0);
  });
}

template <typename List, typename T, bool Lower>
void peer(benchmark::State& state, T AScale) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const auto& v = list_of<List>(n, AScale).Vector();
  run(state, v, queries(n, AScale), [](const std::vector<T>& l, T x) {
    return (Lower ? std::lower_bound(l.begin(), l.end(), x) : std::upper_bound(l.begin(), l.end(), x)) -
           l.begin();
  });
}

// Workloads <Search>_<type>/<impl>/<items>.
void register_all() {
  const auto sized = [](benchmark::internal::Benchmark* b) {
    for (const std::int64_t n : {1000, 10000, 100000, 1000000}) b->Arg(n);
    b->Unit(benchmark::kMillisecond);
  };
  using benchmark::RegisterBenchmark;
  sized(RegisterBenchmark("FirstEqualLarger_int/qorvan", ours<TIntListExt, std::int32_t, true>, 1));
  sized(RegisterBenchmark("FirstEqualLarger_int/lower_bound", peer<TIntListExt, std::int32_t, true>, 1));
  sized(RegisterBenchmark("FirstLarger_int/qorvan", ours<TIntListExt, std::int32_t, false>, 1));
  sized(RegisterBenchmark("FirstLarger_int/upper_bound", peer<TIntListExt, std::int32_t, false>, 1));
  sized(RegisterBenchmark("FirstEqualLarger_double/qorvan", ours<TDoubleListExt, double, true>, 0.25));
  sized(RegisterBenchmark("FirstEqualLarger_double/lower_bound", peer<TDoubleListExt, double, true>, 0.25));
  sized(RegisterBenchmark("FirstLarger_double/qorvan", ours<TDoubleListExt, double, false>, 0.25));
  sized(RegisterBenchmark("FirstLarger_double/upper_bound", peer<TDoubleListExt, double, false>, 0.25));
  // The virtual path of a derived class, for comparison (outside the report).
  RegisterBenchmark("BM_IntFirstEqualLargerVirtual_1M", ours<TVirtualIntList, std::int32_t, true>, 1)
      ->Arg(1000000)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  register_all();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
