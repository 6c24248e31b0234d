// CalcPi beside MPFR (mpfr_const_pi with an empty constant cache, then
// mpfr_get_str of the same number of digits) at 10^4 to 10^7 digits. Each
// MPFR run also checks CalcPi's digits against MPFR's, so the largest
// sizes, too costly for the unit tests, are verified here.
#include <benchmark/benchmark.h>
#include <gmp.h>
#include <mpfr.h>

#include <cstdint>
#include <map>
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

// ---------------------------------------------------------------------------
// Peer: the Chudnovsky series as a GMP user writes it. Binary splitting of
// the terms on mpz_t, then pi = 426880 sqrt(10005) Q / T in fixed point with
// a few guard digits: one mpz_sqrt, one division, one mpz_get_str. Each
// run checks its digits against CalcPi's, like the MPFR run.

// P, Q and T of the terms a .. b - 1: for a single term k, P = (6k-5)(2k-1)
// (6k-1), Q = k^3 640320^3 / 24 and T = (-1)^k P (13591409 + 545140134 k)
// (P = Q = 1 for k = 0); two halves combine as P = P1 P2, Q = Q1 Q2,
// T = T1 Q2 + P1 T2.
void gmp_split(unsigned long a, unsigned long b, mpz_t P, mpz_t Q, mpz_t T) {
  if (b - a == 1) {
    if (a == 0) {
      mpz_set_ui(P, 1);
      mpz_set_ui(Q, 1);
    } else {
      mpz_set_ui(P, 6 * a - 5);
      mpz_mul_ui(P, P, 2 * a - 1);
      mpz_mul_ui(P, P, 6 * a - 1);
      mpz_set_ui(Q, a);
      mpz_mul_ui(Q, Q, a);
      mpz_mul_ui(Q, Q, a);
      mpz_mul_ui(Q, Q, 10939058860032000UL);
    }
    mpz_set_ui(T, 545140134);
    mpz_mul_ui(T, T, a);
    mpz_add_ui(T, T, 13591409);
    mpz_mul(T, T, P);
    if (a % 2 == 1) mpz_neg(T, T);
    return;
  }
  const unsigned long m = a + (b - a) / 2;
  mpz_t P2, Q2, T2;
  mpz_inits(P2, Q2, T2, nullptr);
  gmp_split(a, m, P, Q, T);
  gmp_split(m, b, P2, Q2, T2);
  mpz_mul(T, T, Q2);
  mpz_mul(T2, T2, P);
  mpz_add(T, T, T2);
  mpz_mul(P, P, P2);
  mpz_mul(Q, Q, Q2);
  mpz_clears(P2, Q2, T2, nullptr);
}

// The first ADigits digits of pi ("31415..."): each term adds about 14.18
// digits; 20 guard digits absorb the truncations of the square root and the
// division.
std::string gmp_pi(std::int32_t ADigits) {
  constexpr unsigned long kGuard = 20;
  const unsigned long scale = static_cast<unsigned long>(ADigits) + kGuard;
  const auto terms = static_cast<unsigned long>(static_cast<double>(ADigits) / 14.181647462725477) + 2;
  mpz_t P, Q, T, root, ten;
  mpz_inits(P, Q, T, root, ten, nullptr);
  gmp_split(0, terms, P, Q, T);
  mpz_ui_pow_ui(ten, 10, 2 * scale);
  mpz_mul_ui(root, ten, 10005);
  mpz_sqrt(root, root);  // sqrt(10005) 10^scale
  mpz_mul(Q, Q, root);
  mpz_mul_ui(Q, Q, 426880);
  mpz_tdiv_q(Q, Q, T);  // pi 10^scale
  std::string text(mpz_sizeinbase(Q, 10) + 2, '\0');
  mpz_get_str(text.data(), 10, Q);
  text.resize(static_cast<std::size_t>(ADigits));
  mpz_clears(P, Q, T, root, ten, nullptr);
  return text;
}

// CalcPi's digits as text, computed once per size for the peers' checks.
const std::string& calc_pi_text(std::int32_t ADigits) {
  static std::map<std::int32_t, std::string> cache;
  auto it = cache.find(ADigits);
  if (it == cache.end()) {
    const auto digits = TMathUtils::CalcPi(ADigits);
    std::string text;
    for (const std::int32_t digit : *digits) text.push_back(static_cast<char>('0' + digit));
    it = cache.emplace(ADigits, std::move(text)).first;
  }
  return it->second;
}

void BM_GmpPi(benchmark::State& state) {
  const auto digits = static_cast<std::int32_t>(state.range(0));
  std::string text;
  for (auto _ : state) {
    text = gmp_pi(digits);
    benchmark::DoNotOptimize(text);
  }
  state.counters["digits"] = static_cast<double>(digits);
  if (text != calc_pi_text(digits)) state.SkipWithError("CalcPi's digits differ from GMP's");
}

// A 10^7-digit run takes seconds, so Google Benchmark times it once per
// repetition.
void sizes(benchmark::internal::Benchmark* b) {
  b->Arg(10000)->Arg(100000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_CalcPi)->Name("Pi/qorvan")->Apply(sizes);
BENCHMARK(BM_MpfrPi)->Name("Pi/mpfr")->Apply(sizes);
BENCHMARK(BM_GmpPi)->Name("Pi/gmp")->Apply(sizes);

}  // namespace
BENCHMARK_MAIN();
