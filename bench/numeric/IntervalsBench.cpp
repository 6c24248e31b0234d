// TIntervals set operators against boost::icl::interval_set<double> on the
// same two sets of 100,000 closed intervals each. The result sizes are
// reported as counters so that both sides are seen to do the same work.
#include <benchmark/benchmark.h>

#include <boost/icl/interval_set.hpp>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "qorvan/CADUtils.hpp"

namespace {

using qorvan::CADUtils::TIntervals;
using IclSet = boost::icl::interval_set<double>;
using IclInterval = boost::icl::interval<double>;

constexpr int kIntervals = 100000;

// Sorted disjoint intervals with random lengths and gaps, as trimming
// leaves them on a curve's parameter range.
TIntervals make_set(std::uint64_t ASeed) {
  std::mt19937_64 gen(ASeed);
  std::uniform_real_distribution<double> len(0.1, 1.0);
  TIntervals s;
  s.Values.reserve(2 * kIntervals);
  double pos = 0.0;
  for (int i = 0; i < kIntervals; ++i) {
    pos += len(gen);
    const double start = pos;
    pos += len(gen);
    s.Values.push_back(start);
    s.Values.push_back(pos);
  }
  return s;
}

IclSet to_icl(const TIntervals& ASet) {
  IclSet s;
  for (std::size_t m = 0; m < ASet.Values.size(); m += 2) {
    s += IclInterval::closed(ASet.Values[m], ASet.Values[m + 1]);
  }
  return s;
}

struct Operands {
  TIntervals a = make_set(1);
  TIntervals b = make_set(2);
  IclSet ia = to_icl(a);
  IclSet ib = to_icl(b);
};

const Operands& operands() {
  static const Operands o;
  return o;
}

void report(benchmark::State& state, std::size_t AIntervals) {
  state.counters["intervals"] = static_cast<double>(AIntervals);
  state.SetItemsProcessed(state.iterations() * 4 * kIntervals);  // boundaries swept
}

void BM_TIntervals_Or(benchmark::State& state) {
  const Operands& o = operands();
  std::size_t n = 0;
  for (auto _ : state) {
    TIntervals r = o.a | o.b;
    n = r.Values.size() / 2;
    benchmark::DoNotOptimize(r);
  }
  report(state, n);
}
void BM_TIntervals_And(benchmark::State& state) {
  const Operands& o = operands();
  std::size_t n = 0;
  for (auto _ : state) {
    TIntervals r = o.a & o.b;
    n = r.Values.size() / 2;
    benchmark::DoNotOptimize(r);
  }
  report(state, n);
}
void BM_TIntervals_Sub(benchmark::State& state) {
  const Operands& o = operands();
  std::size_t n = 0;
  for (auto _ : state) {
    TIntervals r = o.a - o.b;
    n = r.Values.size() / 2;
    benchmark::DoNotOptimize(r);
  }
  report(state, n);
}
void BM_Icl_Or(benchmark::State& state) {
  const Operands& o = operands();
  std::size_t n = 0;
  for (auto _ : state) {
    IclSet r = o.ia | o.ib;
    n = boost::icl::interval_count(r);
    benchmark::DoNotOptimize(r);
  }
  report(state, n);
}
void BM_Icl_And(benchmark::State& state) {
  const Operands& o = operands();
  std::size_t n = 0;
  for (auto _ : state) {
    IclSet r = o.ia & o.ib;
    n = boost::icl::interval_count(r);
    benchmark::DoNotOptimize(r);
  }
  report(state, n);
}
void BM_Icl_Sub(benchmark::State& state) {
  const Operands& o = operands();
  std::size_t n = 0;
  for (auto _ : state) {
    IclSet r = o.ia - o.ib;
    n = boost::icl::interval_count(r);
    benchmark::DoNotOptimize(r);
  }
  report(state, n);
}

BENCHMARK(BM_TIntervals_Or)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Icl_Or)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TIntervals_And)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Icl_And)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TIntervals_Sub)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Icl_Sub)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
