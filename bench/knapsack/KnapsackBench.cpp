// Knapsack solvers against their floors and literal references, side by
// side in one binary:
// - SolveKnapsackDyn (n = 1000, Wmax = 100000) against allocating and writing
//   a table of the same size, the floor of any full-table method;
// - both SolveKnapsackExhaustive forms on 23 items against the literal
//   per-mask walk (flags cleared per mask, a walk over its bits), checked to
//   give the same result and Xout before timing;
// - SolveMultiKnapsack and SolveInfiniteKnapsack at the table's size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "qorvan/MathAlgo.hpp"

namespace {

using qorvan::MathAlgo::TKnapsackSolver;
using IntList = qorvan::rtl::TList<std::int32_t>;
using DoubleList = qorvan::rtl::TList<double>;
namespace rtl = qorvan::rtl;

constexpr std::int32_t kItems = 1000;
constexpr std::int32_t kCapacity = 100000;
constexpr std::int32_t kEnumItems = 23;

IntList random_ints(std::uint32_t ASeed, std::int32_t ACount, std::int32_t ALow,
                    std::int32_t AHigh) {
  std::mt19937 gen(ASeed);
  std::uniform_int_distribution<std::int32_t> dist(ALow, AHigh);
  IntList out;
  for (std::int32_t i = 0; i < ACount; ++i) out.Add(dist(gen));
  return out;
}

void BM_SolveKnapsackDyn(benchmark::State& state) {
  const IntList w = random_ints(1, kItems, 1, 2000);
  const IntList v = random_ints(2, kItems, 1, 1000);
  IntList x;
  for (auto _ : state) {
    benchmark::DoNotOptimize(TKnapsackSolver::SolveKnapsackDyn(w, v, kCapacity, x));
  }
  state.counters["MiB"] = static_cast<double>(kItems) * (kCapacity + 1) * 4 / (1 << 20);
}
BENCHMARK(BM_SolveKnapsackDyn)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The floor: allocate a table of the same size and write every cell once.
void BM_TableFloor(benchmark::State& state) {
  const std::size_t cells = static_cast<std::size_t>(kItems) * (kCapacity + 1);
  for (auto _ : state) {
    auto table = std::make_unique_for_overwrite<std::int32_t[]>(cells);
    std::fill_n(table.get(), cells, 1);
    benchmark::DoNotOptimize(table.get());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TableFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// --- Enumeration -------------------------------------------------------------

struct LiteralInt {
  std::int32_t Best;
  std::vector<std::int32_t> Xout;
};
LiteralInt literal_exhaustive_int(const IntList& W, const IntList& V, std::int32_t Wmax) {
  const std::int32_t n = W.Count();
  LiteralInt r{0, {}};
  std::vector<std::int32_t> flags(static_cast<std::size_t>(n));
  for (std::uint64_t mask = 0; mask < (std::uint64_t{1} << n); ++mask) {
    std::fill(flags.begin(), flags.end(), 0);
    std::int32_t ws = 0, vs = 0;
    for (std::int32_t b = 0; b < n; ++b) {
      if ((mask >> b) & 1u) {
        flags[static_cast<std::size_t>(n - 1 - b)] = 1;
        ws = rtl::WrapAdd(ws, W[n - 1 - b]);
        vs = rtl::WrapAdd(vs, V[n - 1 - b]);
      }
    }
    if (ws <= Wmax && vs > r.Best) {
      r.Best = vs;
      r.Xout = flags;
    }
  }
  return r;
}

struct LiteralDouble {
  double Best;
  std::vector<std::int32_t> Xout;
};
LiteralDouble literal_exhaustive_double(const DoubleList& W, const DoubleList& V, double Wmax) {
  const std::int32_t n = W.Count();
  LiteralDouble r{-3.4028234663852886e38, {}};
  std::vector<std::int32_t> flags(static_cast<std::size_t>(n));
  for (std::uint64_t mask = 0; mask < (std::uint64_t{1} << n); ++mask) {
    std::fill(flags.begin(), flags.end(), 0);
    double ws = 0.0, vs = 0.0;
    for (std::int32_t b = 0; b < n; ++b) {
      if ((mask >> b) & 1u) {
        flags[static_cast<std::size_t>(n - 1 - b)] = 1;
        ws += W[n - 1 - b];
        vs += V[n - 1 - b];
      }
    }
    if (Wmax >= ws && vs > r.Best) {
      r.Best = vs;
      r.Xout = flags;
    }
  }
  return r;
}

const IntList& enum_w() {
  static const IntList w = random_ints(3, kEnumItems, 1, 100000);
  return w;
}
const IntList& enum_v() {
  static const IntList v = random_ints(4, kEnumItems, 1, 100000);
  return v;
}
DoubleList to_doubles(const IntList& A, double AScale) {
  DoubleList out;
  for (const std::int32_t x : A) out.Add(x * AScale);
  return out;
}
constexpr std::int32_t kEnumCapacity = 700000;

void BM_ExhaustiveInt23(benchmark::State& state) {
  IntList x;
  const std::int32_t got = TKnapsackSolver::SolveKnapsackExhaustive(enum_w(), enum_v(), kEnumCapacity, x);
  const LiteralInt want = literal_exhaustive_int(enum_w(), enum_v(), kEnumCapacity);
  if (got != want.Best || x.Vector() != want.Xout) {
    state.SkipWithError("differs from the literal walk");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        TKnapsackSolver::SolveKnapsackExhaustive(enum_w(), enum_v(), kEnumCapacity, x));
  }
}
BENCHMARK(BM_ExhaustiveInt23)->Unit(benchmark::kMillisecond);

void BM_ExhaustiveInt23Literal(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(literal_exhaustive_int(enum_w(), enum_v(), kEnumCapacity));
  }
}
BENCHMARK(BM_ExhaustiveInt23Literal)->Unit(benchmark::kMillisecond);

void BM_ExhaustiveDouble23(benchmark::State& state) {
  const DoubleList w = to_doubles(enum_w(), 0.1), v = to_doubles(enum_v(), 0.01);
  IntList x;
  const double got = TKnapsackSolver::SolveKnapsackExhaustive(w, v, kEnumCapacity * 0.1, x);
  const LiteralDouble want = literal_exhaustive_double(w, v, kEnumCapacity * 0.1);
  if (std::memcmp(&got, &want.Best, sizeof got) != 0 || x.Vector() != want.Xout) {
    state.SkipWithError("differs from the literal walk");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(TKnapsackSolver::SolveKnapsackExhaustive(w, v, kEnumCapacity * 0.1, x));
  }
}
BENCHMARK(BM_ExhaustiveDouble23)->Unit(benchmark::kMillisecond);

void BM_ExhaustiveDouble23Literal(benchmark::State& state) {
  const DoubleList w = to_doubles(enum_w(), 0.1), v = to_doubles(enum_v(), 0.01);
  for (auto _ : state) {
    benchmark::DoNotOptimize(literal_exhaustive_double(w, v, kEnumCapacity * 0.1));
  }
}
BENCHMARK(BM_ExhaustiveDouble23Literal)->Unit(benchmark::kMillisecond);

// --- Bounded and unbounded at the table's size -------------------------------

void BM_SolveMultiKnapsack(benchmark::State& state) {
  const IntList w = random_ints(5, kItems, 1, 2000);
  const IntList v = random_ints(6, kItems, 1, 1000);
  const IntList limits = random_ints(7, kItems, 1, 3);
  const TKnapsackSolver solver;
  IntList x;
  std::int64_t expanded = 0;
  for (auto _ : state) {
    IntList nmax = limits;
    benchmark::DoNotOptimize(solver.SolveMultiKnapsack(w, v, nmax, kCapacity, x));
    expanded = 0;
    for (const std::int32_t n : nmax) expanded += n == 3 ? 2 : n;
  }
  state.counters["expanded"] = static_cast<double>(expanded);
}
BENCHMARK(BM_SolveMultiKnapsack)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SolveInfiniteKnapsack(benchmark::State& state) {
  const IntList w = random_ints(8, kItems, 1, 2000);
  const IntList v = random_ints(9, kItems, 1, 1000);
  const TKnapsackSolver solver;
  IntList x;
  for (auto _ : state) benchmark::DoNotOptimize(solver.SolveInfiniteKnapsack(w, v, kCapacity, x));
}
BENCHMARK(BM_SolveInfiniteKnapsack)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
