// The platform kernels of rtl/internal against their portable twins, one
// workload per pair: <Kernel>/platform and <Kernel>/portable. Each pair is
// checked to agree before anything is timed. In a build with
// QORVAN_PORTABLE_KERNELS both rows run the twin.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "rtl/internal/MaxPlusBlock.hpp"
#include "rtl/internal/Prefetch.hpp"
#include "rtl/internal/SelectStep.hpp"
#include "rtl/internal/WideMul.hpp"

namespace {

namespace ri = qorvan::rtl_internal;

// --- SelectStep: a branch-free lower bound over 100,000 sorted items (a
// list that fits the nearer caches, which the lists search without
// prefetching), the probe sequence of the lists' searches, one step kernel
// or the other.

constexpr std::int32_t kSearchItems = 100000;
constexpr std::size_t kSearchQueries = 1000000;

struct Platform {
  template <bool AStrict, typename T>
  static void step(T AItem, T AValue, std::int32_t& ALo, std::int32_t ALoTrue, std::int32_t& AN,
                   std::int32_t ANTrue, std::int32_t& AMid, std::int32_t AMidTrue) noexcept {
    ri::select_step<AStrict>(AItem, AValue, ALo, ALoTrue, AN, ANTrue, AMid, AMidTrue);
  }
};
struct Portable {
  template <bool AStrict, typename T>
  static void step(T AItem, T AValue, std::int32_t& ALo, std::int32_t ALoTrue, std::int32_t& AN,
                   std::int32_t ANTrue, std::int32_t& AMid, std::int32_t AMidTrue) noexcept {
    ri::select_step_portable<AStrict>(AItem, AValue, ALo, ALoTrue, AN, ANTrue, AMid, AMidTrue);
  }
};

// The first index whose item is >= AValue, or the size.
template <class Kernel, typename T>
std::int32_t lower_bound_with(const std::vector<T>& AItems, T AValue) noexcept {
  const T* const data = AItems.data();
  const auto count = static_cast<std::int32_t>(AItems.size());
  std::int32_t lo = 0;
  std::int32_t n = count;
  std::int32_t mid = (n - 1) >> 1;
  const int steps = static_cast<int>(std::bit_width(static_cast<std::uint32_t>(n))) - 1;
  for (int i = 0; i < steps; ++i) {
    const std::int32_t size_true = (n - 1) >> 1;
    const std::int32_t mid_true = lo + ((size_true - 1) >> 1);
    const std::int32_t lo_true = lo;
    n >>= 1;
    lo = mid + 1;
    const std::int32_t probe = mid;
    mid = lo + ((n - 1) >> 1);
    Kernel::template step<false>(data[probe], AValue, lo, lo_true, n, size_true, mid, mid_true);
  }
  const T last = data[lo < count ? lo : count - 1];
  lo += n & static_cast<std::int32_t>(!(last >= AValue));
  return lo;
}

template <typename T>
struct SearchData {
  std::vector<T> Items;
  std::vector<T> Queries;
};

template <typename T>
const SearchData<T>& search_data() {
  static const SearchData<T> data = [] {
    SearchData<T> d;
    std::mt19937 gen(5);
    d.Items.resize(kSearchItems);
    for (T& x : d.Items) x = static_cast<T>(gen() % (4u * kSearchItems));
    std::sort(d.Items.begin(), d.Items.end());
    d.Queries.resize(kSearchQueries);
    for (T& x : d.Queries) x = static_cast<T>(gen() % (4u * kSearchItems + 10));
    return d;
  }();
  return data;
}

template <class Kernel, typename T>
void select_step_bench(benchmark::State& state) {
  const SearchData<T>& d = search_data<T>();
  for (std::size_t i = 0; i < 10000; ++i) {
    const T q = d.Queries[i];
    const auto want = std::lower_bound(d.Items.begin(), d.Items.end(), q) - d.Items.begin();
    if (lower_bound_with<Kernel>(d.Items, q) != want) {
      state.SkipWithError("differs from std::lower_bound");
      return;
    }
  }
  std::int64_t sum = 0;
  for (auto _ : state) {
    for (const T q : d.Queries) sum += lower_bound_with<Kernel>(d.Items, q);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kSearchQueries));
}

// --- MaxPlusBlock: 0/1 knapsack rows of 8,192 cells over 200 items, every
// block of 64 cells at or above the weight through one kernel or the other.

constexpr std::size_t kRowCells = 8192;
constexpr std::size_t kRowItems = 200;

template <std::uint64_t (*Block)(std::int32_t*, std::size_t, std::size_t, std::int32_t) noexcept>
std::uint64_t rows_with(std::vector<std::int32_t>& ARow, const std::vector<std::size_t>& AW,
                        const std::vector<std::int32_t>& AV) noexcept {
  std::uint64_t bits = 0;
  std::fill(ARow.begin(), ARow.end(), 0);
  for (std::size_t i = 0; i < AW.size(); ++i) {
    // Blocks from the top down, so lower cells still hold the previous row;
    // the lowest block taken lies wholly at or above the weight.
    const std::size_t first = (AW[i] + 63) / 64;
    for (std::size_t b = kRowCells / 64; b-- > first;) {
      bits ^= Block(ARow.data(), 64 * b, AW[i], AV[i]);
    }
  }
  return bits;
}

struct RowData {
  std::vector<std::size_t> W;
  std::vector<std::int32_t> V;
};

const RowData& row_data() {
  static const RowData data = [] {
    RowData d;
    std::mt19937 gen(11);
    for (std::size_t i = 0; i < kRowItems; ++i) {
      d.W.push_back(1 + gen() % 300);
      d.V.push_back(static_cast<std::int32_t>(1 + gen() % 1000));
    }
    return d;
  }();
  return data;
}

