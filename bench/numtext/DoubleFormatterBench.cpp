// TDoubleFormatter: the first construction (filling both power tables)
// against the literal long multiplication that the tables are defined by,
// and significant-digit formatting beside snprintf("%.*e") and
// double-conversion's precision mode on the same doubles.
#include <benchmark/benchmark.h>
#include <double-conversion/double-conversion.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "qorvan/CADUtils.hpp"
#include "qorvan/Package.hpp"

namespace {

using qorvan::CADUtils::TDoubleFormatter;
using TByteList = TDoubleFormatter::TByteList;
using TPowerTable = TDoubleFormatter::TPowerTable;

// ---------------------------------------------------------------------------
// Reference: Add, Multiply and Pow exactly as the tables are defined, every
// shifted partial product added over the whole running result.

void literal_add(const TByteList& A0, const TByteList& B0, TByteList& R) {
  R.Clear();
  const TByteList& A = A0.Count() < B0.Count() ? B0 : A0;
  const TByteList& B = A0.Count() < B0.Count() ? A0 : B0;
  std::uint32_t carry = 0;
  for (std::int32_t i = 0; i < B.Count(); ++i) {
    carry += std::uint32_t{A[A.Count() - 1 - i]} + B[B.Count() - 1 - i];
    R.Add(static_cast<std::uint16_t>(carry % 10));
    carry /= 10;
  }
  for (std::int32_t j = A.Count() - B.Count() - 1; j >= 0; --j) {
    carry += A[j];
    R.Add(static_cast<std::uint16_t>(carry % 10));
    carry /= 10;
  }
  if (carry != 0) R.Add(static_cast<std::uint16_t>(carry));
  R.Reverse();
}

void literal_multiply(const TByteList& A, const TByteList& B, TByteList& R) {
  R.Clear();
  TByteList p;
  TByteList s;
  for (std::int32_t i = A.Count() - 1; i >= 0; --i) {
    p.Clear();
    std::uint16_t carry = 0;
    for (std::int32_t j = B.Count() - 1; j >= 0; --j) {
      const auto t = static_cast<std::uint16_t>(A[i] * B[j] + carry);
      p.Add(t % 10);
      carry = t / 10;
    }
    if (carry != 0) p.Add(carry);
    p.Reverse();
    for (std::int32_t z = 0; z < A.Count() - 1 - i; ++z) p.Add(0);
    literal_add(R, p, s);
    R = s;
  }
}

void literal_pow(std::uint16_t ABase, std::int32_t AExponent, TPowerTable& C) {
  C.Clear();
  TByteList cur{1};
  C.Add(std::make_unique<TByteList>(cur));
  const TByteList base{ABase};
  TByteList tmp;
  for (std::int32_t k = 0; k < AExponent; ++k) {
    literal_multiply(cur, base, tmp);
    cur = tmp;
    C.Add(std::make_unique<TByteList>(cur));
  }
}

bool same_table(const TPowerTable& A, const TPowerTable* B) {
  if (B == nullptr || A.Count() != B->Count()) return false;
  for (std::int32_t k = 0; k < A.Count(); ++k) {
    if (!(*A[k] == *(*B)[k])) return false;
  }
  return true;
}

void BM_FirstCreate(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Initialize();
    state.ResumeTiming();
    const TDoubleFormatter f;
    benchmark::DoNotOptimize(TDoubleFormatter::Pow5());
    state.PauseTiming();
    Finalize();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstCreate)->Unit(benchmark::kMillisecond);

void BM_LiteralPowReference(benchmark::State& state) {
  TPowerTable pow2;
  TPowerTable pow5;
  for (auto _ : state) {
    literal_pow(2, 1024, pow2);
    literal_pow(5, 1076, pow5);
  }
  Initialize();
  const TDoubleFormatter f;
  if (!same_table(pow2, TDoubleFormatter::Pow2()) || !same_table(pow5, TDoubleFormatter::Pow5())) {
    state.SkipWithError("tables differ from the literal reference");
  }
  Finalize();
}
BENCHMARK(BM_LiteralPowReference)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---------------------------------------------------------------------------
// Formatting. Data sets of one million doubles each.

enum Kind : int { kRandomBits = 0, kUnitInterval = 1, kSubnormal = 2 };

const std::vector<double>& data(int AKind) {
  static const std::vector<std::vector<double>> sets = [] {
    std::vector<std::vector<double>> out(3);
    std::mt19937_64 gen(12345);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    while (out[0].size() < 1000000) {
      const double v = std::bit_cast<double>(gen());
      if (std::isfinite(v)) out[0].push_back(v);
    }
    while (out[1].size() < 1000000) out[1].push_back(unit(gen));
    while (out[2].size() < 1000000) out[2].push_back(std::bit_cast<double>(gen() >> 12 | 1));
    return out;
  }();
  return sets[static_cast<std::size_t>(AKind)];
}

const char* kind_name(int AKind) {
  return AKind == kRandomBits ? "random bits" : AKind == kUnitInterval ? "[0,1)" : "subnormal";
}

// Our mantissa digits and exponent must be double-conversion's (the same
// round-half-up rule on the exact value), checked on a sample first.
bool agrees_with_peer(const TDoubleFormatter& AFormatter, const std::vector<double>& AValues,
                      int N) {
  for (std::size_t i = 0; i < AValues.size(); i += 997) {
    char buf[130];
    bool sign = false;
    int length = 0;
    int point = 0;
    double_conversion::DoubleToStringConverter::DoubleToAscii(
        std::fabs(AValues[i]), double_conversion::DoubleToStringConverter::PRECISION, N, buf,
        sizeof buf, &sign, &length, &point);
    std::string digits(buf, static_cast<std::size_t>(length));
    digits.append(static_cast<std::size_t>(N - length), '0');
    std::string want = digits.substr(0, 1) + "." + digits.substr(1) + "E" + std::to_string(point - 1);
    if (AValues[i] < 0) want = "-" + want;
    if (AFormatter.FormatDoubleBySignificantDigits(AValues[i], N) != want) return false;
  }
  return true;
}

void BM_Format(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const auto n = static_cast<std::int32_t>(state.range(1));
  const std::vector<double>& v = data(kind);
  Initialize();
  {
    const TDoubleFormatter f;
    if (!agrees_with_peer(f, v, n)) state.SkipWithError("digits differ from double-conversion");
    std::size_t i = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
      const std::string s = f.FormatDoubleBySignificantDigits(v[i], n);
      bytes += s.size();
      benchmark::DoNotOptimize(s.data());
      if (++i == v.size()) i = 0;
    }
    benchmark::DoNotOptimize(bytes);
  }
  Finalize();
  state.SetLabel(kind_name(kind));
  state.SetItemsProcessed(state.iterations());
}

