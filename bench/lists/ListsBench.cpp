// Sorted-list searches against std::lower_bound / std::upper_bound over the
// same 1,000,000-item ascending list, with the same random queries.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "qorvan/Container.hpp"

namespace {

using qorvan::Container::TDoubleListExt;
using qorvan::Container::TIntListExt;

constexpr std::int32_t kItems = 1000000;
constexpr std::size_t kQueries = 4096;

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

template <typename List, typename T>
void fill(List& AList, T AScale) {
  std::mt19937 gen(5);
  std::vector<T> v(kItems);
  for (auto& x : v) x = static_cast<T>(static_cast<T>(gen() % (4 * kItems)) * AScale);
  std::sort(v.begin(), v.end());
  AList.SetCapacity(kItems);
  for (const T x : v) AList.Add(x);
}

template <typename T>
std::vector<T> queries(T AScale) {
  std::mt19937 gen(6);
  std::vector<T> q(kQueries);
  for (auto& x : q) x = static_cast<T>(static_cast<T>(gen() % (4 * kItems + 10)) * AScale);
  return q;
}

const TIntListExt& int_list() {
  static const TIntListExt list = [] {
    TIntListExt l;
    fill(l, std::int32_t{1});
    return l;
  }();
  return list;
}

const TDoubleListExt& double_list() {
  static const TDoubleListExt list = [] {
    TDoubleListExt l;
    fill(l, 0.25);
    return l;
  }();
  return list;
}

// The searches must agree with the std algorithms before anything is timed.
template <typename List, typename T>
void verify(const List& AList, const std::vector<T>& AQueries) {
  const auto& v = AList.Vector();
  for (const T q : AQueries) {
    const auto lb = std::lower_bound(v.begin(), v.end(), q) - v.begin();
    const auto ub = std::upper_bound(v.begin(), v.end(), q) - v.begin();
    if (AList.FirstEqualLarger(q, 0) != (lb == kItems ? -1 : lb) ||
        AList.FirstLarger(q, 0) != (ub == kItems ? -1 : ub)) {
      std::abort();
    }
  }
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

void BM_IntFirstEqualLarger(benchmark::State& state) {
  const auto q = queries(std::int32_t{1});
  verify(int_list(), q);
  run(state, int_list(), q, [](const TIntListExt& l, std::int32_t x) { return l.FirstEqualLarger(x, 0); });
}
BENCHMARK(BM_IntFirstEqualLarger);

void BM_PeerIntLowerBound(benchmark::State& state) {
  const auto q = queries(std::int32_t{1});
  run(state, int_list().Vector(), q, [](const std::vector<std::int32_t>& v, std::int32_t x) {
    return std::lower_bound(v.begin(), v.end(), x) - v.begin();
  });
}
BENCHMARK(BM_PeerIntLowerBound);

void BM_IntFirstLarger(benchmark::State& state) {
  const auto q = queries(std::int32_t{1});
  run(state, int_list(), q, [](const TIntListExt& l, std::int32_t x) { return l.FirstLarger(x, 0); });
}
BENCHMARK(BM_IntFirstLarger);

void BM_PeerIntUpperBound(benchmark::State& state) {
  const auto q = queries(std::int32_t{1});
  run(state, int_list().Vector(), q, [](const std::vector<std::int32_t>& v, std::int32_t x) {
    return std::upper_bound(v.begin(), v.end(), x) - v.begin();
  });
}
BENCHMARK(BM_PeerIntUpperBound);

void BM_DoubleFirstEqualLarger(benchmark::State& state) {
  const auto q = queries(0.25);
  verify(double_list(), q);
  run(state, double_list(), q, [](const TDoubleListExt& l, double x) { return l.FirstEqualLarger(x, 0); });
}
BENCHMARK(BM_DoubleFirstEqualLarger);

void BM_PeerDoubleLowerBound(benchmark::State& state) {
  const auto q = queries(0.25);
  run(state, double_list().Vector(), q, [](const std::vector<double>& v, double x) {
    return std::lower_bound(v.begin(), v.end(), x) - v.begin();
  });
}
BENCHMARK(BM_PeerDoubleLowerBound);

void BM_DoubleFirstLarger(benchmark::State& state) {
  const auto q = queries(0.25);
  run(state, double_list(), q, [](const TDoubleListExt& l, double x) { return l.FirstLarger(x, 0); });
}
BENCHMARK(BM_DoubleFirstLarger);

void BM_PeerDoubleUpperBound(benchmark::State& state) {
  const auto q = queries(0.25);
  run(state, double_list().Vector(), q, [](const std::vector<double>& v, double x) {
    return std::upper_bound(v.begin(), v.end(), x) - v.begin();
  });
}
BENCHMARK(BM_PeerDoubleUpperBound);

void BM_IntFirstEqualLargerVirtual(benchmark::State& state) {
  static const TVirtualIntList list = [] {
    TVirtualIntList l;
    fill(l, std::int32_t{1});
    return l;
  }();
  const auto q = queries(std::int32_t{1});
  verify(list, q);
  run(state, list, q, [](const TVirtualIntList& l, std::int32_t x) { return l.FirstEqualLarger(x, 0); });
}
BENCHMARK(BM_IntFirstEqualLargerVirtual);

}  // namespace

BENCHMARK_MAIN();
