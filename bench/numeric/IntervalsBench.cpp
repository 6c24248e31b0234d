// TIntervals set operators against boost::icl::interval_set<double> on the
// same two sets of closed intervals each, 1,000 to 1,000,000 per set. The result sizes are
// reported as counters so that both sides are seen to do the same work.
#include <benchmark/benchmark.h>

#include <boost/icl/interval_set.hpp>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "qorvan/CADUtils.hpp"

namespace {

using qorvan::CADUtils::TIntervals;
using IclSet = boost::icl::interval_set<double>;
using IclInterval = boost::icl::interval<double>;

// Sorted disjoint intervals with random lengths and gaps, as trimming
// leaves them on a curve's parameter range.
TIntervals make_set(std::uint64_t ASeed, int AIntervals) {
  // The same seed and count give the same set, so the benchmarks for a size sweep identical
  // boundaries.
  std::mt19937_64 gen(ASeed);
  std::uniform_real_distribution<double> len(0.1, 1.0);
  TIntervals s;
  s.Values.reserve(2 * static_cast<std::size_t>(AIntervals));
  // pos grows by at least 0.1 per draw, first for a gap and then for a length, so Values is a
  // flat, strictly ascending list of start and end pairs. Draws of 0.4, 0.7, 0.2 and 0.5 give
  // [0.4, 1.1] and [1.3, 1.8].
  double pos = 0.0;
  for (int i = 0; i < AIntervals; ++i) {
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
  // Steps over pairs, so Values must hold an even count, as make_set leaves it. += would join
  // touching intervals, but the gaps keep these apart and both forms hold the same number.
  for (std::size_t m = 0; m < ASet.Values.size(); m += 2) {
    s += IclInterval::closed(ASet.Values[m], ASet.Values[m + 1]);
  }
  return s;
}

struct Operands {
  explicit Operands(int AIntervals)
      : a(make_set(1, AIntervals)), b(make_set(2, AIntervals)), ia(to_icl(a)), ib(to_icl(b)) {}
  // Members are initialized in declaration order, so a and b must stay ahead of ia and ib, which
  // are converted from them.
  TIntervals a;
  TIntervals b;
  IclSet ia;
  IclSet ib;
};

// The operands for the size in the benchmark's first argument.
const Operands& operands(const benchmark::State& state) {
  static std::map<std::int64_t, std::unique_ptr<Operands>> cache;
  // operator[] inserts a null pointer for a new size, which the next line fills. The benchmarks
  // call this before their loops, so building the operands is not timed.
  auto& o = cache[state.range(0)];
  if (!o) o = std::make_unique<Operands>(static_cast<int>(state.range(0)));
  return *o;
}

void report(benchmark::State& state, std::size_t AIntervals) {
  state.counters["intervals"] = static_cast<double>(AIntervals);
  // Two sets of n intervals with two ends each: n = 1000 counts 4000 items per iteration.
  state.SetItemsProcessed(state.iterations() * 4 * state.range(0));  // boundaries swept
}

void BM_TIntervals_Or(benchmark::State& state) {
  const Operands& o = operands(state);
  std::size_t n = 0;
  for (auto _ : state) {
    // The result is created and destroyed in every pass, so its storage is part of the measured
    // time.
    TIntervals r = o.a | o.b;
    n = r.Values.size() / 2;
    benchmark::DoNotOptimize(r);
  }
  report(state, n);
}
void BM_TIntervals_And(benchmark::State& state) {
  const Operands& o = operands(state);
  std::size_t n = 0;
  for (auto _ : state) {
    TIntervals r = o.a & o.b;
    n = r.Values.size() / 2;
    benchmark::DoNotOptimize(r);
  }
  report(state, n);
}
void BM_TIntervals_Sub(benchmark::State& state) {
  const Operands& o = operands(state);
  std::size_t n = 0;
  for (auto _ : state) {
    TIntervals r = o.a - o.b;
    n = r.Values.size() / 2;
    benchmark::DoNotOptimize(r);
  }
  report(state, n);
}
void BM_Icl_Or(benchmark::State& state) {
  const Operands& o = operands(state);
  std::size_t n = 0;
  for (auto _ : state) {
    IclSet r = o.ia | o.ib;
    n = boost::icl::interval_count(r);
    benchmark::DoNotOptimize(r);
  }
  report(state, n);
}
void BM_Icl_And(benchmark::State& state) {
  const Operands& o = operands(state);
  std::size_t n = 0;
  for (auto _ : state) {
    IclSet r = o.ia & o.ib;
    n = boost::icl::interval_count(r);
    benchmark::DoNotOptimize(r);
  }
  report(state, n);
}
void BM_Icl_Sub(benchmark::State& state) {
  const Operands& o = operands(state);
  std::size_t n = 0;
  for (auto _ : state) {
    // ICL tracks open and closed ends: [0, 3] minus [1, 2] leaves [0, 1) and (2, 3], counted as
    // two intervals.
    IclSet r = o.ia - o.ib;
    n = boost::icl::interval_count(r);
    benchmark::DoNotOptimize(r);
  }
  report(state, n);
}

// Workloads Intervals_<op>/<impl>/<intervals per set>.
void sizes(benchmark::internal::Benchmark* ABench) {
  for (const std::int64_t n : {1000, 10000, 100000, 1000000}) ABench->Arg(n);
  ABench->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_TIntervals_Or)->Name("Intervals_Or/qorvan")->Apply(sizes);
BENCHMARK(BM_Icl_Or)->Name("Intervals_Or/boost_icl")->Apply(sizes);
BENCHMARK(BM_TIntervals_And)->Name("Intervals_And/qorvan")->Apply(sizes);
BENCHMARK(BM_Icl_And)->Name("Intervals_And/boost_icl")->Apply(sizes);
BENCHMARK(BM_TIntervals_Sub)->Name("Intervals_Sub/qorvan")->Apply(sizes);
BENCHMARK(BM_Icl_Sub)->Name("Intervals_Sub/boost_icl")->Apply(sizes);

}  // namespace
BENCHMARK_MAIN();
