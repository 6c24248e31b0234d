// Every multiplication path against the naive product of Naive.hpp:
// schoolbook, Karatsuba, transforms of 2^k and 3 * 2^k values with 16-,
// 15- and 9-digit coefficients, wrapped coefficients, and sums of products
// over shared transforms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <span>
#include <vector>

#include "Naive.hpp"
#include "bignum/LengthPlan.hpp"
#include "bignum/Multiplier.hpp"
#include "bignum/PrimeField.hpp"
#include "rtl/internal/NttPass.hpp"

namespace {

using namespace bignum_test;
namespace bn = qorvan::bignum_internal;
using bn::Multiplier;
using bn::Product;
using bn::Sum;
using bn::Thresholds;

constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();

// The length plan's three kinds, each reason worked out from the rule: the
// power of two at or above the length, three quarters of it (radix 3) or
// half of it, the shorter ones with the coefficients beyond them wrapped
// and recovered by a product at most a quarter as long.
TEST(LengthPlan, PicksTheCheapestLength) {
  struct Case {
    std::size_t Length, Want;
    const char* Why;
  };
  const Case cases[] = {
      {1, 1, "one coefficient"},
      {33, 64, "below 64 only powers of two"},
      {64, 64, "a power of two exactly; 48 would wrap 16, too many"},
      {65, 64, "one wrapped: 64 plus a transform of one beats 96 and 128"},
      {80, 96, "radix 3: 64 would wrap 16 (a recovery of 32 > 64 / 4)"},
      {96, 96, "3 * 32 exactly"},
      {97, 96, "radix 3 with one wrapped"},
      {200, 192, "3 * 64 with 8 wrapped (recovery of 16)"},
      {129, 128, "half of 256 with one wrapped"},
  };
  for (const Case& c : cases) EXPECT_EQ(bn::plan_length(c.Length), c.Want) << c.Why;
  // Every length: a valid transform length, never a wrap the recovery
  // cannot hold, never costlier than the full power of two.
  for (std::size_t length = 1; length <= 20000; ++length) {
    const std::size_t n = bn::plan_length(length);
    const bool radix3 = !bn::is_power_of_two(n);
    ASSERT_TRUE(!radix3 || (n % 3 == 0 && bn::is_power_of_two(n / 3) && n / 3 >= 16)) << length;
    if (n < length) {
      ASSERT_LE(4 * bn::transform_size(2 * (length - n) - 1), n) << length;
    }
    ASSERT_LE(bn::transform_cost(n), bn::transform_cost(bn::transform_size(length))) << length;
  }
}

// The thresholds of each multiplier send the same small operands through
// schoolbook, Karatsuba, transforms of 16-digit, 15-digit and 9-digit
// coefficients.
TEST(Multiplier, EveryPathMatchesTheNaiveProduct) {
  struct Lengths {
    std::size_t A, B;
    const char* Why;
  };
  const Lengths lengths[] = {
      {1, 1, "one limb each"},
      {1, 300, "one limb by many"},
      {2, 3, "below every bound"},
      {5, 5, "one whole group of five limbs per wide coefficient triple"},
      {6, 4, "a group and a partial one"},
      {16, 16, "one whole block of sixteen limbs per nine 16-digit coefficients"},
      {17, 15, "a block and a partial one"},
      {31, 33, "a product of 64 coefficients, the transform length exactly"},
      {32, 33, "one coefficient past a power of two"},
      {65, 66, "a transform of half the length, two coefficients wrapped"},
      {72, 73, "16 coefficients wrapped, the most that halve the transform"},
      {73, 73, "17 past the half: the full length"},
      {109, 109, "wrapped in the 15-digit form"},
      {97, 97, "past the earlier schoolbook bound of 96"},
      {241, 241, "just past the default schoolbook bound"},
      {200, 7, "very unbalanced"},
      {361, 361, "just past the default Karatsuba bound"},
      {641, 641, "15-digit coefficients: 3 * 256 values, one coefficient wrapped"},
      {1000, 999, "odd halves"},
      {40, 41, "one limb per coefficient: a radix-3 transform of 96 values"},
      {50, 51, "96 values, four coefficients wrapped"},
      {80, 80, "96 values of 15-digit coefficients"},
  };
  struct Paths {
    Thresholds Bounds;
    const char* Why;
  };
  const Paths paths[] = {
      {{}, "defaults"},
      {bn::tuned_thresholds(), "this processor's bounds (the column kernel's in the portable build)"},
      {{.SchoolbookLimbs = 0, .KaratsubaLimbs = 0}, "transforms only, 16-digit coefficients"},
      {{.SchoolbookLimbs = 0, .KaratsubaLimbs = 0, .DenseUpToLimbs = 0}, "transforms only, 15-digit coefficients"},
      {{.SchoolbookLimbs = 0, .KaratsubaLimbs = 0, .WideUpToLimbs = 0}, "transforms only, one limb per coefficient"},
      {{.SchoolbookLimbs = 3, .KaratsubaLimbs = 40}, "Karatsuba over tiny schoolbook, then transforms"},
      {{.SchoolbookLimbs = 3, .KaratsubaLimbs = kMax}, "Karatsuba only, over tiny schoolbook"},
  };
  std::mt19937_64 gen(11);
  for (const Paths& path : paths) {
    Multiplier multiplier(path.Bounds);
    for (const Lengths& len : lengths) {
      for (const Fill fill : {Fill::Random, Fill::Nines, Fill::Sparse}) {
        SCOPED_TRACE(testing::Message() << path.Why << "; " << len.Why << " (" << len.A << " x "
                                        << len.B << "), fill " << static_cast<int>(fill));
        const Limbs a = make_limbs(gen, len.A, fill);
        const Limbs b = make_limbs(gen, len.B, fill);
        const Limbs want = naive_product(a, b);
        ASSERT_EQ(multiplier.mul(a, b), want);
        ASSERT_EQ(multiplier.mul(b, a), want);
        ASSERT_EQ(multiplier.mul(a, a), naive_product(a, a)) << "squaring";
      }
    }
    EXPECT_TRUE(multiplier.mul(Limbs{}, make_limbs(gen, 50, Fill::Random)).empty()) << "zero";
  }
}

// Karatsuba's tree on small operands: every split point (odd and even
// lengths, the longer half on either side), unbalanced operands split with
// a short top half or cut into pieces (a last piece of one limb, of nearly
// a whole one), and leaves of every kind; against the naive product.
TEST(Multiplier, KaratsubaSplitsAndPieces) {
  struct Lengths {
    std::size_t A, B;
    const char* Why;
  };
  const Lengths lengths[] = {
      {2, 2, "the smallest split"},
      {3, 2, "pieces of two, the last of one"},
      {3, 3, "an odd split"},
      {5, 4, "an odd split, the shorter top half of B one limb"},
      {8, 5, "B's top half one limb"},
      {9, 5, "B just above half of A: a split"},
      {9, 4, "B below half of A: pieces, the last one limb"},
      {10, 5, "B exactly half of A: two whole pieces"},
      {33, 17, "pieces with a last one of 16"},
      {64, 64, "a power of two"},
      {65, 64, "one limb above"},
      {100, 3, "many short pieces"},
      {129, 65, "pieces of 65 inside the tree"},
      {250, 249, "deep, odd"},
      {1118, 561, "the merge's lopsided shape"},
  };
  const struct {
    Thresholds Bounds;
    const char* Why;
  } paths[] = {
      {{.SchoolbookLimbs = 1, .KaratsubaLimbs = kMax}, "down to one-limb leaves"},
      {{.SchoolbookLimbs = 3, .KaratsubaLimbs = kMax}, "leaves of the row form"},
      {{.SchoolbookLimbs = 24, .KaratsubaLimbs = kMax}, "leaves of 13 to 24 rows"},
      {{.SchoolbookLimbs = 40, .KaratsubaLimbs = kMax}, "leaves of 21 to 40 rows"},
      {{.KaratsubaLimbs = kMax}, "default leaves"},
  };
  std::mt19937_64 gen(43);
  for (const auto& path : paths) {
    Multiplier multiplier(path.Bounds);
    for (const Lengths& len : lengths) {
      for (const Fill fill : {Fill::Random, Fill::Nines, Fill::Sparse}) {
        SCOPED_TRACE(testing::Message() << path.Why << "; " << len.Why << " (" << len.A << " x " << len.B
                                        << "), fill " << static_cast<int>(fill));
        const Limbs a = make_limbs(gen, len.A, fill);
        const Limbs b = make_limbs(gen, len.B, fill);
        const Limbs want = naive_product(a, b);
        ASSERT_EQ(multiplier.mul(a, b), want);
        ASSERT_EQ(multiplier.mul(b, a), want);
      }
    }
  }
  // Halves that differ only low down, or not at all: |a0 - a1| with long
  // runs of equal limbs, or zero (an empty middle product).
  Multiplier multiplier({.SchoolbookLimbs = 2, .KaratsubaLimbs = kMax});
  for (const std::size_t n : {8u, 40u, 101u}) {
    Limbs a = random_limbs(gen, n);
    const std::size_t h = (n + 1) / 2;
    for (std::size_t i = 0; i + h < n; ++i) a[i] = a[i + h];  // a0 = a1 above the lowest limb
    Limbs b = a;
    b[0] = a[0] == 0 ? 1 : a[0] - 1;
    EXPECT_EQ(multiplier.mul(a, b), naive_product(a, b)) << n;
    EXPECT_EQ(multiplier.mul(a, a), naive_product(a, a)) << n;
  }
}

// A leaf bound of one limb on long operands: the tree stops at a 1024th of
// the longer operand, so its columns stay in range; all nines give every
// column its largest value. Against the transforms (the naive product is
// too slow here under the sanitizers).
TEST(Multiplier, KaratsubaDepthIsBounded) {
  Multiplier tree({.SchoolbookLimbs = 1, .KaratsubaLimbs = kMax});
  Multiplier transforms({.SchoolbookLimbs = 0, .KaratsubaLimbs = 0});
  std::mt19937_64 gen(47);
  for (const std::size_t n : {2048u, 3001u}) {
    for (const Fill fill : {Fill::Random, Fill::Nines}) {
      const Limbs a = make_limbs(gen, n, fill);
      const Limbs b = make_limbs(gen, n - 1, fill);
      EXPECT_EQ(tree.mul(a, b), transforms.mul(a, b)) << n;
    }
  }
}

// Sums of Karatsuba products in one set of columns: two to nine products
// (the columns spread after each), shapes that differ, an empty
// operand among them, a sum longer than its products; against the naive
// sum.
TEST(Multiplier, KaratsubaSums) {
  std::mt19937_64 gen(53);
  std::vector<Limbs> values;
  for (const std::size_t n : {70u, 65u, 130u, 33u, 90u, 91u, 140u, 5u, 77u, 60u}) {
    values.push_back(make_limbs(gen, n, values.size() % 3 == 1 ? Fill::Nines : Fill::Random));
  }
  values.emplace_back();  // zero
  std::vector<const Limbs*> operands;
  for (const Limbs& v : values) operands.push_back(&v);
  const std::size_t zero = values.size() - 1;
  for (const std::size_t terms : {2u, 4u, 5u, 9u}) {
    std::vector<Product> products;
    Limbs want;
    for (std::size_t t = 0; t < terms; ++t) {
      const Product p{t % 10, (3 * t + 1) % 10};
      products.push_back(p);
      want = naive_sum(want, naive_product(values[p.A], values[p.B]));
    }
    products.push_back({zero, 2});
    const Sum sums[1] = {products};
    for (const std::size_t leaves : {3u, 128u}) {
      SCOPED_TRACE(testing::Message() << terms << " products, leaves up to " << leaves);
      Multiplier multiplier({.SchoolbookLimbs = leaves, .KaratsubaLimbs = kMax});
      Limbs r[1] = {{7}};
      multiplier.mul_sums(operands, sums, r);
      EXPECT_EQ(r[0], want);
    }
  }
  // Two squares of all nines as long as each other: the sum is a limb
  // longer than either product.
  for (const std::size_t n : {20u, 278u}) {
    const Limbs nines(n, kLimbBase - 1);
    const Limbs* const pair[1] = {&nines};
    const Product squares[2] = {{0, 0}, {0, 0}};
    const Sum sum[1] = {squares};
    const Limbs square = naive_product(nines, nines);
    const Limbs want = naive_sum(square, square);
    ASSERT_EQ(want.size(), 2 * n + 1);
    Multiplier multiplier({.SchoolbookLimbs = 5, .KaratsubaLimbs = kMax});
    Limbs r[1];
    multiplier.mul_sums(pair, sum, r);
    EXPECT_EQ(r[0], want) << n;
  }
}

// Every compiled form of the two-stage transform passes gives the portable
// twin's values, for both primes, the largest inputs each pass takes
// (below 2p forward, 4p inverse) and every block size from those the
// platform form leaves to the twin or transposes up to several vectors.
TEST(Transform, PassFormsAgree) {
  namespace rt = qorvan::rtl_internal;
  struct Form {
    rt::NttPassFn Dif, Dit;
    const char* Why;
  };
  std::vector<Form> forms = {{rt::ntt_dif_pass_kernel(), rt::ntt_dit_pass_kernel(), "chosen"}};
#if QORVAN_NTT_PASS_AVX2
  if (rt::ntt_pass_has_avx2()) forms.push_back({&rt::ntt_dif_pass_avx2, &rt::ntt_dit_pass_avx2, "AVX2"});
  if (rt::ntt_pass_has_avx512()) forms.push_back({&rt::ntt_dif_pass_avx512, &rt::ntt_dit_pass_avx512, "AVX-512"});
#endif
  std::mt19937_64 gen(31);
  for (const bn::Prime& prime : bn::kPrimes) {
    std::vector<std::uint64_t> roots(1024);
    for (std::uint64_t& r : roots) r = gen() % prime.p;
    const rt::NttStages stages{roots.data(), prime.p, prime.pinv};
    for (const std::size_t q : {1u, 2u, 4u, 8u, 16u, 32u, 64u}) {
      for (const bool largest : {false, true}) {
        const std::size_t size = std::max<std::size_t>(8 * q, 64);  // two blocks or more, runs of 32
        std::vector<std::uint64_t> forward(size), inverse(size);
        for (std::uint64_t& x : forward) x = largest ? 2 * prime.p - 1 : gen() % (2 * prime.p);
        for (std::uint64_t& x : inverse) x = largest ? 4 * prime.p - 1 : gen() % (4 * prime.p);
        std::vector<std::uint64_t> want_dif = forward, want_dit = inverse;
        rt::ntt_dif_pass_portable(want_dif.data(), size, 2 * q, stages);
        rt::ntt_dit_pass_portable(want_dit.data(), size, q, stages);
        for (const Form& form : forms) {
          SCOPED_TRACE(testing::Message() << form.Why << ", q = " << q << (largest ? ", largest inputs" : ""));
          std::vector<std::uint64_t> dif = forward, dit = inverse;
          form.Dif(dif.data(), size, 2 * q, stages);
          form.Dit(dit.data(), size, q, stages);
          EXPECT_EQ(dif, want_dif);
          EXPECT_EQ(dit, want_dit);
        }
      }
    }
  }
}

// One limb per coefficient, so a product of A + B - 1 coefficients: the
// lengths the plan wraps (checked here, so the path is the one named).
TEST(Multiplier, WrappedCoefficientsAreRecovered) {
  struct Case {
    std::size_t A, B, Transform;
    const char* Why;
  };
  const Case cases[] = {
      {33, 33, 64, "65 coefficients on 64: one wrapped"},
      {49, 49, 96, "97 on 3 * 32: one wrapped"},
      {100, 101, 192, "200 on 3 * 64: eight wrapped"},
      {65, 65, 128, "129 on 128"},
      {1100, 1000, 2048, "2099 on 2048: 51 wrapped"},
  };
  Multiplier multiplier({.SchoolbookLimbs = 0, .KaratsubaLimbs = 0, .WideUpToLimbs = 0});
  std::mt19937_64 gen(23);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    ASSERT_EQ(bn::plan_length(c.A + c.B - 1), c.Transform);
    ASSERT_LT(c.Transform, c.A + c.B - 1);
    for (const Fill fill : {Fill::Random, Fill::Nines}) {
      const Limbs a = make_limbs(gen, c.A, fill);
      const Limbs b = make_limbs(gen, c.B, fill);
      EXPECT_EQ(multiplier.mul(a, b), naive_product(a, b));
      EXPECT_EQ(multiplier.mul(a, a), naive_product(a, a));
    }
  }
}

