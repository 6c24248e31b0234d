// CycInc on doubles: the binade-wise reduction against the plain stepping
// loop it reproduces, on values a few thousand periods out.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <vector>

#include "qorvan/CADUtils.hpp"

namespace {

using qorvan::CADUtils::TMathUtils;

std::vector<double> inputs() {
  std::mt19937_64 gen(9);
  std::uniform_real_distribution<double> dist(-5000.0, 5000.0);
  std::vector<double> v(1024);
  for (double& x : v) x = dist(gen);
  return v;
}

void BM_CycInc_Double(benchmark::State& state) {
  const std::vector<double> v = inputs();
  double sum = 0.0;
  for (auto _ : state) {
    for (const double x : v) sum += TMathUtils::CycInc(x, 0.5, 0.7);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(v.size()));
}

void BM_PeerSteppingLoop(benchmark::State& state) {
  const std::vector<double> v = inputs();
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

BENCHMARK(BM_CycInc_Double);
BENCHMARK(BM_PeerSteppingLoop);

}  // namespace
