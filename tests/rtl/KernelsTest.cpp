// The platform kernels of rtl/internal against their portable twins and a
// plain reference written here. In a build with QORVAN_PORTABLE_KERNELS (or
// on a target without the platform variant) both sides are the twin, and the
// comparison with the reference still checks it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "rtl/internal/MaxPlusBlock.hpp"
#include "rtl/internal/MulColumns.hpp"  // compared with its twin in tests/bignum
#include "rtl/internal/NttPass.hpp"     // likewise
#include "rtl/internal/Prefetch.hpp"  // kPrefetchPlatform; the hint has no result to compare
#include "rtl/internal/SelectStep.hpp"
#include "rtl/internal/WideMul.hpp"

namespace ri = qorvan::rtl_internal;

namespace {

TEST(Kernels, ReportWhichVariantIsCompiled) {
#if defined(QORVAN_PORTABLE_KERNELS)
  EXPECT_FALSE(ri::kSelectStepPlatform);
  EXPECT_FALSE(ri::kMaxPlusBlockPlatform);
  EXPECT_FALSE(ri::kWideMulPlatform);
  EXPECT_FALSE(ri::kPrefetchPlatform);
  EXPECT_FALSE(ri::kMulColumnsPlatform);
  EXPECT_FALSE(ri::kNttPassPlatform);
#elif defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  EXPECT_TRUE(ri::kSelectStepPlatform);
  EXPECT_TRUE(ri::kMaxPlusBlockPlatform);
  EXPECT_TRUE(ri::kWideMulPlatform);
  EXPECT_TRUE(ri::kPrefetchPlatform);
  EXPECT_TRUE(ri::kMulColumnsPlatform);
  EXPECT_TRUE(ri::kNttPassPlatform);
#else
  GTEST_SKIP() << "no expectation for this target";
#endif
}

// Both variants of one step from the same start, against the plain relation.
template <bool AStrict, typename T>
void check_select(T AItem, T AValue) {
  const bool want = AStrict ? AItem > AValue : AItem >= AValue;
  std::int32_t lo = 10, n = 20, mid = 30;
  std::int32_t plo = 10, pn = 20, pmid = 30;
  ri::select_step<AStrict>(AItem, AValue, lo, -1, n, 2147483647, mid, -2147483647 - 1);
  ri::select_step_portable<AStrict>(AItem, AValue, plo, -1, pn, 2147483647, pmid,
                                    -2147483647 - 1);
  EXPECT_EQ(lo, want ? -1 : 10);
  EXPECT_EQ(n, want ? 2147483647 : 20);
  EXPECT_EQ(mid, want ? -2147483647 - 1 : 30);
  EXPECT_EQ(plo, lo);
  EXPECT_EQ(pn, n);
  EXPECT_EQ(pmid, mid);
}

TEST(Kernels, SelectStepIntMatchesTwin) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  // Equal, one apart, and the extremes (a subtraction-based compare would
  // overflow on kMin against kMax).
  const std::int32_t values[] = {kMin, kMin + 1, -1, 0, 1, 7, kMax - 1, kMax};
  for (const std::int32_t a : values) {
    for (const std::int32_t b : values) {
      SCOPED_TRACE(::testing::Message() << a << " vs " << b);
      check_select<true>(a, b);
      check_select<false>(a, b);
    }
  }
}

TEST(Kernels, SelectStepDoubleMatchesTwin) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN on either side is false for both relations; -0.0 equals 0.0.
  const double values[] = {-kInf, -1e308, -1.0, -0.0, 0.0, 5e-324, 1.0, 1.0 + 1e-16,
                           std::nextafter(1.0, 2.0), kInf, nan, -nan};
  for (const double a : values) {
    for (const double b : values) {
      SCOPED_TRACE(::testing::Message() << a << " vs " << b);
      check_select<true>(a, b);
      check_select<false>(a, b);
    }
  }
}

TEST(Kernels, MaxPlusBlockMatchesTwinAndReference) {
  // Weights below, at and above the block's width (reads inside the block
  // being written), values that wrap, and cells near the 32-bit limits.
  std::mt19937 gen(2023);
  constexpr std::size_t kCells = ri::kMaxPlusBlockCells;
  for (const std::size_t w : {0u, 1u, 3u, 15u, 16u, 17u, 63u, 64u, 65u, 200u}) {
    for (const std::int32_t v : {-2147483647 - 1, -5, 0, 1, 1000, 2147483647}) {
      for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(::testing::Message() << "w " << w << ", v " << v << ", round " << round);
        const std::size_t lo = w + static_cast<std::size_t>(round) * 5;
        std::vector<std::int32_t> row(lo + kCells);
        for (std::int32_t& c : row) {
          c = round == 3 ? static_cast<std::int32_t>(gen())
                         : static_cast<std::int32_t>(gen() % 200) - 100;
        }
        std::vector<std::int32_t> want = row;
        std::uint64_t want_bits = 0;
        for (std::size_t k = kCells; k-- > 0;) {
          const std::size_t j = lo + k;
          const auto c = static_cast<std::int32_t>(static_cast<std::uint32_t>(row[j - w]) +
                                                   static_cast<std::uint32_t>(v));
          if (c > row[j]) {
            want[j] = c;
            want_bits |= std::uint64_t{1} << k;
          }
        }
        std::vector<std::int32_t> fast = row, portable = row;
        EXPECT_EQ(ri::max_plus_block(fast.data(), lo, w, v), want_bits);
        EXPECT_EQ(ri::max_plus_block_portable(portable.data(), lo, w, v), want_bits);
        EXPECT_EQ(fast, want);
        EXPECT_EQ(portable, want);
#if QORVAN_MAX_PLUS_BLOCK_AVX2
        if (ri::max_plus_block_has_avx2()) {
          std::vector<std::int32_t> wide = row;
          EXPECT_EQ(ri::max_plus_block_avx2(wide.data(), lo, w, v), want_bits);
          EXPECT_EQ(wide, want);
        }
#endif
      }
    }
  }
}