// Transforms long enough to be split into cache-sized blocks (an odd and an
// even number of stages inside the blocks, with and without the zero upper
// half), against Karatsuba (too long for the naive product in the
// sanitizer builds; Karatsuba itself is checked against it above).
TEST(Multiplier, LongTransformsMatchKaratsuba) {
  struct Lengths {
    std::size_t A, B;
    const char* Why;
  };
  const Lengths lengths[] = {
      {5000, 5000, "transform length 2^14"},
      {9000, 8000, "2^15"},
      {17000, 16000, "2^16"},
      {20000, 100, "an operand longer than half the transform"},
      {2560, 2500, "3 * 2^12, the blocks within the cache"},
      {24000, 23000, "3 * 2^14, the blocks split further"},
      {25000, 25000, "3 * 2^14 with wrapped coefficients"},
  };
  std::mt19937_64 gen(13);
  Multiplier transforms({.SchoolbookLimbs = 0, .KaratsubaLimbs = 0, .WideUpToLimbs = 0});
  Multiplier karatsuba({.KaratsubaLimbs = kMax});
  for (const Lengths& len : lengths) {
    SCOPED_TRACE(len.Why);
    const Limbs a = random_limbs(gen, len.A);
    const Limbs b = random_limbs(gen, len.B);
    const Limbs want = len.B < 1000 ? naive_product(a, b) : karatsuba.mul(a, b);
    EXPECT_EQ(transforms.mul(a, b), want);
  }
}

