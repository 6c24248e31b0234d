// Limb arithmetic: the 128-bit product under the transforms, schoolbook
// (the base case) against the naive product, conversions and the
// in-place steps of Karatsuba.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "Naive.hpp"
#include "bignum/Limbs.hpp"
#include "rtl/internal/MulColumns.hpp"
#include "rtl/internal/MulSpread.hpp"
#include "rtl/internal/SpreadColumns.hpp"
#include "rtl/internal/WideMul.hpp"

namespace {

using namespace bignum_test;
namespace bn = qorvan::bignum_internal;

TEST(MulWide, MatchesThePortableForm) {
  std::mt19937_64 gen(7);
  std::vector<std::pair<std::uint64_t, std::uint64_t>> cases = {
      {0, 0}, {1, 1}, {~0ull, ~0ull}, {~0ull, 1}, {0xffffffffull, 0xffffffffull},
      {0x100000000ull, 0x100000000ull}, {0x8000000000000000ull, 2}};
  for (int i = 0; i < 1000; ++i) cases.emplace_back(gen(), gen());
  for (const auto& [a, b] : cases) {
    const auto fast = qorvan::rtl_internal::mul_64x64(a, b);
    const auto portable = qorvan::rtl_internal::mul_64x64_portable(a, b);
    ASSERT_EQ(fast.Hi, portable.Hi) << a << " * " << b;
    ASSERT_EQ(fast.Lo, portable.Lo) << a << " * " << b;
    ASSERT_EQ(fast.Lo, a * b);
  }
  EXPECT_EQ(qorvan::rtl_internal::mul_64x64_portable(~0ull, ~0ull).Hi, ~0ull - 1);
}

// Schoolbook, the base case of every other path, against the naive
// product: the row form (outer operand below 20 limbs, carried every 16
// rows), the one-pass kernel where it has a platform form (20 to 512 rows,
// or 8 to 19 rows by 40 limbs or more), and the block form (18 rows per
// kernel call, the rest), their columns on the
// stack or, past 64 columns (rows) or 1024 words (blocks), on the heap;
// from 96 rows the columns fold into high words between blocks and are
// carried from both words at the end. All nines puts every column at its
// largest.
TEST(Limbs, SchoolbookMatchesLongMultiplication) {
  struct Lengths {
    std::size_t A, B;
    const char* Why;
  };
  const Lengths lengths[] = {
      {1, 1, "one limb each"},       {3, 5, "a pair of rows and a single one"},
      {2, 9, "one pair of rows"},    {16, 16, "a whole group of pairs"},
      {17, 40, "more than 16 rows: a spread between (one-pass where it runs)"},
      {17, 39, "more than 16 rows, the row form everywhere"},
      {8, 40, "the fewest rows the one-pass kernel takes"},
      {7, 400, "a row short of it"},
      {19, 19, "the longest row form"},
      {3, 70, "a row form past its 64 stack columns"},
      {20, 20, "the shortest block form: one partial block"},
      {18, 1, "one-limb inner operand"},
      {36, 37, "two whole blocks"},
      {55, 90, "three blocks and one row"},
      {20, 1200, "lopsided, on the heap"},
      {95, 95, "one row short of folding the columns"},
      {96, 96, "the fewest rows that fold"},
      {96, 2000, "folded, lopsided"},
      {128, 128, "one-pass (where the kernel has a platform form)"},
      {129, 700, "one-pass, lopsided"},
      {512, 512, "one-pass at its row bound"},
      {513, 600, "one row past it: the column kernel's blocks"},
      {240, 240, "folded, the old schoolbook bound"},
      {490, 490, "just on the stack"},
      {500, 501, "just past it"},
  };
  std::mt19937_64 gen(17);
  for (const Lengths& len : lengths) {
    for (const Fill fill : {Fill::Random, Fill::Nines, Fill::Sparse}) {
      SCOPED_TRACE(testing::Message() << len.Why << " (" << len.A << " x " << len.B << "), fill "
                                      << static_cast<int>(fill));
      const Limbs a = make_limbs(gen, len.A, fill);
      const Limbs b = make_limbs(gen, len.B, fill);
      EXPECT_EQ(bn::mul_schoolbook(a, b), naive_product(a, b));
      EXPECT_EQ(bn::mul_schoolbook(b, a), naive_product(a, b));
    }
  }
  EXPECT_TRUE(bn::mul_schoolbook(Limbs{}, Limbs{5}).empty());
}

// Two products in one set of columns: every pairing of the row and block
// forms, lengths that differ so one product's top columns lie above the
// other's, and empty factors.
TEST(Limbs, SchoolbookSumOfTwoProducts) {
  struct Lengths {
    std::size_t A, B, C, D;
    const char* Why;
  };
  const Lengths lengths[] = {
      {3, 4, 5, 2, "two row forms"},
      {30, 40, 5, 60, "blocks, then rows"},
      {7, 9, 45, 50, "rows below, blocks above"},
      {60, 61, 59, 62, "two block forms"},
      {19, 300, 21, 280, "lopsided, rows and blocks"},
      {400, 401, 12, 800, "on the heap"},
      {96, 100, 19, 300, "folded blocks and a row form"},
      {120, 130, 30, 250, "folded, one product with fewer rows than the fold bound"},
      {200, 210, 60, 300, "folded blocks beside a one-pass product"},
      {60, 300, 200, 210, "a one-pass product, then folded blocks"},
  };
  std::mt19937_64 gen(23);
  for (const Lengths& len : lengths) {
    for (const Fill fill : {Fill::Random, Fill::Nines, Fill::Sparse}) {
      SCOPED_TRACE(testing::Message() << len.Why << ", fill " << static_cast<int>(fill));
      const Limbs a = make_limbs(gen, len.A, fill), b = make_limbs(gen, len.B, fill);
      const Limbs c = make_limbs(gen, len.C, fill), d = make_limbs(gen, len.D, fill);
      const Limbs ab = naive_product(a, b), cd = naive_product(c, d);
      EXPECT_EQ(bn::mul_add_schoolbook(a, b, c, d), naive_sum(ab, cd));
      EXPECT_EQ(bn::mul_add_schoolbook(a, b, Limbs{}, d), ab);
      EXPECT_EQ(bn::mul_add_schoolbook(Limbs{}, b, c, d), cd);
    }
  }
  EXPECT_TRUE(bn::mul_add_schoolbook(Limbs{}, Limbs{1}, Limbs{2}, Limbs{}).empty());
}

// Every compiled form of the column kernel gives the portable twin's sums,
// at the largest inputs the schoolbook feeds it (18 rows of 10^9 - 1 on
// columns just below 2^37), over column counts around its vector widths.
TEST(Limbs, ColumnKernelFormsAgree) {
  namespace rt = qorvan::rtl_internal;
  std::vector<std::pair<rt::MulColumnsFn, const char*>> forms = {{rt::mul_columns_kernel(), "chosen"}};
#if QORVAN_MUL_COLUMNS_SSE2
  forms.emplace_back(&rt::mul_columns_sse2, "SSE2");
#endif
#if QORVAN_MUL_COLUMNS_AVX2
  if (rt::mul_columns_has_avx2()) forms.emplace_back(&rt::mul_columns_avx2, "AVX2");
#endif
#if QORVAN_MUL_COLUMNS_AVX512
  if (rt::mul_columns_has_avx512()) forms.emplace_back(&rt::mul_columns_avx512, "AVX-512");
#endif
  std::mt19937_64 gen(29);
  constexpr std::size_t kRows = 18;
  for (const std::size_t count : {1u, 3u, 4u, 7u, 8u, 15u, 16u, 17u, 31u, 32u, 33u, 39u, 40u, 70u, 101u}) {
    for (const std::size_t rows : {1u, 2u, 17u, 18u}) {
      for (const bool largest : {false, true}) {
        std::vector<std::uint64_t> b(count + 2 * kRows, 0);
        for (std::size_t j = 0; j < count; ++j) b[kRows + j] = largest ? kLimbBase - 1 : gen() % kLimbBase;
        std::vector<std::uint64_t> row(rows);
        for (std::uint64_t& x : row) x = largest ? kLimbBase - 1 : gen() % kLimbBase;
        std::vector<std::uint64_t> start(count);
        for (std::uint64_t& x : start) x = largest ? (std::uint64_t{1} << 37) - 1 : gen() >> 27;
        std::vector<std::uint64_t> want = start;
        rt::mul_columns_portable(want.data(), count, row.data(), rows, b.data() + kRows);
        for (const auto& [form, name] : forms) {
          std::vector<std::uint64_t> got = start;
          form(got.data(), count, row.data(), rows, b.data() + kRows);
          EXPECT_EQ(got, want) << name << ", " << count << " columns, " << rows << " rows";
        }
      }
    }
  }
}

// The one-pass kernel: its twin's columns carry to the naive product, and
// every compiled form gives the twin's columns, at the largest limbs, over
// row counts around the fold of 18 rows and column counts around its
// vector widths (32 columns, 8 per vector), with and without scratch for
// its aligned copies of the inner operand (64 rows or more, 512 limbs or
// fewer).
TEST(Limbs, OnePassKernelFormsAgree) {
  namespace rt = qorvan::rtl_internal;
  std::vector<std::pair<rt::MulSpreadFn, const char*>> forms;
#if QORVAN_MUL_SPREAD_AVX512
  if (rt::mul_spread_has_avx512()) forms.emplace_back(&rt::mul_spread_avx512, "AVX-512");
#endif
  constexpr std::size_t pad = rt::kMulSpreadPad;
  std::mt19937_64 gen(37);
  for (const std::size_t rows : {1u, 2u, 17u, 18u, 19u, 36u, 37u, 63u, 64u, 128u, 300u}) {
    for (const std::size_t inner : {1u, 7u, 8u, 31u, 32u, 33u, 64u, 100u, 512u, 513u}) {
      for (const bool largest : {false, true}) {
        SCOPED_TRACE(testing::Message() << rows << " x " << inner << (largest ? ", all nines" : ""));
        Limbs a(rows), b(inner);
        for (std::uint32_t& x : a) x = largest ? kLimbBase - 1 : static_cast<std::uint32_t>(gen() % kLimbBase);
        for (std::uint32_t& x : b) x = largest ? kLimbBase - 1 : static_cast<std::uint32_t>(gen() % kLimbBase);
        std::vector<std::uint64_t> wide(inner + 2 * pad, 0);
        for (std::size_t j = 0; j < inner; ++j) wide[pad + j] = b[j];
        std::vector<std::uint64_t> want(rows + inner, 0);
        rt::mul_spread_portable(want.data(), a.data(), rows, wide.data() + pad, inner, nullptr);
        // Carried, the twin's columns are the product.
        Limbs carried(rows + inner);
        std::uint64_t carry = 0;
        for (std::size_t k = 0; k < want.size(); ++k) {
          const std::uint64_t t = want[k] + carry;
          carried[k] = static_cast<std::uint32_t>(t % kLimbBase);
          carry = t / kLimbBase;
        }
        ASSERT_EQ(carry, 0U);
        while (!carried.empty() && carried.back() == 0) carried.pop_back();
        ASSERT_EQ(carried, naive_product(a, b));
        std::vector<std::uint64_t> scratch(rt::mul_spread_scratch_words(inner) + 1, 9);
        for (const auto& [form, name] : forms) {
          for (const bool copies : {false, true}) {
            std::vector<std::uint64_t> got(rows + inner + 3, 7);
            form(got.data(), a.data(), rows, wide.data() + pad, inner, copies ? scratch.data() : nullptr);
            EXPECT_EQ(std::vector<std::uint64_t>(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(rows + inner)),
                      want)
                << name << (copies ? ", with scratch" : "");
            EXPECT_EQ(got[rows + inner], 7U) << name << ": wrote past its columns";
          }
          EXPECT_EQ(scratch.back(), 9U) << name << ": wrote past its scratch";
        }
      }
    }
  }
}

// A column sum on which the quotient through doubles comes out one too
// large (found by search): 94 products of 10^9 - 1 with itself, then
// (10^9 - 1) 938484669 and 938482742 * 1 make column 95 equal to
// 94938484480999998167. Every form corrects it to the twin's columns.
TEST(Limbs, OnePassKernelCorrectsItsQuotient) {
  namespace rt = qorvan::rtl_internal;
  constexpr std::size_t pad = rt::kMulSpreadPad;
  Limbs a(96, kLimbBase - 1), b(96, kLimbBase - 1);
  a[95] = 938482742;
  b[1] = 938484669;
  b[0] = 1;
  std::vector<std::uint64_t> wide(96 + 2 * pad, 0);
  for (std::size_t j = 0; j < 96; ++j) wide[pad + j] = b[j];
  std::vector<std::uint64_t> want(192);
  rt::mul_spread_portable(want.data(), a.data(), 96, wide.data() + pad, 96, nullptr);
  Limbs carried(192);
  std::uint64_t carry = 0;
  for (std::size_t k = 0; k < 192; ++k) {
    const std::uint64_t t = want[k] + carry;
    carried[k] = static_cast<std::uint32_t>(t % kLimbBase);
    carry = t / kLimbBase;
  }
  EXPECT_EQ(carry, 0U);
  bn::trim(carried);
  EXPECT_EQ(carried, naive_product(a, b));
#if QORVAN_MUL_SPREAD_AVX512
  if (rt::mul_spread_has_avx512()) {
    std::vector<std::uint64_t> got(192);
    std::vector<std::uint64_t> scratch(rt::mul_spread_scratch_words(96));
    rt::mul_spread_avx512(got.data(), a.data(), 96, wide.data() + pad, 96, scratch.data());
    EXPECT_EQ(got, want);
  }
#endif
}

// The spread step: every compiled form gives the twin's columns, on values
// that sit on and beside multiples of 10^9 (where a quotient through
// doubles lands one off before its correction) and up to 2^64 - 1.
TEST(Limbs, SpreadFormsAgree) {
  namespace rt = qorvan::rtl_internal;
  std::vector<std::pair<rt::SpreadColumnsFn, const char*>> forms = {{rt::spread_columns_kernel(), "chosen"}};
#if QORVAN_SPREAD_COLUMNS_AVX512
  if (rt::spread_columns_has_avx512()) forms.emplace_back(&rt::spread_columns_avx512, "AVX-512");
#endif
  std::mt19937_64 gen(41);
  const std::uint64_t top = ~std::uint64_t{0};
  // Columns on which the quotient through doubles comes out one too large
  // (found by search).
  const std::uint64_t one_off[3] = {11955248686999998125U, 17523686653999998701U, 16084578722999998083U};
  for (const std::size_t count : {0u, 1u, 7u, 8u, 9u, 16u, 23u, 64u}) {
    std::vector<std::uint64_t> start(count + 1);
    for (std::size_t k = 0; k < count; ++k) {
      const std::uint64_t q = gen() % (top / kLimbBase);
      switch (k % 5) {
        case 0: start[k] = q * kLimbBase; break;      // a multiple
        case 1: start[k] = q * kLimbBase - 1; break;  // just below one
        case 2: start[k] = top - k; break;            // near 2^64
        case 3: start[k] = gen() % kLimbBase; break;  // already a limb
        default: start[k] = gen(); break;
      }
    }
    for (std::size_t k = 0; k < count && k < 3; ++k) start[count - 1 - k] = one_off[k];
    start[count] = 5;
    std::vector<std::uint64_t> want = start;
    rt::spread_columns_portable(want.data(), count);
    for (std::size_t k = 0; k < count; ++k) ASSERT_LT(want[k], kLimbBase + top / kLimbBase + 1);
    for (const auto& [form, name] : forms) {
      std::vector<std::uint64_t> got = start;
      form(got.data(), count);
      EXPECT_EQ(got, want) << name << ", " << count << " columns";
    }
  }
}

// A broken invariant (a negative difference) stops a debug build; an
// optimised one gives some number without reading outside the operands.
TEST(Limbs, SubtractionBelowZeroIsAnInvariant) {
  EXPECT_DEBUG_DEATH((void)bn::sub(Limbs{5}, Limbs{6}), "negative difference");
  Limbs r{5};
  EXPECT_DEBUG_DEATH(bn::sub_in_place(r, Limbs{6, 1}), "negative difference");
  EXPECT_EQ(bn::sub(Limbs{0, 1}, Limbs{1}), (Limbs{kLimbBase - 1}));
  EXPECT_TRUE(bn::sub(Limbs{3, 4}, Limbs{3, 4}).empty());
}

TEST(Limbs, SumsDifferencesAndSmallFactors) {
  std::mt19937_64 gen(19);
  for (const Fill fill : {Fill::Random, Fill::Nines, Fill::Sparse}) {
    for (const std::size_t n : {1u, 2u, 7u, 40u}) {
      SCOPED_TRACE(testing::Message() << n << " limbs, fill " << static_cast<int>(fill));
      const Limbs a = make_limbs(gen, n, fill);
      const Limbs b = make_limbs(gen, n / 2 + 1, fill);
      const Limbs sum = bn::add(a, b);
      EXPECT_EQ(sum, naive_sum(a, b));
      EXPECT_EQ(bn::add(b, a), sum);
      EXPECT_EQ(bn::sub(sum, b), a);
      EXPECT_EQ(bn::compare(sum, a), 1);
      EXPECT_EQ(bn::compare(a, sum), -1);
      EXPECT_EQ(bn::compare(a, a), 0);
      Limbs z = sum;
      bn::sub_in_place(z, a);
      EXPECT_EQ(z, b);
      for (const std::uint32_t factor : {0u, 1u, 5u, 10005u, 4270934400u}) {
        const Limbs want = naive_product(a, bn::from_u64(factor));
        EXPECT_EQ(bn::mul_small(a, factor), want) << factor;
        Limbs scaled = a;
        bn::scale(scaled, factor);
        EXPECT_EQ(scaled, want) << factor;
      }
      // add_shifted into a zeroed room, as Karatsuba assembles its parts.
      Limbs room(a.size() + 3 + b.size() + 1, 0);
      bn::add_shifted(room, a, 0);
      bn::add_shifted(room, b, 3);
      bn::trim(room);
      EXPECT_EQ(room, naive_sum(a, bn::shifted(b, 3)));
      EXPECT_EQ(bn::add(bn::low_part(a, 3), bn::shifted(bn::high_part(a, 3), 3)), a);
    }
  }
}

TEST(Limbs, FromIntegers) {
  EXPECT_TRUE(bn::from_u64(0).empty());
  EXPECT_EQ(bn::from_u64(999999999), (Limbs{999999999}));
  EXPECT_EQ(bn::from_u64(1000000000), (Limbs{0, 1}));
  EXPECT_EQ(bn::from_u64(~0ull), (Limbs{709551615, 446744073, 18}));  // 18446744073709551615
  EXPECT_TRUE(bn::from_wide({0, 0}).empty());
  EXPECT_EQ(bn::from_wide({0, 123456789012345678ull}), bn::from_u64(123456789012345678ull));
  // 2^128 - 1 = 340282366920938463463374607431768211455
  EXPECT_EQ(bn::from_wide({~0ull, ~0ull}), (Limbs{768211455, 374607431, 938463463, 282366920, 340}));
  // 2^64 = 18446744073709551616
  EXPECT_EQ(bn::from_wide({1, 0}), (Limbs{709551616, 446744073, 18}));
}

}  // namespace
