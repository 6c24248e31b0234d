// TDoubleFormatter: the first construction (filling both power tables)
// against the literal long multiplication that the tables are defined by,
// and significant-digit formatting beside double-conversion's ToPrecision,
// std::to_chars (scientific, N - 1 decimals) and snprintf("%.*e") on the
// same doubles. Formatting workloads are named Format_<data>_N<digits>/<impl>
// with the number of doubles formatted per iteration as the argument; the
// counter allocs_per_value counts our heap allocations (the text of 17
// digits is longer than std::string's inline buffer).
#include <benchmark/benchmark.h>
#include <double-conversion/double-conversion.h>
#include <fmt/format.h>

#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "qorvan/CADUtils.hpp"
#include "qorvan/Package.hpp"

// Every allocation of the program is counted, so that a benchmark can
// report how many its own loop made. (GCC takes the replaced operator new
// for the built-in one and flags the free in the matching delete.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
std::atomic<std::uint64_t> g_allocations{0};

void* operator new(std::size_t ASize) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(ASize == 0 ? 1 : ASize)) return p;
  throw std::bad_alloc();
}
void operator delete(void* APointer) noexcept { std::free(APointer); }
void operator delete(void* APointer, std::size_t /*ASize*/) noexcept { std::free(APointer); }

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
// Formatting. Data sets of one million doubles each; a run of size n formats
// the first n of them per iteration.

enum Kind : int { kRandomBits = 0, kUnitInterval = 1, kSubnormal = 2 };
constexpr std::size_t kSetSize = 1000000;

const std::vector<double>& data(int AKind) {
  static const std::vector<std::vector<double>> sets = [] {
    std::vector<std::vector<double>> out(3);
    std::mt19937_64 gen(12345);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    while (out[0].size() < kSetSize) {
      const double v = std::bit_cast<double>(gen());
      if (std::isfinite(v)) out[0].push_back(v);
    }
    while (out[1].size() < kSetSize) out[1].push_back(unit(gen));
    while (out[2].size() < kSetSize) out[2].push_back(std::bit_cast<double>(gen() >> 12 | 1));
    return out;
  }();
  return sets[static_cast<std::size_t>(AKind)];
}

// A peer's text reduced to our form: digits with the point after the first,
// "E", the exponent without "+" or leading zeros.
std::string our_form(const std::string& AMantissa, int AExponent) {
  return AMantissa + "E" + std::to_string(AExponent);
}

// Our texts must equal double-conversion's digits (the same half-up rule
// on the exact value) and to_chars' (half to even: the same away from exact
// ties, which these data sets do not hold), checked on a sample first.
bool agrees_with_peers(const TDoubleFormatter& AFormatter, const std::vector<double>& AValues,
                       int N) {
  for (std::size_t i = 0; i < AValues.size(); i += 997) {
    const double v = AValues[i];
    char buf[130];
    bool sign = false;
    int length = 0;
    int point = 0;
    double_conversion::DoubleToStringConverter::DoubleToAscii(
        std::fabs(v), double_conversion::DoubleToStringConverter::PRECISION, N, buf, sizeof buf,
        &sign, &length, &point);
    std::string digits(buf, static_cast<std::size_t>(length));
    digits.append(static_cast<std::size_t>(N - length), '0');
    const std::string sign_text = v < 0 ? "-" : "";
    const std::string want = sign_text + our_form(digits.substr(0, 1) + "." + digits.substr(1), point - 1);
    const std::string got = AFormatter.FormatDoubleBySignificantDigits(v, N);
    if (got != want) return false;
    // to_chars: "d.ddde-05"; N = 1 has no point, ours ends the mantissa in one.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, N - 1);
    const std::string text(buf, r.ptr);
    const std::size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    if (N == 1) mantissa += ".";
    if (our_form(mantissa, std::stoi(text.substr(e + 1))) != got) return false;
  }
  return true;
}

struct Workload {
  const char* Name;
  int Kind;
  int N;
};
constexpr Workload kWorkloads[] = {
    {"Format_random_N17", kRandomBits, 17},
    {"Format_random_N3", kRandomBits, 3},
    {"Format_subnormal_N17", kSubnormal, 17},
    {"Format_unit_N17", kUnitInterval, 17},
};

