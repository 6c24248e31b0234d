// Tolerance comparisons against the plain inline expressions they stand for,
// over 1,000 to 1,000,000 neighbouring pairs per iteration (the size
// argument). The comparisons are inline in their header, so a host's loop
// over them is the loop over the expression; each run also checks that both
// sides give the same answers on every pair it timed.
//
// Each iteration takes the next slice of a stream of at least 2^20 inputs.
// Replaying one short slice would let the branch predictor learn its
// outcomes, and how well it learns them depends on where each side's
// branches happen to sit in memory, not on the code: identical instructions
// then measured anywhere from 0.6x to 2.9x of each other.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "qorvan/CADUtils.hpp"

namespace {

using qorvan::CADUtils::TMathUtils;

constexpr std::size_t kStreamLength = std::size_t{1} << 20;

// The stream: at least kStreamLength values, and one more than a slice.
std::vector<double> inputs(std::int64_t ASlice) {
  const std::size_t count = std::max(kStreamLength, static_cast<std::size_t>(ASlice) + 1);
  std::mt19937_64 gen(42);
  std::uniform_real_distribution<double> dist(-10.0, 10.0);
  std::vector<double> v(count);
  for (double& x : v) x = dist(gen);
  return v;
}

// Start of the slice after one that started at AOffset: slices of ALength
// items walk the stream and wrap before running past its end (a pair slice
// reads one value beyond its last item).
std::size_t next_offset(std::size_t AOffset, std::size_t ALength, std::size_t AStream) {
  const std::size_t next = AOffset + ALength;
  return next + ALength + 1 > AStream ? 0 : next;
}

// A tolerance the compiler cannot see as a constant, so that neither side
// of a row is folded further than a host's loop would be.
double opaque(double AValue) {
  benchmark::DoNotOptimize(AValue);
  return AValue;
}

// Sums AOne(v[i], v[i + 1]) over the pairs of each slice, timed; then
// compares every answer on the stream against AReference (the other side of
// the row).
template <typename F, typename G>
void pair_loop(benchmark::State& state, F&& AOne, G&& AReference) {
  const std::vector<double> v = inputs(state.range(0));
  const auto slice = static_cast<std::size_t>(state.range(0));
  std::size_t offset = 0;
  std::int64_t sum = 0;
  for (auto _ : state) {
    const double* p = v.data() + offset;
    for (std::size_t i = 0; i < slice; ++i) sum += AOne(p[i], p[i + 1]);
    benchmark::DoNotOptimize(sum);
    offset = next_offset(offset, slice, v.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  for (std::size_t i = 1; i < v.size(); ++i) {
    if (AOne(v[i - 1], v[i]) != AReference(v[i - 1], v[i])) {
      state.SkipWithError("the library's answer differs from the inline expression's");
      return;
    }
  }
}

// Single values, for IsInteger, in slices of the stream as above.
template <typename F, typename G>
void value_loop(benchmark::State& state, F&& AOne, G&& AReference) {
  std::vector<double> v = inputs(state.range(0));
  // A quarter of the values lie within the tolerance of an integer.
  for (std::size_t i = 0; i + 1 < v.size(); i += 4) v[i] = std::round(v[i]) + 0.001 * v[i + 1];
  const auto slice = static_cast<std::size_t>(state.range(0));
  std::size_t offset = 0;
  std::int64_t sum = 0;
  for (auto _ : state) {
    const double* p = v.data() + offset;
    for (std::size_t i = 0; i < slice; ++i) sum += AOne(p[i]) ? 1 : 0;
    benchmark::DoNotOptimize(sum);
    offset = next_offset(offset, slice, v.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  for (const double x : v) {
    if (AOne(x) != AReference(x)) {
      state.SkipWithError("the library's answer differs from the inline expression's");
      return;
    }
  }
}

// The expressions a host would write in place of each call.
std::int32_t inline_compare(double A, double B, double ATol) {
  const double d = A - B;
  return d <= -ATol ? -1 : (d >= ATol ? 1 : 0);
}
bool inline_equals(double A, double B, double ATol) { return std::fabs(A - B) <= ATol; }
bool inline_less(double A, double B, double ATol) { return A < B - ATol; }
std::int32_t inline_relative(double A, double B, double AAbs, double ARel) {
  const double d = A - B;
  const double bound = qorvan::rtl::Max(ARel * qorvan::rtl::Max(std::fabs(A), std::fabs(B)), AAbs);
  if (bound >= std::fabs(d)) return 0;
  return qorvan::rtl::Sign(d);
}
bool inline_is_integer(double AValue, double ATol) {
  return AValue - std::floor(AValue) <= ATol || std::ceil(AValue) - AValue <= ATol;
}

void BM_CompareFloat(benchmark::State& state) {
  const double tol = opaque(0.5);
  pair_loop(
      state, [tol](double A, double B) { return TMathUtils::CompareFloat(A, B, tol); },
      [tol](double A, double B) { return inline_compare(A, B, tol); });
}
void BM_InlineCompare(benchmark::State& state) {
  const double tol = opaque(0.5);
  pair_loop(
      state, [tol](double A, double B) { return inline_compare(A, B, tol); },
      [tol](double A, double B) { return TMathUtils::CompareFloat(A, B, tol); });
}

void BM_FloatEquals(benchmark::State& state) {
  const double tol = opaque(0.5);
  pair_loop(
      state, [tol](double A, double B) { return TMathUtils::FloatEquals(A, B, tol) ? 1 : 0; },
      [tol](double A, double B) { return inline_equals(A, B, tol) ? 1 : 0; });
}
void BM_InlineEquals(benchmark::State& state) {
  const double tol = opaque(0.5);
  pair_loop(
      state, [tol](double A, double B) { return inline_equals(A, B, tol) ? 1 : 0; },
      [tol](double A, double B) { return TMathUtils::FloatEquals(A, B, tol) ? 1 : 0; });
}

void BM_FloatLess(benchmark::State& state) {
  const double tol = opaque(0.5);
  pair_loop(
      state, [tol](double A, double B) { return TMathUtils::FloatLess(A, B, tol) ? 1 : 0; },
      [tol](double A, double B) { return inline_less(A, B, tol) ? 1 : 0; });
}
void BM_InlineLess(benchmark::State& state) {
  const double tol = opaque(0.5);
  pair_loop(
      state, [tol](double A, double B) { return inline_less(A, B, tol) ? 1 : 0; },
      [tol](double A, double B) { return TMathUtils::FloatLess(A, B, tol) ? 1 : 0; });
}

void BM_RelativeCompare(benchmark::State& state) {
  const double abs_tol = opaque(1e-9);
  const double rel_tol = opaque(0.05);
  pair_loop(
      state,
      [=](double A, double B) { return TMathUtils::RelativeCompare(A, B, abs_tol, rel_tol); },
      [=](double A, double B) { return inline_relative(A, B, abs_tol, rel_tol); });
}
void BM_InlineRelative(benchmark::State& state) {
  const double abs_tol = opaque(1e-9);
  const double rel_tol = opaque(0.05);
  pair_loop(
      state, [=](double A, double B) { return inline_relative(A, B, abs_tol, rel_tol); },
      [=](double A, double B) { return TMathUtils::RelativeCompare(A, B, abs_tol, rel_tol); });
}

void BM_IsInteger(benchmark::State& state) {
  const double tol = opaque(0.01);
  value_loop(
      state, [tol](double x) { return TMathUtils::IsInteger(x, tol); },
      [tol](double x) { return inline_is_integer(x, tol); });
}
void BM_InlineIsInteger(benchmark::State& state) {
  const double tol = opaque(0.01);
  value_loop(
      state, [tol](double x) { return inline_is_integer(x, tol); },
      [tol](double x) { return TMathUtils::IsInteger(x, tol); });
}

// Workloads <Comparison>/<impl>/<inputs>: qorvan is the library's inline
// function, inline the host's own expression.
void sizes(benchmark::internal::Benchmark* ABench) {
  for (const std::int64_t n : {1000, 10000, 100000, 1000000}) ABench->Arg(n);
  ABench->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_CompareFloat)->Name("CompareFloat/qorvan")->Apply(sizes);
BENCHMARK(BM_InlineCompare)->Name("CompareFloat/inline")->Apply(sizes);
BENCHMARK(BM_FloatEquals)->Name("FloatEquals/qorvan")->Apply(sizes);
BENCHMARK(BM_InlineEquals)->Name("FloatEquals/inline")->Apply(sizes);
BENCHMARK(BM_FloatLess)->Name("FloatLess/qorvan")->Apply(sizes);
BENCHMARK(BM_InlineLess)->Name("FloatLess/inline")->Apply(sizes);
BENCHMARK(BM_RelativeCompare)->Name("RelativeCompare/qorvan")->Apply(sizes);
BENCHMARK(BM_InlineRelative)->Name("RelativeCompare/inline")->Apply(sizes);
BENCHMARK(BM_IsInteger)->Name("IsInteger/qorvan")->Apply(sizes);
BENCHMARK(BM_InlineIsInteger)->Name("IsInteger/inline")->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