// (10^(9n) - 1)^2 = 10^(18n) - 2 10^(9n) + 1: the largest carries. At
// 20000 limbs the middle coefficients (12000 products of 10^15 - 1, or
// 11250 of 10^16 - 1) pass K p1 for the coefficient base K, so every part
// of the Chinese-remainder split is non-zero.
TEST(Multiplier, SquareOfAllNines) {
  for (const std::size_t dense : {std::size_t{0}, bn::kMaxDenseLimbs}) {
    Multiplier multiplier({.SchoolbookLimbs = 0, .KaratsubaLimbs = 0, .DenseUpToLimbs = dense});
    for (const std::size_t n : {1u, 2u, 3u, 5u, 64u, 1000u, 20000u}) {
      const Limbs nines(n, kLimbBase - 1);
      Limbs want(2 * n, 0);
      want[0] = 1;
      want[n] = kLimbBase - 2;
      for (std::size_t i = n + 1; i < 2 * n; ++i) want[i] = kLimbBase - 1;
      EXPECT_EQ(multiplier.mul(nines, nines), want) << n << " limbs, dense bound " << dense;
    }
  }
}

// mul_add and the binary-splitting merge's shape (T = T1 Q2 + P1 T2,
// Q = Q1 Q2, P = P1 P2) on every path: shared transforms, a sum apart on
// a shorter transform of its own, products one by one.
TEST(Multiplier, SumsOfProductsMatchTheNaiveSums) {
  struct Sizes {
    std::size_t P1, Q1, T1, P2, Q2, T2;
    const char* Why;
  };
  const Sizes sizes[] = {
      {3, 4, 5, 3, 4, 5, "all tiny"},
      {60, 70, 80, 55, 66, 77, "transform sizes set by different products"},
      {200, 210, 220, 190, 200, 215, "balanced"},
      {300, 10, 310, 20, 290, 30, "lopsided"},
      {100, 105, 115, 100, 110, 112, "T's product wrapped, Q's exactly the half, P's below"},
      {100, 220, 230, 95, 210, 225, "P half as long as Q and T: a shorter transform of its own"},
  };
  struct Paths {
    Thresholds Bounds;
    const char* Why;
  };
  const Paths paths[] = {{{.SchoolbookLimbs = 0, .KaratsubaLimbs = 0}, "shared transforms"},
                         {{.SchoolbookLimbs = 0, .KaratsubaLimbs = 0, .DenseUpToLimbs = 0},
                          "shared transforms, 15-digit coefficients"},
                         {{.SchoolbookLimbs = 0, .KaratsubaLimbs = 0, .WideUpToLimbs = 0},
                          "shared transforms, one limb per coefficient"},
                         {{.SchoolbookLimbs = 0, .KaratsubaLimbs = 0, .LeanFrom = 0}, "one product at a time"},
                         {{.KaratsubaLimbs = 0}, "defaults"}};
  std::mt19937_64 gen(5);
  for (const Paths& path : paths) {
    Multiplier multiplier(path.Bounds);
    for (const Sizes& s : sizes) {
      SCOPED_TRACE(testing::Message() << path.Why << "; " << s.Why);
      const Limbs p1 = random_limbs(gen, s.P1), q1 = random_limbs(gen, s.Q1);
      const Limbs t1 = random_limbs(gen, s.T1), p2 = random_limbs(gen, s.P2);
      const Limbs q2 = random_limbs(gen, s.Q2), t2 = random_limbs(gen, s.T2);
      const Limbs want_t = naive_sum(naive_product(t1, q2), naive_product(p1, t2));
      EXPECT_EQ(multiplier.mul_add(t1, q2, p1, t2), want_t);
      const Limbs* const operands[6] = {&p1, &q1, &t1, &p2, &q2, &t2};
      const Product t[2] = {{2, 4}, {0, 5}};
      const Product q[1] = {{1, 4}};
      const Product p[1] = {{0, 3}};
      const Sum sums[3] = {t, q, p};
      for (const bool need_p : {true, false}) {
        Limbs r[3] = {{7}, {7}, {7}};  // overwritten
        multiplier.mul_sums(operands, std::span(sums, need_p ? 3 : 2), std::span(r, need_p ? 3 : 2));
        EXPECT_EQ(r[0], want_t);
        EXPECT_EQ(r[1], naive_product(q1, q2));
        EXPECT_EQ(r[2], need_p ? naive_product(p1, p2) : Limbs{7}) << "a result beyond the sums untouched";
      }
    }
  }
}