TEST(Kernels, MaxPlusBlocksMatchTwinOnRuns) {
  // Runs of whole blocks (the widest form the processor runs against the
  // twin), weights inside and beyond a block, cells near the 32-bit limits.
  std::mt19937 gen(77);
  constexpr std::size_t kCells = ri::kMaxPlusBlockCells;
  for (const std::size_t w : {0u, 1u, 7u, 8u, 31u, 32u, 63u, 64u, 65u, 130u}) {
    for (const std::int32_t v : {-2147483647 - 1, -1, 0, 3, 2147483647}) {
      for (const std::size_t count : {1u, 2u, 5u}) {
        SCOPED_TRACE(::testing::Message() << "w " << w << ", v " << v << ", count " << count);
        const std::size_t first = (w + kCells - 1) / kCells;
        std::vector<std::int32_t> row((first + count) * kCells);
        for (std::size_t j = 0; j < row.size(); ++j) {
          const auto r = static_cast<std::uint32_t>(gen());
          const auto small = static_cast<std::int32_t>(r % 8);
          // A third near INT_MIN, a third near INT_MAX, a third anywhere.
          row[j] = j % 3 == 0   ? -2147483647 - 1 + small
                   : j % 3 == 1 ? 2147483647 - small
                                : static_cast<std::int32_t>(r);
        }
        std::vector<std::int32_t> fast = row, portable = row;
        std::vector<std::uint64_t> fast_bits(count), portable_bits(count);
        ri::max_plus_blocks(fast.data(), first, count, w, v, fast_bits.data());
        ri::max_plus_blocks_portable(portable.data(), first, count, w, v, portable_bits.data());
        EXPECT_EQ(fast_bits, portable_bits);
        EXPECT_EQ(fast, portable);
        // The twin against the cell-by-cell step, from the top down.
        std::vector<std::int32_t> want = row;
        for (std::size_t j = row.size(); j-- > first * kCells;) {
          const auto c = static_cast<std::int32_t>(static_cast<std::uint32_t>(want[j - w]) +
                                                   static_cast<std::uint32_t>(v));
          const bool up = c > want[j];
          if (up) want[j] = c;
          const std::size_t b = j / kCells - first;
          EXPECT_EQ((portable_bits[b] >> (j % kCells)) & 1u, up ? 1u : 0u);
        }
        EXPECT_EQ(portable, want);
      }
    }
  }
}

TEST(Kernels, WideMulMatchesTwin) {
  constexpr std::uint64_t kMax = ~std::uint64_t{0};
  struct Case {
    std::uint64_t A, B, Hi, Lo;
  };
  const Case cases[] = {
      {0, kMax, 0, 0},
      {1, kMax, 0, kMax},
      {kMax, kMax, kMax - 1, 1},
      {std::uint64_t{1} << 32, std::uint64_t{1} << 32, 1, 0},
      {0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0xFFFFFFFE00000001u},  // carries between the halves
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.A << " * " << c.B);
    const ri::Uint128 fast = ri::mul_64x64(c.A, c.B);
    const ri::Uint128 portable = ri::mul_64x64_portable(c.A, c.B);
    EXPECT_EQ(fast.Hi, c.Hi);
    EXPECT_EQ(fast.Lo, c.Lo);
    EXPECT_EQ(portable.Hi, c.Hi);
    EXPECT_EQ(portable.Lo, c.Lo);
  }
  std::mt19937_64 gen(77);
  for (int i = 0; i < 10000; ++i) {
    const std::uint64_t a = gen() >> (gen() % 64);
    const std::uint64_t b = gen() >> (gen() % 64);
    const ri::Uint128 fast = ri::mul_64x64(a, b);
    const ri::Uint128 portable = ri::mul_64x64_portable(a, b);
    ASSERT_EQ(fast.Hi, portable.Hi) << a << " * " << b;
    ASSERT_EQ(fast.Lo, portable.Lo) << a << " * " << b;
  }
}

}  // namespace
