// CalcPi beside MPFR (mpfr_const_pi with an empty constant cache, then
// mpfr_get_str of the same number of digits) at 10^4 to 10^7 digits. Each
// MPFR run also checks CalcPi's digits against MPFR's, so the largest
// sizes, too costly for the unit tests, are verified here.
#include <benchmark/benchmark.h>
#include <mpfr.h>

#include <cstdint>
#include <string>
#include <vector>

#include "qorvan/CADUtils.hpp"

namespace {

using qorvan::CADUtils::TMathUtils;

// The first ADigits digits of pi, rounded towards zero twice (the constant
// and the conversion), so they are pi's truncated digits unless pi has a
// run of 64 bits' worth of zeros right after them.
std::string mpfr_pi(std::int32_t ADigits) {
  mpfr_free_cache();
  mpfr_t x;
  mpfr_init2(x, static_cast<mpfr_prec_t>(static_cast<double>(ADigits) * 3.3219280948873623) + 64);
  mpfr_const_pi(x, MPFR_RNDZ);
  mpfr_exp_t exponent = 0;
  char* text = mpfr_get_str(nullptr, &exponent, 10, static_cast<std::size_t>(ADigits), x, MPFR_RNDZ);
  std::string result(text);
  mpfr_free_str(text);
  mpfr_clear(x);
  return result;
}

void BM_CalcPi(benchmark::State& state) {
  const auto digits = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    auto list = TMathUtils::CalcPi(digits);
    benchmark::DoNotOptimize(list);
  }
  state.counters["digits"] = static_cast<double>(digits);
}

void BM_MpfrPi(benchmark::State& state) {
  const auto digits = static_cast<std::int32_t>(state.range(0));
  std::string text;
  for (auto _ : state) {
    text = mpfr_pi(digits);
    benchmark::DoNotOptimize(text);
  }
  state.counters["digits"] = static_cast<double>(digits);
  const auto ours = TMathUtils::CalcPi(digits);
  std::string ours_text;
  for (const std::int32_t digit : *ours) ours_text.push_back(static_cast<char>('0' + digit));
  if (ours_text != text) state.SkipWithError("CalcPi's digits differ from MPFR's");
}

// A 10^7-digit run takes seconds, so Google Benchmark times it once per
// repetition.
void sizes(benchmark::internal::Benchmark* b) {
  b->Arg(10000)->Arg(100000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_CalcPi)->Name("Pi/qorvan")->Apply(sizes);
BENCHMARK(BM_MpfrPi)->Name("Pi/mpfr")->Apply(sizes);

}  // namespace
BENCHMARK_MAIN();
