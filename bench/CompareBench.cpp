// Tolerance comparisons against the plain inline expressions they stand for,
// over 1,000 to 1,000,000 inputs (the size argument).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "qorvan/CADUtils.hpp"

namespace {

using qorvan::CADUtils::TMathUtils;

// The fixed seed makes each call with the same count return the same values, so the library and
// inline benchmarks sum over identical data.
std::vector<double> inputs(std::int64_t ACount) {
  std::mt19937_64 gen(42);
  std::uniform_real_distribution<double> dist(-10.0, 10.0);
  std::vector<double> v(static_cast<std::size_t>(ACount));
  for (double& x : v) x = dist(gen);
  return v;
}

void BM_CompareFloat(benchmark::State& state) {
  const std::vector<double> v = inputs(state.range(0));
  std::int64_t sum = 0;
  for (auto _ : state) {
    // Each step compares a neighbouring pair, so i starts at 1 and n inputs give n - 1 comparisons
    // (999 for 1,000), the count passed to SetItemsProcessed.
    for (std::size_t i = 1; i < v.size(); ++i) sum += TMathUtils::CompareFloat(v[i - 1], v[i], 0.5);
    // Without this use of sum the optimiser could drop the whole loop as dead code.
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(v.size() - 1));
}


void BM_PeerInlineCompare(benchmark::State& state) {
  const std::vector<double> v = inputs(state.range(0));
  std::int64_t sum = 0;
  for (auto _ : state) {
    for (std::size_t i = 1; i < v.size(); ++i) {
      const double d = v[i - 1] - v[i];
      // Both bounds are inclusive: d = 0.5 gives 1, d = -0.5 gives -1, and d = 0.49 gives 0.
      sum += d <= -0.5 ? -1 : (d >= 0.5 ? 1 : 0);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(v.size() - 1));
}


void BM_IsInteger(benchmark::State& state) {
  const std::vector<double> v = inputs(state.range(0));
  std::int64_t sum = 0;
  for (auto _ : state) {
    for (double x : v) sum += TMathUtils::IsInteger(x, 0.01) ? 1 : 0;
    benchmark::DoNotOptimize(sum);
  }
  // Values are tested singly here, so the full v.size() counts, not one less as in the pair
  // benchmarks.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(v.size()));
}

// Workloads CompareFloat/<impl>/<inputs> and IsInteger/qorvan/<inputs>.
void sizes(benchmark::internal::Benchmark* ABench) {
  for (const std::int64_t n : {1000, 10000, 100000, 1000000}) ABench->Arg(n);
  ABench->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_CompareFloat)->Name("CompareFloat/qorvan")->Apply(sizes);
BENCHMARK(BM_PeerInlineCompare)->Name("CompareFloat/inline")->Apply(sizes);
BENCHMARK(BM_IsInteger)->Name("IsInteger/qorvan")->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