template <std::uint64_t (*Block)(std::int32_t*, std::size_t, std::size_t, std::int32_t) noexcept>
void max_plus_block_bench(benchmark::State& state) {
  const RowData& d = row_data();
  std::vector<std::int32_t> row(kRowCells), check(kRowCells);
  const std::uint64_t want = rows_with<ri::max_plus_block_portable>(check, d.W, d.V);
  if (rows_with<Block>(row, d.W, d.V) != want || row != check) {
    state.SkipWithError("differs from the portable kernel");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(rows_with<Block>(row, d.W, d.V));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kRowItems * kRowCells));
}

// --- WideMul: the 128-bit products of 4,096 pairs, folded into one word.

constexpr std::size_t kPairs = 4096;

const std::vector<std::uint64_t>& factors() {
  static const std::vector<std::uint64_t> data = [] {
    std::mt19937_64 gen(3);
    std::vector<std::uint64_t> v(2 * kPairs);
    for (auto& x : v) x = gen();
    return v;
  }();
  return data;
}

template <ri::Uint128 (*Mul)(std::uint64_t, std::uint64_t) noexcept>
std::uint64_t products_with(const std::vector<std::uint64_t>& AF) noexcept {
  std::uint64_t acc = 0;
  for (std::size_t i = 0; i < kPairs; ++i) {
    const ri::Uint128 p = Mul(AF[2 * i] ^ acc, AF[2 * i + 1]);  // a chain, as in a carry loop
    acc = p.Hi + p.Lo;
  }
  return acc;
}

ri::Uint128 mul_portable(std::uint64_t A, std::uint64_t B) noexcept {
  return ri::mul_64x64_portable(A, B);
}

template <ri::Uint128 (*Mul)(std::uint64_t, std::uint64_t) noexcept>
void wide_mul_bench(benchmark::State& state) {
  const auto& f = factors();
  if (products_with<Mul>(f) != products_with<mul_portable>(f)) {
    state.SkipWithError("differs from the portable product");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(products_with<Mul>(f));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kPairs));
}

// --- Prefetch: 1,000,000 random reads from 64 MiB, each hinted 16 reads
// ahead. Each read's address depends on the value read before it (as a
// search's next probe does), so without the hint the misses wait in turn;
// the two candidate words share a cache line.

constexpr std::size_t kTableWords = std::size_t{8} << 20;
constexpr std::size_t kReads = 1000000;
constexpr std::size_t kAhead = 16;

struct GatherData {
  std::vector<std::uint64_t> Table;
  std::vector<std::uint32_t> Index;
};

const GatherData& gather_data() {
  static const GatherData data = [] {
    GatherData d;
    std::mt19937_64 gen(9);
    d.Table.resize(kTableWords);
    for (auto& x : d.Table) x = gen();
    d.Index.resize(kReads + kAhead);
    for (auto& i : d.Index) i = static_cast<std::uint32_t>(gen() % kTableWords);
    return d;
  }();
  return data;
}

template <void (*Hint)(const void*) noexcept>
void prefetch_bench(benchmark::State& state) {
  const GatherData& d = gather_data();
  for (auto _ : state) {
    std::uint64_t sum = 0;
    std::uint64_t last = 0;
    for (std::size_t i = 0; i < kReads; ++i) {
      Hint(d.Table.data() + d.Index[i + kAhead]);
      last = d.Table[d.Index[i] ^ (last & 1)];
      sum += last;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kReads));
}

void prefetch_platform(const void* AAddress) noexcept { ri::prefetch(AAddress); }
void prefetch_portable(const void* AAddress) noexcept { ri::prefetch_portable(AAddress); }
ri::Uint128 mul_platform(std::uint64_t A, std::uint64_t B) noexcept { return ri::mul_64x64(A, B); }

void register_all() {
  using benchmark::RegisterBenchmark;
  const auto ms = benchmark::kMillisecond;
  RegisterBenchmark("SelectStep_int/platform", select_step_bench<Platform, std::int32_t>)->Unit(ms);
  RegisterBenchmark("SelectStep_int/portable", select_step_bench<Portable, std::int32_t>)->Unit(ms);
  RegisterBenchmark("SelectStep_double/platform", select_step_bench<Platform, double>)->Unit(ms);
  RegisterBenchmark("SelectStep_double/portable", select_step_bench<Portable, double>)->Unit(ms);
  RegisterBenchmark("MaxPlusBlock/platform", max_plus_block_bench<ri::max_plus_block>)->Unit(ms);
  RegisterBenchmark("MaxPlusBlock/portable", max_plus_block_bench<ri::max_plus_block_portable>)
      ->Unit(ms);
#if QORVAN_MAX_PLUS_BLOCK_AVX2
  if (ri::max_plus_block_has_avx2()) {
    RegisterBenchmark("MaxPlusBlock/avx2", max_plus_block_bench<ri::max_plus_block_avx2>)
        ->Unit(ms);
  }
#endif
  const auto us = benchmark::kMicrosecond;
  RegisterBenchmark("WideMul/platform", wide_mul_bench<mul_platform>)->Unit(us);
  RegisterBenchmark("WideMul/portable", wide_mul_bench<mul_portable>)->Unit(us);
  RegisterBenchmark("Prefetch/platform", prefetch_bench<prefetch_platform>)->Unit(ms);
  RegisterBenchmark("Prefetch/portable", prefetch_bench<prefetch_portable>)->Unit(ms);
}

}  // namespace

int main(int argc, char** argv) {
  register_all();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