void BM_PeerSnprintf(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const auto n = static_cast<int>(state.range(1));
  const std::vector<double>& v = data(kind);
  char buf[64];
  std::size_t i = 0;
  for (auto _ : state) {
    const int len = std::snprintf(buf, sizeof buf, "%.*e", n - 1, v[i]);
    benchmark::DoNotOptimize(len);
    benchmark::DoNotOptimize(buf);
    if (++i == v.size()) i = 0;
  }
  state.SetLabel(kind_name(kind));
  state.SetItemsProcessed(state.iterations());
}

void BM_PeerDoubleConversion(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const auto n = static_cast<int>(state.range(1));
  const std::vector<double>& v = data(kind);
  const auto& converter = double_conversion::DoubleToStringConverter::EcmaScriptConverter();
  char buf[64];
  std::size_t i = 0;
  for (auto _ : state) {
    double_conversion::StringBuilder builder(buf, sizeof buf);
    converter.ToExponential(v[i], n - 1, &builder);
    benchmark::DoNotOptimize(builder.Finalize());
    if (++i == v.size()) i = 0;
  }
  state.SetLabel(kind_name(kind));
  state.SetItemsProcessed(state.iterations());
}

void format_args(benchmark::internal::Benchmark* b) {
  b->Args({kRandomBits, 17})->Args({kRandomBits, 3})->Args({kUnitInterval, 17});
  b->Args({kSubnormal, 17})->ArgNames({"kind", "N"});
}
BENCHMARK(BM_Format)->Apply(format_args);
BENCHMARK(BM_PeerSnprintf)->Apply(format_args);
BENCHMARK(BM_PeerDoubleConversion)->Apply(format_args);

}  // namespace

BENCHMARK_MAIN();
