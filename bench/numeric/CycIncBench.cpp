// CycInc on doubles: the binade-wise reduction against the plain stepping
// loop it reproduces, on 1,024 values up to 100 to 100,000 periods out (the
// size argument), where the loop's cost grows with the distance.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "qorvan/CADUtils.hpp"

namespace {

using qorvan::CADUtils::TMathUtils;

// Values within +-APeriods periods of 0.7.
std::vector<double> inputs(std::int64_t APeriods) {
  std::mt19937_64 gen(9);
  const double reach = 0.7 * static_cast<double>(APeriods);
  std::uniform_real_distribution<double> dist(-reach, reach);
  std::vector<double> v(1024);
  for (double& x : v) x = dist(gen);
  return v;
}

void BM_CycInc_Double(benchmark::State& state) {
  const std::vector<double> v = inputs(state.range(0));
  double sum = 0.0;
  for (auto _ : state) {
    for (const double x : v) sum += TMathUtils::CycInc(x, 0.5, 0.7);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(v.size()));
}

void BM_PeerSteppingLoop(benchmark::State& state) {
  const std::vector<double> v = inputs(state.range(0));
  double sum = 0.0;
  for (auto _ : state) {
    for (const double b : v) {
      double x = b + 0.5;
      while (x < 0) x += 0.7;
      while (x >= 0.7) x -= 0.7;
      sum += x;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(v.size()));
}

// Workload CycInc_far/<impl>/<periods>.
void sizes(benchmark::internal::Benchmark* ABench) {
  for (const std::int64_t n : {100, 1000, 10000, 100000}) ABench->Arg(n);
  ABench->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_CycInc_Double)->Name("CycInc_far/qorvan")->Apply(sizes);
BENCHMARK(BM_PeerSteppingLoop)->Name("CycInc_far/stepping_loop")->Apply(sizes);

}  // namespace
