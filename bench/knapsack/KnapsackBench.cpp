// Knapsack solvers against their floors and literal references, side by
// side in one binary. Workloads of the scaling report (size first):
// - Knapsack01/qorvan/<Wmax>: SolveKnapsackDyn on 1,000 items, against
//   Knapsack01/table_floor/<Wmax>: allocating and writing the
//   n x (Wmax+1) table of 32-bit cells that a full-table method needs;
// - KnapsackEnumInt/<impl>/<masks> and KnapsackEnumDouble/<impl>/<masks>:
//   both SolveKnapsackExhaustive forms on log2(masks) items against the
//   literal per-mask walk (flags cleared per mask, a walk over its bits),
//   checked to give the same result and Xout before timing.
// SolveMultiKnapsack and SolveInfiniteKnapsack at the table's largest size
// are timed on their own. Each benchmark reports peak_bytes: the largest
// number of heap bytes live during a call beyond those live before it,
// counted by this program's operator new (the library is linked in
// statically, so its allocations are counted too).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "qorvan/MathAlgo.hpp"

namespace {

// --- Peak heap bytes ---------------------------------------------------------

struct HeapCounter {
  // Sum of the requested sizes of blocks not yet freed; the headers are left out.
  std::atomic<std::size_t> Live{0};
  // Highest Live seen since the last PeakScope was constructed.
  std::atomic<std::size_t> Peak{0};
};
// The replaced operator new can run while other globals are still being initialised, so the
// counter must be usable before any constructor here has run.
HeapCounter& heap() {
  static HeapCounter counter;  // constant-initialised
  return counter;
}

// Each block carries its size in a header of one maximal alignment.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* counted_alloc(std::size_t ASize) noexcept {
  // Without this test the sum below would wrap for huge requests and malloc would return a block
  // far too small.
  if (ASize > static_cast<std::size_t>(-1) - kHeader) return nullptr;
  void* raw = std::malloc(ASize + kHeader);
  if (raw == nullptr) return nullptr;
  // The size is kept in front of the block because plain operator delete gets only a pointer. The
  // header spans a full maximal alignment, more than the size may need, so that the address handed
  // out stays aligned for ordinary types. With a 16-byte header, a request for 100 bytes takes 116
  // from malloc and raises Live by 100.
  std::memcpy(raw, &ASize, sizeof ASize);
  HeapCounter& h = heap();
  // fetch_add returns the old value, so ASize is added again to get the total that includes this
  // block.
  const std::size_t live = h.Live.fetch_add(ASize, std::memory_order_relaxed) + ASize;
  std::size_t peak = h.Peak.load(std::memory_order_relaxed);
  // Raises Peak to live unless it is already as high. A failed exchange reloads peak with the
  // current value, so the loop ends once this thread has stored its total or another has stored a
  // larger one.
  while (live > peak && !h.Peak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
  return static_cast<char*>(raw) + kHeader;
}

// APtr must be null or come from counted_alloc, since the size is read from the header just before
// it.
void counted_free(void* APtr) noexcept {
  if (APtr == nullptr) return;
  char* raw = static_cast<char*>(APtr) - kHeader;
  std::size_t size = 0;
  std::memcpy(&size, raw, sizeof size);
  heap().Live.fetch_sub(size, std::memory_order_relaxed);
  std::free(raw);
}

// Peak bytes of one call: the peak is reset to what is live before it.
class PeakScope {
 public:
  // All scopes share the one Peak and each construction resets it, so measurements must not
  // overlap.
  PeakScope() : FBase(heap().Live.load(std::memory_order_relaxed)) {
    heap().Peak.store(FBase, std::memory_order_relaxed);
  }
  [[nodiscard]] double Bytes() const {
    // Peak starts at FBase and only rises during the scope, so the difference cannot go below
    // zero. With 1,000 bytes live before, a rise to 1,500 and a fall to 1,200, the result is 500.
    return static_cast<double>(heap().Peak.load(std::memory_order_relaxed) - FBase);
  }

 private:
  std::size_t FBase;
};

}  // namespace

