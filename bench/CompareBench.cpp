// Tolerance comparisons against the plain inline expressions they stand for.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "qorvan/CADUtils.hpp"

namespace {

using qorvan::CADUtils::TMathUtils;

std::vector<double> inputs() {
  std::mt19937_64 gen(42);
  std::uniform_real_distribution<double> dist(-10.0, 10.0);
  std::vector<double> v(4096);
  for (double& x : v) x = dist(gen);
  return v;
}

void BM_CompareFloat(benchmark::State& state) {
  const std::vector<double> v = inputs();
  std::int64_t sum = 0;
  for (auto _ : state) {
    for (std::size_t i = 1; i < v.size(); ++i) sum += TMathUtils::CompareFloat(v[i - 1], v[i], 0.5);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(v.size() - 1));
}
BENCHMARK(BM_CompareFloat);

void BM_PeerInlineCompare(benchmark::State& state) {
  const std::vector<double> v = inputs();
  std::int64_t sum = 0;
  for (auto _ : state) {
    for (std::size_t i = 1; i < v.size(); ++i) {
      const double d = v[i - 1] - v[i];
      sum += d <= -0.5 ? -1 : (d >= 0.5 ? 1 : 0);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(v.size() - 1));
}
BENCHMARK(BM_PeerInlineCompare);

void BM_IsInteger(benchmark::State& state) {
  const std::vector<double> v = inputs();
  std::int64_t sum = 0;
  for (auto _ : state) {
    for (double x : v) sum += TMathUtils::IsInteger(x, 0.01) ? 1 : 0;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(v.size()));
}
BENCHMARK(BM_IsInteger);

}  // namespace

BENCHMARK_MAIN();