// Formats the first state.range(0) values per iteration with AOne, which
// returns the text's length.
template <typename F>
void format_loop(benchmark::State& state, int AKind, F&& AOne) {
  const std::vector<double>& all = data(AKind);
  const auto size = static_cast<std::size_t>(state.range(0));
  const std::uint64_t allocations = g_allocations.load(std::memory_order_relaxed);
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < size; ++i) bytes += AOne(all[i]);
  }
  benchmark::DoNotOptimize(bytes);
  const double values = static_cast<double>(state.iterations()) * static_cast<double>(size);
  state.counters["allocs_per_value"] =
      static_cast<double>(g_allocations.load(std::memory_order_relaxed) - allocations) / values;
  state.SetItemsProcessed(static_cast<std::int64_t>(values));
}

void bm_qorvan(benchmark::State& state, Workload AWork) {
  Initialize();
  {
    const TDoubleFormatter f;
    if (!agrees_with_peers(f, data(AWork.Kind), AWork.N)) {
      state.SkipWithError("digits differ from double-conversion or to_chars");
    }
    format_loop(state, AWork.Kind, [&](double AValue) {
      const std::string s = f.FormatDoubleBySignificantDigits(AValue, AWork.N);
      benchmark::DoNotOptimize(s.data());
      return s.size();
    });
  }
  Finalize();
}

void bm_double_conversion(benchmark::State& state, Workload AWork) {
  const auto& converter = double_conversion::DoubleToStringConverter::EcmaScriptConverter();
  char buf[64];
  format_loop(state, AWork.Kind, [&](double AValue) {
    double_conversion::StringBuilder builder(buf, sizeof buf);
    converter.ToPrecision(AValue, AWork.N, &builder);
    const auto length = static_cast<std::size_t>(builder.position());
    benchmark::DoNotOptimize(builder.Finalize());
    return length;
  });
}

void bm_to_chars(benchmark::State& state, Workload AWork) {
  char buf[64];
  format_loop(state, AWork.Kind, [&](double AValue) {
    const auto r = std::to_chars(buf, buf + sizeof buf, AValue, std::chars_format::scientific,
                                 AWork.N - 1);
    benchmark::DoNotOptimize(buf);
    return static_cast<std::size_t>(r.ptr - buf);
  });
}

void bm_snprintf(benchmark::State& state, Workload AWork) {
  char buf[64];
  format_loop(state, AWork.Kind, [&](double AValue) {
    const int length = std::snprintf(buf, sizeof buf, "%.*e", AWork.N - 1, AValue);
    benchmark::DoNotOptimize(buf);
    return static_cast<std::size_t>(length);
  });
}

// {fmt}: what a user of the library writes for N significant digits,
// format_to with precision N - 1 in scientific form. Its text has
// to_chars' form ("d.ddde-05"), so a sample is checked against to_chars,
// which our texts are checked against.
bool fmt_agrees_with_to_chars(const std::vector<double>& AValues, int N) {
  for (std::size_t i = 0; i < AValues.size(); i += 997) {
    char fmt_text[64];
    char chars_text[64];
    char* end = fmt::format_to(fmt_text, "{:.{}e}", AValues[i], N - 1);
    const auto r = std::to_chars(chars_text, chars_text + sizeof chars_text, AValues[i],
                                 std::chars_format::scientific, N - 1);
    const std::string got(fmt_text, static_cast<std::size_t>(end - fmt_text));
    if (got != std::string(chars_text, static_cast<std::size_t>(r.ptr - chars_text))) return false;
  }
  return true;
}

void bm_fmt(benchmark::State& state, Workload AWork) {
  if (!fmt_agrees_with_to_chars(data(AWork.Kind), AWork.N)) {
    state.SkipWithError("{fmt}'s digits differ from to_chars'");
  }
  char buf[64];
  format_loop(state, AWork.Kind, [&](double AValue) {
    char* end = fmt::format_to(buf, "{:.{}e}", AValue, AWork.N - 1);
    benchmark::DoNotOptimize(buf);
    return static_cast<std::size_t>(end - buf);
  });
}

void register_formatting() {
  using Impl = void (*)(benchmark::State&, Workload);
  const std::pair<const char*, Impl> impls[] = {
      {"qorvan", bm_qorvan},
      {"double_conversion", bm_double_conversion},
      {"to_chars", bm_to_chars},
      {"snprintf", bm_snprintf},
      {"fmt", bm_fmt},
  };
  for (const Workload& w : kWorkloads) {
    for (const auto& [impl, fn] : impls) {
      benchmark::RegisterBenchmark((std::string(w.Name) + "/" + impl).c_str(), fn, w)
          ->Arg(10000)
          ->Arg(30000)
          ->Arg(100000)
          ->Arg(300000)
          ->Arg(1000000)
          ->Unit(benchmark::kMicrosecond);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  register_formatting();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