// Shapes the merge never asks for: a square inside a sum, one operand in
// three sums, a sum of three products, a zero or short operand (products
// one by one), sums that share nothing.
TEST(Multiplier, TransformOnceMultiplyMany) {
  std::mt19937_64 gen(29);
  const Limbs a = random_limbs(gen, 300), b = random_limbs(gen, 250), c = random_limbs(gen, 120);
  const Limbs d = make_limbs(gen, 310, Fill::Nines), e = make_limbs(gen, 90, Fill::Sparse);
  const Limbs zero;
  const Limbs* const operands[6] = {&a, &b, &c, &d, &e, &zero};
  const Product s0[3] = {{0, 0}, {1, 2}, {3, 4}};  // a^2 + b c + d e
  const Product s1[1] = {{1, 1}};                  // b^2
  const Product s2[2] = {{2, 4}, {4, 2}};          // 2 c e
  const Product s3[1] = {{3, 0}};                  // d a
  const Sum sums[4] = {s0, s1, s2, s3};
  const std::vector<Limbs> want = {
      naive_sum(naive_sum(naive_product(a, a), naive_product(b, c)), naive_product(d, e)),
      naive_product(b, b), naive_sum(naive_product(c, e), naive_product(e, c)), naive_product(d, a)};
  const struct {
    Thresholds Bounds;
    std::size_t Operands;
    const char* Why;
  } paths[] = {
      {{.SchoolbookLimbs = 0, .KaratsubaLimbs = 0}, 5, "shared transforms"},
      {{.SchoolbookLimbs = 0, .KaratsubaLimbs = 0, .WideUpToLimbs = 0}, 5, "shared, one limb per coefficient"},
      {{.SchoolbookLimbs = 0, .KaratsubaLimbs = 0}, 6, "an unused zero operand: one by one"},
      {{.SchoolbookLimbs = 100, .KaratsubaLimbs = 0}, 5, "a short operand: one by one"},
      {{.SchoolbookLimbs = 0, .KaratsubaLimbs = 0, .LeanFrom = 64}, 5, "past the lean bound"},
  };
  for (const auto& path : paths) {
    SCOPED_TRACE(path.Why);
    Multiplier multiplier(path.Bounds);
    std::vector<Limbs> got(4, Limbs{7});
    multiplier.mul_sums(std::span(operands, path.Operands), sums, got);
    EXPECT_EQ(got, want);
  }
  // Sums that share no operand, one far shorter (apart on its own length).
  Multiplier multiplier({.SchoolbookLimbs = 0, .KaratsubaLimbs = 0});
  const Limbs f = random_limbs(gen, 2000), g = random_limbs(gen, 1900);
  const Limbs* const apart[4] = {&f, &g, &c, &e};
  const Product long_one[1] = {{0, 1}};
  const Product short_one[1] = {{2, 3}};
  const Sum two[2] = {long_one, short_one};
  std::vector<Limbs> got(2);
  multiplier.mul_sums(apart, two, got);
  EXPECT_EQ(got, (std::vector<Limbs>{naive_product(f, g), naive_product(c, e)}));
}

}  // namespace
