// CalcPi at the largest count the older build's 32-bit arithmetic held and
// at the largest count accepted now.
#include <benchmark/benchmark.h>

#include "qorvan/CADUtils.hpp"

namespace {

using qorvan::CADUtils::TMathUtils;

void BM_CalcPi(benchmark::State& state) {
  const auto digits = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    auto list = TMathUtils::CalcPi(digits);
    benchmark::DoNotOptimize(list);
  }
  state.counters["digits"] = static_cast<double>(digits);
}

BENCHMARK(BM_CalcPi)->Arg(1000)->Arg(15448)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalcPi)
    ->Arg(TMathUtils::kCalcPiMaxDigits)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
