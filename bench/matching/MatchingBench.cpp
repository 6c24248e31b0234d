// The sequence matcher on texts of 10,000 to 1,000,000 elements (the size
// argument) and a pattern of 20, in text elements per second. The peer is
// the plain scan written here: every window, element by element through the
// virtual Equals, stopping at the first failure. Its results are compared
// with the matcher's before timing, for every pattern.
//
// Each iteration takes the next of a stream of patterns (copies of
// different text windows, about 2^20 text elements' worth of scans before
// the stream repeats, the same stream for both sides): replaying one text
// and one pattern lets the branch predictor learn where the windows fail,
// which flatters the branchy inlined scan at the small sizes. The text
// itself stays, so that its cache footprint is that of its size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "qorvan/KMPMatch.hpp"

namespace {

using qorvan::KMPMatch::TKMPInterface;
using qorvan::KMPMatch::TKMPTuple2;
using qorvan::KMPMatch::TKMPTuple3;
using qorvan::KMPMatch::TSequenceMatch;
using qorvan::KMPMatch::TSequenceMatcher;
using qorvan::KMPMatch::TSequenceMatchOptions;

constexpr std::size_t kPattern = 20;
constexpr std::size_t kStream = std::size_t{1} << 20;
constexpr double kErr = 0.5;

// A class derived from TKMPTuple2: sequences of it take the general path.
class THostTuple2 : public TKMPTuple2 {
 public:
  using TKMPTuple2::TKMPTuple2;
};

struct Data {
  std::vector<std::unique_ptr<TKMPInterface>> Owned;
  std::vector<const TKMPInterface*> Text, Pattern;
  // The stream; Pattern holds a copy of the one in use.
  std::vector<std::vector<const TKMPInterface*>> Patterns;
  void Use(std::size_t AIndex) { Pattern.assign(Patterns[AIndex].begin(), Patterns[AIndex].end()); }
};

// Kind 0: TKMPTuple2, 1: TKMPTuple3, 2: THostTuple2. Contour-like text:
// lengths 1 to 100 and angles in [-pi, pi]; "Dense" draws them from a few
// values a tolerance apart, so that most windows match for several elements.
Data make(int AKind, bool ADense, std::size_t AText) {
  Data d;
  std::mt19937_64 gen(11);
  std::uniform_real_distribution<double> len(1.0, 100.0), ang(-3.14159, 3.14159), bul(-1.0, 1.0);
  const auto element = [&](double ALen, double AAng, double ABul) -> std::unique_ptr<TKMPInterface> {
    if (AKind == 1) return std::make_unique<TKMPTuple3>(ALen, AAng, ABul);
    if (AKind == 2) return std::make_unique<THostTuple2>(ALen, AAng);
    return std::make_unique<TKMPTuple2>(ALen, AAng);
  };
  for (std::size_t i = 0; i < AText; ++i) {
    if (ADense) {
      d.Owned.push_back(element(10.0 + 0.4 * static_cast<double>(gen() % 3),
                                0.004 * static_cast<double>(gen() % 3), 0.01 * static_cast<double>(gen() % 3)));
    } else {
      d.Owned.push_back(element(len(gen), ang(gen), bul(gen)));
    }
    d.Text.push_back(d.Owned.back().get());
  }
  // Each pattern is a copy of a text window, so there is at least one match;
  // the first is the middle window.
  const std::size_t patterns = std::max<std::size_t>(1, kStream / AText);
  for (std::size_t q = 0; q < patterns; ++q) {
    const std::size_t start = (AText / 2 + q * 7919) % (AText - kPattern + 1);
    std::vector<const TKMPInterface*> pattern;
    for (std::size_t j = 0; j < kPattern; ++j) {
      const TKMPInterface* t = d.Text[start + j];
      if (const auto* t3 = dynamic_cast<const TKMPTuple3*>(t)) {
        d.Owned.push_back(element(t3->Len, t3->Ang, t3->Bul));
      } else {
        const auto* t2 = dynamic_cast<const TKMPTuple2*>(t);
        d.Owned.push_back(element(t2->Len, t2->Ang, 0.0));
      }
      pattern.push_back(d.Owned.back().get());
    }
    d.Patterns.push_back(std::move(pattern));
  }
  d.Use(0);
  return d;
}

// Kept out of line, as GCC compiled it before the pattern stream: inlined
// into the timing loop, it spills its loop state and runs about 15% slower.
[[gnu::noinline]] std::vector<TSequenceMatch> plain_scan(const Data& AData,
                                                         TSequenceMatchOptions AOptions) {
  std::vector<TSequenceMatch> out;
  const std::size_t n = AData.Text.size();
  const std::size_t m = AData.Pattern.size();
  const std::size_t positions = AOptions.Cyclic ? n : n - m + 1;
  for (std::size_t pos = 0; pos < positions; ++pos) {
    for (const bool rev : {false, true}) {
      if (rev && !AOptions.AlsoReversed) continue;
      bool all = true;
      for (std::size_t j = 0; j < m && all; ++j) {
        const TKMPInterface* receiver = rev ? AData.Pattern[m - 1 - j] : AData.Pattern[j];
        all = receiver->Equals(*AData.Text[(pos + j) % n], kErr);
      }
      if (all) out.push_back({static_cast<std::int32_t>(pos), rev});
    }
  }
  return out;
}

void BM_Matcher(benchmark::State& state, int AKind, bool ADense, TSequenceMatchOptions AOptions) {
  const auto text = static_cast<std::size_t>(state.range(0));
  Data d = make(AKind, ADense, text);
  std::size_t matches = 0;
  for (std::size_t q = 0; q < d.Patterns.size(); ++q) {
    d.Use(q);
    const auto want = plain_scan(d, AOptions);
    if (TSequenceMatcher::FindAll(d.Pattern, d.Text, kErr, AOptions) != want) std::abort();
    matches += want.size();
  }
  std::size_t next = 0;
  for (auto _ : state) {
    d.Use(next);
    auto got = TSequenceMatcher::FindAll(d.Pattern, d.Text, kErr, AOptions);
    benchmark::DoNotOptimize(got.data());
    if (++next == d.Patterns.size()) next = 0;
  }
  state.counters["matches"] = static_cast<double>(matches) / static_cast<double>(d.Patterns.size());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(text));
}