// The throwing forms turn a null from counted_alloc into bad_alloc; the nothrow forms pass it on.
void* operator new(std::size_t ASize) {
  if (void* p = counted_alloc(ASize)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t ASize) {
  if (void* p = counted_alloc(ASize)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t ASize, const std::nothrow_t&) noexcept { return counted_alloc(ASize); }
void* operator new[](std::size_t ASize, const std::nothrow_t&) noexcept {
  return counted_alloc(ASize);
}
// Each delete form below must end in counted_free: the malloc block begins kHeader bytes before
// APtr, so passing APtr itself to free would be invalid.
void operator delete(void* APtr) noexcept { counted_free(APtr); }
void operator delete[](void* APtr) noexcept { counted_free(APtr); }
void operator delete(void* APtr, std::size_t) noexcept { counted_free(APtr); }
void operator delete[](void* APtr, std::size_t) noexcept { counted_free(APtr); }
void operator delete(void* APtr, const std::nothrow_t&) noexcept { counted_free(APtr); }
void operator delete[](void* APtr, const std::nothrow_t&) noexcept { counted_free(APtr); }

namespace {

using qorvan::MathAlgo::TKnapsackSolver;
using IntList = qorvan::rtl::TList<std::int32_t>;
using DoubleList = qorvan::rtl::TList<double>;
namespace rtl = qorvan::rtl;

constexpr std::int32_t kItems = 1000;
constexpr std::int32_t kCapacity = 100000;
constexpr std::int64_t kCapacities[] = {1000, 3000, 10000, 30000, 100000};
constexpr std::int32_t kEnumItems = 23;
// The largest exponent must not exceed kEnumItems, because enum_instance takes that many items
// from lists of kEnumItems.
constexpr std::int64_t kEnumMasks[] = {std::int64_t{1} << 14, std::int64_t{1} << 17,
                                       std::int64_t{1} << 20, std::int64_t{1} << 23};

IntList random_ints(std::uint32_t ASeed, std::int32_t ACount, std::int32_t ALow,
                    std::int32_t AHigh) {
  std::mt19937 gen(ASeed);
  std::uniform_int_distribution<std::int32_t> dist(ALow, AHigh);
  IntList out;
  for (std::int32_t i = 0; i < ACount; ++i) out.Add(dist(gen));
  return out;
}

const IntList& table_w() {
  // Weights average about 1,000, so all items together weigh about 1,000,000 and even the largest
  // capacity, 100,000, holds only a fraction of them.
  static const IntList w = random_ints(1, kItems, 1, 2000);
  return w;
}
const IntList& table_v() {
  static const IntList v = random_ints(2, kItems, 1, 1000);
  return v;
}

void Knapsack01_qorvan(benchmark::State& state) {
  const auto wmax = static_cast<std::int32_t>(state.range(0));
  IntList x;
  double peak = 0;
  for (auto _ : state) {
    const PeakScope scope;
    benchmark::DoNotOptimize(TKnapsackSolver::SolveKnapsackDyn(table_w(), table_v(), wmax, x));
    peak = std::max(peak, scope.Bytes());
  }
  state.counters["peak_bytes"] = peak;
}

// The floor of a full-table method: allocate the table of n x (Wmax+1)
// 32-bit cells and write every cell once.
void Knapsack01_table_floor(benchmark::State& state) {
  // Capacities 0 to Wmax need Wmax + 1 columns. At Wmax = 100,000 this gives 100,001,000 cells, or
  // 400,004,000 bytes.
  const std::size_t cells = static_cast<std::size_t>(kItems) *
                            (static_cast<std::size_t>(state.range(0)) + 1);
  double peak = 0;
  for (auto _ : state) {
    const PeakScope scope;
    // This new leaves the cells uninitialised, so the fill below is the only write to each cell.
    const std::unique_ptr<std::int32_t[]> table(new std::int32_t[cells]);
    std::fill_n(table.get(), cells, 1);
    benchmark::DoNotOptimize(table.get());
    // With the pointer already exposed by DoNotOptimize, this makes the compiler treat the filled
    // cells as read, so it cannot drop the writes.
    benchmark::ClobberMemory();
    peak = std::max(peak, scope.Bytes());
  }
  state.counters["peak_bytes"] = peak;
}

// --- Enumeration -------------------------------------------------------------

struct LiteralInt {
  std::int32_t Best;
  std::vector<std::int32_t> Xout;
};
// Best starts at 0 and must be strictly exceeded, so the empty selection is never recorded and
// Xout stays empty when no subset that fits has a positive value. On equal values the lowest mask
// wins.
LiteralInt literal_exhaustive_int(const IntList& W, const IntList& V, std::int32_t Wmax) {
  const std::int32_t n = W.Count();
  LiteralInt r{0, {}};
  std::vector<std::int32_t> flags(static_cast<std::size_t>(n));
  for (std::uint64_t mask = 0; mask < (std::uint64_t{1} << n); ++mask) {
    std::fill(flags.begin(), flags.end(), 0);
    std::int32_t ws = 0, vs = 0;
    for (std::int32_t b = 0; b < n; ++b) {
      // Bit b stands for item n - 1 - b, so the last item changes fastest. For n = 3, mask 6 has
      // bits 1 and 2 set, which selects items 1 and 0 and gives flags {1, 1, 0}.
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
// Unlike the integer form, Best starts far below zero, so with Wmax >= 0 the empty selection is
// recorded first and Xout holds n zeros even if nothing better follows.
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
        // Items are added from the last to the first. Floating-point sums depend on that order,
        // and the caller compares results bit by bit, so changing it could make the check fail.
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

// The first log2(masks) items of a fixed random set, with a capacity of
// about 60% of their total weight.
struct EnumInstance {
  IntList W, V;
  std::int32_t Wmax;
  DoubleList DW, DV;
  double DWmax;
};
EnumInstance enum_instance(std::int64_t AMasks) {
  // Both lists are built once at full length, so a smaller instance is a prefix of a larger one.
  static const IntList all_w = random_ints(3, kEnumItems, 1, 100000);
  static const IntList all_v = random_ints(4, kEnumItems, 1, 100000);
  EnumInstance in;
  std::int32_t n = 0;
  while ((std::int64_t{1} << n) < AMasks) ++n;
  for (std::int32_t i = 0; i < n; ++i) {
    in.W.Add(all_w[i]);
    in.V.Add(all_v[i]);
    in.DW.Add(all_w[i] * 0.1);
    in.DV.Add(all_v[i] * 0.01);
  }
  // The division comes first and truncates: 700000 / 23 = 30434 per item, so 14 items give 426,076
  // and 23 give 699,982. Weights average about 50,000, hence the share of about 60%.
  in.Wmax = 700000 / kEnumItems * n;
  in.DWmax = in.Wmax * 0.1;
  return in;
}

void KnapsackEnumInt_qorvan(benchmark::State& state) {
  const EnumInstance in = enum_instance(state.range(0));
  IntList x;
  const std::int32_t got = TKnapsackSolver::SolveKnapsackExhaustive(in.W, in.V, in.Wmax, x);
  const LiteralInt want = literal_exhaustive_int(in.W, in.V, in.Wmax);
  // The selection is compared as well as the value, so a different choice among equally good
  // subsets also counts as a mismatch. The check runs once, before the timed loop.
  if (got != want.Best || x.Vector() != want.Xout) {
    state.SkipWithError("differs from the literal walk");
    return;
  }
  double peak = 0;
  for (auto _ : state) {
    const PeakScope scope;
    benchmark::DoNotOptimize(TKnapsackSolver::SolveKnapsackExhaustive(in.W, in.V, in.Wmax, x));
    peak = std::max(peak, scope.Bytes());
  }
  state.counters["peak_bytes"] = peak;
}

void KnapsackEnumInt_literal(benchmark::State& state) {
  const EnumInstance in = enum_instance(state.range(0));
  double peak = 0;
  for (auto _ : state) {
    // The literal walk allocates only flags and Xout, each with n 32-bit entries, so its peak does
    // not grow with the number of masks beyond that.
    const PeakScope scope;
    benchmark::DoNotOptimize(literal_exhaustive_int(in.W, in.V, in.Wmax));
    peak = std::max(peak, scope.Bytes());
  }
  state.counters["peak_bytes"] = peak;
}

void KnapsackEnumDouble_qorvan(benchmark::State& state) {
  const EnumInstance in = enum_instance(state.range(0));
  IntList x;
  const double got = TKnapsackSolver::SolveKnapsackExhaustive(in.DW, in.DV, in.DWmax, x);
  const LiteralDouble want = literal_exhaustive_double(in.DW, in.DV, in.DWmax);
  // Comparing the bytes catches a difference in the last bit and also tells 0.0 from -0.0, which
  // == would not.
  if (std::memcmp(&got, &want.Best, sizeof got) != 0 || x.Vector() != want.Xout) {
    state.SkipWithError("differs from the literal walk");
    return;
  }
  double peak = 0;
  for (auto _ : state) {
    const PeakScope scope;
    benchmark::DoNotOptimize(TKnapsackSolver::SolveKnapsackExhaustive(in.DW, in.DV, in.DWmax, x));
    peak = std::max(peak, scope.Bytes());
  }
  state.counters["peak_bytes"] = peak;
}

void KnapsackEnumDouble_literal(benchmark::State& state) {
  const EnumInstance in = enum_instance(state.range(0));
  double peak = 0;
  for (auto _ : state) {
    const PeakScope scope;
    benchmark::DoNotOptimize(literal_exhaustive_double(in.DW, in.DV, in.DWmax));
    peak = std::max(peak, scope.Bytes());
  }
  state.counters["peak_bytes"] = peak;
}

// --- Bounded and unbounded at the table's size -------------------------------

void BM_SolveMultiKnapsack(benchmark::State& state) {
  const IntList w = random_ints(5, kItems, 1, 2000);
  const IntList v = random_ints(6, kItems, 1, 1000);
  const IntList limits = random_ints(7, kItems, 1, 3);
  const TKnapsackSolver solver;
  IntList x;
  std::int64_t expanded = 0;
  double peak = 0;
  for (auto _ : state) {
    // A fresh copy gives each call the same starting limits even if the call alters them. It is
    // made before the scope, so its bytes stay out of the peak, though its time is measured.
    IntList nmax = limits;
    const PeakScope scope;
    benchmark::DoNotOptimize(solver.SolveMultiKnapsack(w, v, nmax, kCapacity, x));
    peak = std::max(peak, scope.Bytes());
    expanded = 0;
    // A limit of 3 counts as two and smaller limits as themselves, so {3, 2, 1} gives 5. The sum
    // restarts in each iteration and therefore describes one call, not the whole run.
    for (const std::int32_t n : nmax) expanded += n == 3 ? 2 : n;
  }
  state.counters["expanded"] = static_cast<double>(expanded);
  state.counters["peak_bytes"] = peak;
}
// UseRealTime bases the iteration count on wall-clock time and adds a suffix to the name, unlike
// the workloads registered in main.
BENCHMARK(BM_SolveMultiKnapsack)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SolveInfiniteKnapsack(benchmark::State& state) {
  const IntList w = random_ints(8, kItems, 1, 2000);
  const IntList v = random_ints(9, kItems, 1, 1000);
  const TKnapsackSolver solver;
  IntList x;
  double peak = 0;
  for (auto _ : state) {
    const PeakScope scope;
    benchmark::DoNotOptimize(solver.SolveInfiniteKnapsack(w, v, kCapacity, x));
    peak = std::max(peak, scope.Bytes());
  }
  state.counters["peak_bytes"] = peak;
}
BENCHMARK(BM_SolveInfiniteKnapsack)->Unit(benchmark::kMillisecond)->UseRealTime();

// Registers <Workload>/<impl>/<size> at every size, ours and the peer
// alike. No real-time or minimum-time suffix, so the names stay
// <Workload>/<impl>/<size>.
template <typename Fn, std::size_t N>
void register_sizes(const char* AName, Fn AFn, const std::int64_t (&ASizes)[N]) {
  benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(AName, AFn);
  // Each Arg adds a separate run, whose size the benchmark reads as state.range(0).
  for (const std::int64_t size : ASizes) b->Arg(size);
  b->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
  // Registration must come before RunSpecifiedBenchmarks, which runs only what is registered by
  // then. The two BENCHMARK macros above have already registered theirs during static
  // initialisation.
  register_sizes("Knapsack01/qorvan", Knapsack01_qorvan, kCapacities);
  register_sizes("Knapsack01/table_floor", Knapsack01_table_floor, kCapacities);
  register_sizes("KnapsackEnumInt/qorvan", KnapsackEnumInt_qorvan, kEnumMasks);
  register_sizes("KnapsackEnumInt/literal", KnapsackEnumInt_literal, kEnumMasks);
  register_sizes("KnapsackEnumDouble/qorvan", KnapsackEnumDouble_qorvan, kEnumMasks);
  register_sizes("KnapsackEnumDouble/literal", KnapsackEnumDouble_literal, kEnumMasks);
  benchmark::Initialize(&argc, argv);
  // Initialize removes the flags it knows from argv, so anything left is reported here and ends
  // the program before a benchmark runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
