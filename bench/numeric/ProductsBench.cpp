// Products of base-10^9 naturals (the multiplier CalcPi runs on) beside
// mpz_mul on the same numbers: balanced operands of 60 to 2,000 limbs, the
// unbalanced shapes the series' merges make, and the merge's sum
// A*B + C*D (mpz_mul then mpz_addmul). Both sides get the same integers,
// read into GMP from their decimal digits; each run checks outside the
// timed loop that both give the same digits. The rows carry two sizes, so
// the scaling report (one size per row) leaves them out: they show where
// the product paths stand, not a cell.
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <cstdint>
#include <random>
#include <string>

#include "bignum/Limbs.hpp"
#include "bignum/Multiplier.hpp"

namespace {

namespace bn = qorvan::bignum_internal;

bn::Limbs random_limbs(std::mt19937_64& AGen, std::size_t ALength) {
  bn::Limbs r(ALength);
  for (std::uint32_t& limb : r) limb = static_cast<std::uint32_t>(AGen() % bn::kLimbBase);
  if (r.back() == 0) r.back() = 1;
  return r;
}

std::string decimal(const bn::Limbs& A) {
  if (A.empty()) return "0";
  std::string text = std::to_string(A.back());
  for (std::size_t i = A.size() - 1; i-- > 0;) {
    const std::string limb = std::to_string(A[i]);
    text.append(9 - limb.size(), '0');
    text += limb;
  }
  return text;
}

// An mpz_t holding the same integer as a list of limbs.
struct Mpz {
  mpz_t Value;
  Mpz() { mpz_init(Value); }
  explicit Mpz(const bn::Limbs& A) {
    mpz_init_set_str(Value, decimal(A).c_str(), 10);
  }
  Mpz(const Mpz&) = delete;
  Mpz& operator=(const Mpz&) = delete;
  ~Mpz() { mpz_clear(Value); }
  std::string text() const {
    std::string s(mpz_sizeinbase(Value, 10) + 2, '\0');
    mpz_get_str(s.data(), 10, Value);
    s.resize(s.find('\0'));
    return s;
  }
};

// The four operands of a row: A (range 0) times B (range 1), and for the
// sums C and D of the same lengths.
struct Operands {
  bn::Limbs A, B, C, D;
  explicit Operands(const benchmark::State& AState) {
    std::mt19937_64 gen(static_cast<std::uint64_t>(AState.range(0) * 7919 + AState.range(1)));
    A = random_limbs(gen, static_cast<std::size_t>(AState.range(0)));
    B = random_limbs(gen, static_cast<std::size_t>(AState.range(1)));
    C = random_limbs(gen, static_cast<std::size_t>(AState.range(0)));
    D = random_limbs(gen, static_cast<std::size_t>(AState.range(1)));
  }
};

void BM_Mul(benchmark::State& state) {
  const Operands in(state);
  bn::Multiplier multiplier;
  bn::Limbs r;
  for (auto _ : state) {
    r = multiplier.mul(in.A, in.B);
    benchmark::DoNotOptimize(r.data());
  }
  const Mpz a(in.A), b(in.B);
  Mpz want;
  mpz_mul(want.Value, a.Value, b.Value);
  if (decimal(r) != want.text()) state.SkipWithError("the product differs from mpz_mul's");
}

void BM_GmpMul(benchmark::State& state) {
  const Operands in(state);
  const Mpz a(in.A), b(in.B);
  Mpz r;
  for (auto _ : state) {
    mpz_mul(r.Value, a.Value, b.Value);
    benchmark::DoNotOptimize(r.Value[0]._mp_d);
  }
}

void BM_MulAdd(benchmark::State& state) {
  const Operands in(state);
  bn::Multiplier multiplier;
  bn::Limbs r;
  for (auto _ : state) {
    r = multiplier.mul_add(in.A, in.B, in.C, in.D);
    benchmark::DoNotOptimize(r.data());
  }
  const Mpz a(in.A), b(in.B), c(in.C), d(in.D);
  Mpz want;
  mpz_mul(want.Value, a.Value, b.Value);
  mpz_addmul(want.Value, c.Value, d.Value);
  if (decimal(r) != want.text()) state.SkipWithError("the sum differs from GMP's");
}

void BM_GmpMulAdd(benchmark::State& state) {
  const Operands in(state);
  const Mpz a(in.A), b(in.B), c(in.C), d(in.D);
  Mpz r;
  for (auto _ : state) {
    mpz_mul(r.Value, a.Value, b.Value);
    mpz_addmul(r.Value, c.Value, d.Value);
    benchmark::DoNotOptimize(r.Value[0]._mp_d);
  }
}

void shapes(benchmark::internal::Benchmark* b) {
  for (const std::int64_t n : {30, 60, 120, 240, 480, 960, 2000, 4000}) b->Args({n, n});
  b->Args({1118, 561})->Args({2000, 240})->Args({600, 60});
  b->ArgNames({"a", "b"})->Unit(benchmark::kMicrosecond);
}

void sum_shapes(benchmark::internal::Benchmark* b) {
  for (const std::int64_t n : {60, 240, 960, 2000}) b->Args({n, n});
  b->Args({1118, 561});
  b->ArgNames({"a", "b"})->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(BM_Mul)->Name("Mul/qorvan")->Apply(shapes);
BENCHMARK(BM_GmpMul)->Name("Mul/gmp")->Apply(shapes);
BENCHMARK(BM_MulAdd)->Name("MulAdd/qorvan")->Apply(sum_shapes);
BENCHMARK(BM_GmpMulAdd)->Name("MulAdd/gmp")->Apply(sum_shapes);

BENCHMARK_MAIN();