void BM_PeerPlainScan(benchmark::State& state, int AKind, bool ADense, TSequenceMatchOptions AOptions) {
  const auto text = static_cast<std::size_t>(state.range(0));
  Data d = make(AKind, ADense, text);
  std::size_t next = 0;
  for (auto _ : state) {
    d.Use(next);
    auto got = plain_scan(d, AOptions);
    benchmark::DoNotOptimize(got.data());
    if (++next == d.Patterns.size()) next = 0;
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(text));
}

// Workloads Match_<elements>_<mode>/<impl>/<text elements>.
void sizes(benchmark::internal::Benchmark* ABench) {
  for (const std::int64_t n : {10000, 100000, 300000, 1000000}) ABench->Arg(n);
  ABench->Unit(benchmark::kMillisecond);
}

constexpr TSequenceMatchOptions kLinear{false, false};
constexpr TSequenceMatchOptions kContour{true, true};

BENCHMARK_CAPTURE(BM_Matcher, Tuple2_linear, 0, false, kLinear)->Name("Match_Tuple2_linear/qorvan")->Apply(sizes);
BENCHMARK_CAPTURE(BM_PeerPlainScan, Tuple2_linear, 0, false, kLinear)->Name("Match_Tuple2_linear/plain_scan")->Apply(sizes);
BENCHMARK_CAPTURE(BM_Matcher, Tuple2_cyclic_reversed, 0, false, kContour)->Name("Match_Tuple2_cyclic_reversed/qorvan")->Apply(sizes);
BENCHMARK_CAPTURE(BM_PeerPlainScan, Tuple2_cyclic_reversed, 0, false, kContour)->Name("Match_Tuple2_cyclic_reversed/plain_scan")->Apply(sizes);
BENCHMARK_CAPTURE(BM_Matcher, Tuple3_linear, 1, false, kLinear)->Name("Match_Tuple3_linear/qorvan")->Apply(sizes);
BENCHMARK_CAPTURE(BM_PeerPlainScan, Tuple3_linear, 1, false, kLinear)->Name("Match_Tuple3_linear/plain_scan")->Apply(sizes);
BENCHMARK_CAPTURE(BM_Matcher, HostClass_linear, 2, false, kLinear)->Name("Match_HostClass_linear/qorvan")->Apply(sizes);
BENCHMARK_CAPTURE(BM_PeerPlainScan, HostClass_linear, 2, false, kLinear)->Name("Match_HostClass_linear/plain_scan")->Apply(sizes);
BENCHMARK_CAPTURE(BM_Matcher, Tuple2_dense_linear, 0, true, kLinear)->Name("Match_Tuple2_dense_linear/qorvan")->Apply(sizes);
BENCHMARK_CAPTURE(BM_PeerPlainScan, Tuple2_dense_linear, 0, true, kLinear)->Name("Match_Tuple2_dense_linear/plain_scan")->Apply(sizes);
BENCHMARK_CAPTURE(BM_Matcher, Tuple3_dense_cyclic_reversed, 1, true, kContour)->Name("Match_Tuple3_dense_cyclic_reversed/qorvan")->Apply(sizes);
BENCHMARK_CAPTURE(BM_PeerPlainScan, Tuple3_dense_cyclic_reversed, 1, true, kContour)->Name("Match_Tuple3_dense_cyclic_reversed/plain_scan")->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
