// The element-wise products, the radix-3 stage, the Chinese-remainder join
// and the digit packing of the transforms: every
// compiled form gives the portable twin's values, for both primes, at the
// largest inputs each takes and at lengths with and without a tail left to
// the twin. (The passes are checked beside the products in
// MultiplierTest.cpp, and whole products against the naive one there.)
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bignum/PrimeField.hpp"
#include "rtl/internal/CrtSplit.hpp"
#include "rtl/internal/DigitPack.hpp"
#include "rtl/internal/NttPass.hpp"
#include "rtl/internal/NttPointwise.hpp"
#include "rtl/internal/NttRadix3.hpp"

namespace {

namespace bn = qorvan::bignum_internal;
namespace rt = qorvan::rtl_internal;
using Values = std::vector<std::uint64_t>;

// Values below ABound: random, or all ABound - 1 (the largest).
Values values(std::mt19937_64& AGen, std::size_t ACount, std::uint64_t ABound, bool ALargest) {
  Values v(ACount);
  for (std::uint64_t& x : v) x = ALargest ? ABound - 1 : AGen() % ABound;
  return v;
}

struct PointwiseForm {
  rt::NttTwistFn Twist;
  rt::NttScaleFn Scale;
  rt::NttProductFn Product;
  const char* Why;
};

std::vector<PointwiseForm> pointwise_forms() {
  std::vector<PointwiseForm> forms = {{rt::ntt_twist_kernel(), rt::ntt_scale_kernel(), rt::ntt_product_kernel(), "chosen"}};
#if QORVAN_NTT_PASS_AVX2
  if (rt::ntt_pass_has_avx2()) forms.push_back({&rt::ntt_twist_avx2, &rt::ntt_scale_avx2, &rt::ntt_product_avx2, "AVX2"});
  if (rt::ntt_pass_has_avx512()) {
    forms.push_back({&rt::ntt_twist_avx512, &rt::ntt_scale_avx512, &rt::ntt_product_avx512, "AVX-512"});
  }
#endif
  return forms;
}

// The twin against the plain Montgomery product of PrimeField.hpp (fully
// reduced, and lazy within p of it), then every form against the twin.
TEST(TransformKernels, PointwiseFormsAgree) {
  std::mt19937_64 gen(41);
  for (const bn::Prime& prime : bn::kPrimes) {
    const std::uint64_t p = prime.p;
    for (const std::size_t count : {1u, 7u, 8u, 13u, 64u}) {
      for (const bool largest : {false, true}) {
        SCOPED_TRACE(testing::Message() << "count " << count << (largest ? ", largest inputs" : ""));
        const Values coeffs = values(gen, count, p, largest);    // the twist's inputs: below p
        const Values table = values(gen, count, p, largest);     // roots: below p
        const Values lazy = values(gen, count, 4 * p, largest);  // the scale's inputs: below 4p
        const Values fa = values(gen, count, 2 * p, largest);    // forward transforms: below 2p
        const Values fb = values(gen, count, 2 * p, largest);
        const Values acc = values(gen, count, p, largest);       // a sum so far: below p
        const std::uint64_t factor = largest ? p - 1 : gen() % p;

        Values twist(count), scale = lazy, product(count), sum = acc;
        rt::ntt_twist_portable(twist.data(), coeffs.data(), table.data(), count, p, prime.pinv);
        rt::ntt_scale_portable(scale.data(), count, factor, p, prime.pinv);
        rt::ntt_product_portable(product.data(), fa.data(), fb.data(), count, false, p, prime.pinv);
        rt::ntt_product_portable(sum.data(), fa.data(), fb.data(), count, true, p, prime.pinv);
        for (std::size_t j = 0; j < count; ++j) {
          const std::uint64_t t = bn::mont_mul(coeffs[j], table[j], prime);
          ASSERT_TRUE(twist[j] == t || twist[j] == t + p) << j;
          ASSERT_EQ(scale[j], bn::mont_mul(lazy[j], factor, prime)) << j;
          ASSERT_EQ(product[j], bn::mont_mul(fa[j], fb[j], prime)) << j;
          ASSERT_EQ(sum[j], bn::add_mod(acc[j], product[j], prime)) << j;
        }
        for (const PointwiseForm& form : pointwise_forms()) {
          SCOPED_TRACE(form.Why);
          Values twist2(count), scale2 = lazy, product2(count), sum2 = acc, in_place = fa;
          form.Twist(twist2.data(), coeffs.data(), table.data(), count, p, prime.pinv);
          form.Scale(scale2.data(), count, factor, p, prime.pinv);
          form.Product(product2.data(), fa.data(), fb.data(), count, false, p, prime.pinv);
          form.Product(sum2.data(), fa.data(), fb.data(), count, true, p, prime.pinv);
          form.Product(in_place.data(), in_place.data(), fb.data(), count, false, p, prime.pinv);
          EXPECT_EQ(twist2, twist);
          EXPECT_EQ(scale2, scale);
          EXPECT_EQ(product2, product);
          EXPECT_EQ(sum2, sum);
          EXPECT_EQ(in_place, product) << "the result over an operand";
        }
      }
    }
  }
}

// The radix-3 stages: the twin against the stage written out with the
// twiddles W^j = W1[j mod 8] Step^(j / 8) (plain Montgomery products, all
// reduced at the end), then every form against the twin, at the largest
// inputs (below p forward, 4p inverse) and the largest twiddles.
TEST(TransformKernels, Radix3FormsAgree) {
  struct Form {
    rt::NttRadix3Fn Forward, Inverse;
    const char* Why;
  };
  std::vector<Form> forms = {{rt::ntt_radix3_forward_kernel(), rt::ntt_radix3_inverse_kernel(), "chosen"}};
#if QORVAN_NTT_PASS_AVX2
  if (rt::ntt_pass_has_avx2()) forms.push_back({&rt::ntt_radix3_forward_avx2, &rt::ntt_radix3_inverse_avx2, "AVX2"});
  if (rt::ntt_pass_has_avx512()) {
    forms.push_back({&rt::ntt_radix3_forward_avx512, &rt::ntt_radix3_inverse_avx512, "AVX-512"});
  }
#endif
  std::mt19937_64 gen(43);
  for (const bn::Prime& prime : bn::kPrimes) {
    const std::uint64_t p = prime.p;
    for (const std::size_t m : {8u, 16u, 64u}) {
      for (const bool largest : {false, true}) {
        SCOPED_TRACE(testing::Message() << "M = " << m << (largest ? ", largest inputs" : ""));
        rt::NttRadix3 forward{}, inverse{};
        for (std::size_t l = 0; l < 8; ++l) {
          forward.W1[l] = largest ? 2 * p - 1 : gen() % (2 * p);  // lazy chains: below 2p
          forward.W2[l] = largest ? 2 * p - 1 : gen() % (2 * p);
          inverse.W1[l] = largest ? p - 1 : gen() % p;
          inverse.W2[l] = largest ? p - 1 : gen() % p;
        }
        for (rt::NttRadix3* c : {&forward, &inverse}) {
          c->Step1 = largest ? p - 1 : gen() % p;
          c->Step2 = largest ? p - 1 : gen() % p;
          c->Cube = largest ? p - 1 : gen() % p;
          c->Scale = largest ? p - 1 : gen() % p;
          c->P = p;
          c->PInv = prime.pinv;
        }
        const Values in_forward = values(gen, 3 * m, p, largest);
        const Values in_inverse = values(gen, 3 * m, 4 * p, largest);
        Values want_forward = in_forward, want_inverse = in_inverse;
        rt::ntt_radix3_forward_portable(want_forward.data(), m, forward);
        rt::ntt_radix3_inverse_portable(want_inverse.data(), m, inverse);
        // Written out with u = (x1 - x2) c for the cube product c: the
        // blocks x0 + x1 + x2, x0 - x2 + u, x0 - x1 - u, times the twiddles
        // after (forward, compared modulo p) or before (inverse, the scale
        // on block 0).
        for (std::size_t j = 0; j < m; ++j) {
          std::uint64_t f1 = forward.W1[j % 8] % p;
          std::uint64_t f2 = forward.W2[j % 8] % p;
          std::uint64_t i1 = inverse.W1[j % 8];
          std::uint64_t i2 = inverse.W2[j % 8];
          for (std::size_t k = 0; k < j / 8; ++k) {
            f1 = bn::mont_mul(f1, forward.Step1, prime);
            f2 = bn::mont_mul(f2, forward.Step2, prime);
            i1 = bn::mont_mul(i1, inverse.Step1, prime);
            i2 = bn::mont_mul(i2, inverse.Step2, prime);
          }
          const auto stage = [&](const Values& AIn, std::uint64_t AS0, std::uint64_t AS1, std::uint64_t AS2,
                                 std::uint64_t ACube, std::size_t ABlock) {
            const std::uint64_t x0 = bn::mont_mul(AIn[j] % p, AS0, prime);
            const std::uint64_t x1 = bn::mont_mul(AIn[j + m] % p, AS1, prime);
            const std::uint64_t x2 = bn::mont_mul(AIn[j + 2 * m] % p, AS2, prime);
            const std::uint64_t u = bn::mont_mul(bn::sub_mod(x1, x2, prime), ACube, prime);
            if (ABlock == 0) return bn::add_mod(bn::add_mod(x0, x1, prime), x2, prime);
            if (ABlock == 1) return bn::add_mod(bn::sub_mod(x0, x2, prime), u, prime);
            return bn::sub_mod(bn::sub_mod(x0, x1, prime), u, prime);
          };
          // Forward: the sums first, the twiddles after.
          const std::uint64_t one = prime.one;
          const std::uint64_t twiddle[3] = {one, f1, f2};
          for (std::size_t r = 0; r < 3; ++r) {
            const std::uint64_t sum = stage(in_forward, one, one, one, forward.Cube, r);
            const std::uint64_t want = r == 0 ? sum : bn::mont_mul(sum, twiddle[r], prime);
            ASSERT_EQ(want_forward[j + r * m] % p, want) << "forward, j " << j << ", block " << r;
          }
          // Inverse: the twiddles first (the scale on block 0), the sums after.
          for (std::size_t r = 0; r < 3; ++r) {
            ASSERT_EQ(want_inverse[j + r * m], stage(in_inverse, inverse.Scale, i1, i2, inverse.Cube, r))
                << "inverse, j " << j << ", block " << r;
          }
        }
        for (const Form& form : forms) {
          SCOPED_TRACE(form.Why);
          Values out_forward = in_forward, out_inverse = in_inverse;
          form.Forward(out_forward.data(), m, forward);
          form.Inverse(out_inverse.data(), m, inverse);
          EXPECT_EQ(out_forward, want_forward);
          EXPECT_EQ(out_inverse, want_inverse);
        }
      }
    }
  }
}

// The join's digits: for one coefficient, the three columns are x = u p1 +
// r1 in base K, and x leaves the residues r1 and r2 (checked in 128-bit
// arithmetic where the compiler has it); then every form against the twin
// over runs with tails, on columns that already hold sums.
TEST(TransformKernels, CrtSplitFormsAgree) {
  const bn::Prime& p1 = bn::kPrimes[0];
  const bn::Prime& p2 = bn::kPrimes[1];
  const std::uint64_t inv = bn::mont_pow(bn::to_mont(p1.p - p2.p, p2), p2.p - 2, p2);
  struct Base {
    std::uint64_t K, Hi;
  };
  std::vector<rt::CrtSplitFn> forms = {rt::crt_split_kernel()};
#if QORVAN_NTT_PASS_AVX2
  if (rt::ntt_pass_has_avx512()) forms.push_back(&rt::crt_split_avx512);
#endif
  std::mt19937_64 gen(47);
  for (const Base base : {Base{10000000000000000u, 100000000u}, Base{1000000000000000u, 10000000u}}) {
    SCOPED_TRACE(testing::Message() << "K = " << base.K);
    const std::uint64_t a = p1.p / base.K;
    const std::uint64_t b = p1.p % base.K;
    const rt::CrtSplit split{p1.p,           p2.p, p2.pinv, inv, base.K, base.Hi, a, b, b / 100000000,
                             b % 100000000, base.K / (base.Hi * base.Hi)};
    // r1 runs up to p1 - 1 > p2: the reduction mod p2 first.
    const std::uint64_t edges[][2] = {{0, 0}, {p1.p - 1, p2.p - 1}, {p1.p - 1, 0}, {p2.p, p2.p - 1}, {1, 0}};
    for (const auto& edge : edges) {
      std::uint64_t columns[3] = {0, 0, 0};
      rt::crt_split_portable(&edge[0], &edge[1], 1, columns, split);
      for (const std::uint64_t c : columns) ASSERT_LT(c, base.K);
#if defined(__SIZEOF_INT128__)
      __extension__ typedef unsigned __int128 u128;
      const u128 x = columns[0] + static_cast<u128>(columns[1]) * base.K + static_cast<u128>(columns[2]) * base.K * base.K;
      EXPECT_EQ(static_cast<std::uint64_t>(x % p1.p), edge[0]);
      EXPECT_EQ(static_cast<std::uint64_t>(x % p2.p), edge[1]);
      EXPECT_LT(x, static_cast<u128>(p1.p) * p2.p);
#endif
    }
    // Residues whose u = (r2 - r1) p1^-1 mod p2 sits on a quotient's edge
    // (multiples of K and 10^8, one below them), where a quotient
    // estimated from doubles falls one off either way.
    {
      const std::uint64_t k = base.K;
      const std::uint64_t targets[] = {0,         1,         k - 1,      k,          k + 1,           2 * k,
                                       100 * k,   99999999,  100000000,  k + 100000000, 461 * k - 1, 7 * k - 100000000,
                                       300 * k,   p2.p - 1,  p2.p - k,   k / 2};
      Values r1, r2;
      for (const std::uint64_t first : {std::uint64_t{0}, p1.p - 1, p2.p + 5}) {
        for (const std::uint64_t u : targets) {
          const std::uint64_t d = bn::mont_mul(bn::to_mont(u % p2.p, p2), p1.p - p2.p, p2);  // u p1 mod p2
          r1.push_back(first);
          r2.push_back(bn::add_mod(d, first % p2.p, p2));
        }
      }
      Values want(r1.size() + 2, 0);
      rt::crt_split_portable(r1.data(), r2.data(), r1.size(), want.data(), split);
      for (std::size_t i = 0; i < r1.size(); ++i) {  // one at a time against the run
        Values one(3, 0);
        rt::crt_split_portable(&r1[i], &r2[i], 1, one.data(), split);
#if defined(__SIZEOF_INT128__)
        __extension__ typedef unsigned __int128 u128;
        const u128 x = one[0] + static_cast<u128>(one[1]) * base.K + static_cast<u128>(one[2]) * base.K * base.K;
        ASSERT_EQ(static_cast<std::uint64_t>(x % p1.p), r1[i]) << i;
        ASSERT_EQ(static_cast<std::uint64_t>(x % p2.p), r2[i]) << i;
#endif
      }
      for (const rt::CrtSplitFn form : forms) {
        Values got(r1.size() + 2, 0);
        form(r1.data(), r2.data(), r1.size(), got.data(), split);
        EXPECT_EQ(got, want) << "quotient edges";
      }
    }
    for (const std::size_t count : {1u, 7u, 8u, 13u, 64u}) {
      for (const bool largest : {false, true}) {
        SCOPED_TRACE(testing::Message() << "count " << count << (largest ? ", largest residues" : ""));
        const Values r1 = values(gen, count, p1.p, largest);
        const Values r2 = values(gen, count, p2.p, largest);
        const Values before = values(gen, count + 2, base.K, largest);
        Values want = before;
        rt::crt_split_portable(r1.data(), r2.data(), count, want.data(), split);
        for (const rt::CrtSplitFn form : forms) {
          Values got = before;
          form(r1.data(), r2.data(), count, got.data(), split);
          EXPECT_EQ(got, want);
        }
      }
    }
  }
}

// The single stages that end a transform with an odd number of stages:
// every form against the twin at the largest inputs (below 2p forward, 4p
// inverse), with a root table that ends where the stage's roots end (a
// read past it shows in the sanitizer builds).
TEST(TransformKernels, SingleStageFormsAgree) {
  struct Form {
    rt::NttStageFn Last, Half;
    const char* Why;
  };
  std::vector<Form> forms = {{rt::ntt_dif_last_kernel(), rt::ntt_dit_half_kernel(), "chosen"}};
#if QORVAN_NTT_PASS_AVX2
  if (rt::ntt_pass_has_avx512()) forms.push_back({&rt::ntt_dif_last_avx512, &rt::ntt_dit_half_avx512, "AVX-512"});
#endif
  std::mt19937_64 gen(59);
  for (const bn::Prime& prime : bn::kPrimes) {
    for (const std::size_t len : {4u, 8u, 16u, 64u}) {
      for (const bool largest : {false, true}) {
        SCOPED_TRACE(testing::Message() << "half-length " << len << (largest ? ", largest inputs" : ""));
        const Values roots = values(gen, 2 * len, prime.p, largest);
        const rt::NttStages stages{roots.data(), prime.p, prime.pinv};
        const Values forward = values(gen, 2 * len, 2 * prime.p, largest);
        const Values inverse = values(gen, 2 * len, 4 * prime.p, largest);
        Values want_last = forward, want_half = inverse;
        rt::ntt_dif_last_portable(want_last.data(), want_last.size(), stages);
        rt::ntt_dit_half_portable(want_half.data(), len, stages);
        for (std::size_t j = 0; j < len; ++j) {  // the twin: a butterfly per pair, modulo p
          const std::uint64_t p = prime.p;
          ASSERT_EQ(want_last[2 * j] % p, (forward[2 * j] + forward[2 * j + 1]) % p);
          ASSERT_EQ(want_last[2 * j + 1] % p, (forward[2 * j] + 2 * p - forward[2 * j + 1]) % p);
          ASSERT_LT(want_last[2 * j], 2 * p);
          ASSERT_LT(want_half[j], 4 * p);
          ASSERT_LT(want_half[j + len], 4 * p);
        }
        for (const Form& form : forms) {
          SCOPED_TRACE(form.Why);
          Values last = forward, half = inverse;
          form.Last(last.data(), last.size(), stages);
          form.Half(half.data(), len, stages);
          EXPECT_EQ(last, want_last);
          EXPECT_EQ(half, want_half);
        }
      }
    }
  }
}

// Sixteen limbs as nine 16-digit coefficients and back, against the
// digits written out as text (limbs of 9 digits, coefficients of 16, least
// significant first), for random, all-nines, powers of ten in every limb
// and zero; then every form against the twin over several groups.
TEST(TransformKernels, DigitPackFormsAgree) {
  std::vector<std::vector<std::uint32_t>> groups;
  std::mt19937_64 gen(53);
  for (int n = 0; n < 20; ++n) {
    std::vector<std::uint32_t> g(16);
    for (std::uint32_t& limb : g) limb = static_cast<std::uint32_t>(gen() % 1000000000);
    groups.push_back(g);
  }
  groups.emplace_back(16, 999999999u);
  groups.emplace_back(16, 0u);
  for (std::uint32_t p = 1; p < 1000000000u; p *= 10) groups.emplace_back(16, p);
  const auto text = [](const std::uint32_t* ALimbs) {  // most significant digit first
    std::string t;
    for (std::size_t i = 16; i-- > 0;) {
      const std::string d = std::to_string(ALimbs[i]);
      t += std::string(9 - d.size(), '0') + d;
    }
    return t;
  };
  std::vector<rt::DigitPackFn> packs = {rt::digit_pack16_kernel()};
  std::vector<rt::DigitUnpackFn> unpacks = {rt::digit_unpack16_kernel()};
#if QORVAN_NTT_PASS_AVX2
  if (rt::ntt_pass_has_avx512()) {
    packs.push_back(&rt::digit_pack16_avx512);
    unpacks.push_back(&rt::digit_unpack16_avx512);
  }
#endif
  std::vector<std::uint32_t> all_limbs;
  for (const auto& g : groups) {
    const std::string digits = text(g.data());  // 144
    std::uint64_t coeffs[9];
    rt::digit_pack16_portable(g.data(), coeffs);
    for (std::size_t k = 0; k < 9; ++k) {
      ASSERT_EQ(coeffs[k], std::stoull(digits.substr(144 - 16 * (k + 1), 16))) << text(g.data()) << ", " << k;
    }
    std::uint32_t back[16];
    rt::digit_unpack16_portable(coeffs, back);
    ASSERT_EQ(std::vector<std::uint32_t>(back, back + 16), g);
    all_limbs.insert(all_limbs.end(), g.begin(), g.end());
  }
  const std::size_t count = groups.size();
  Values want_coeffs(9 * count);
  rt::digit_pack16_groups_portable(all_limbs.data(), want_coeffs.data(), count);
  // Coefficients up to 10^16 - 1 in every place, as the join leaves them.
  Values wide = want_coeffs;
  for (std::size_t i = 0; i < wide.size(); i += 5) wide[i] = 9999999999999999u;
  std::vector<std::uint32_t> want_limbs(16 * count);
  rt::digit_unpack16_groups_portable(wide.data(), want_limbs.data(), count);
  for (const rt::DigitPackFn pack : packs) {
    Values got(9 * count);
    pack(all_limbs.data(), got.data(), count);
    EXPECT_EQ(got, want_coeffs);
  }
  for (const rt::DigitUnpackFn unpack : unpacks) {
    std::vector<std::uint32_t> got(16 * count);
    unpack(want_coeffs.data(), got.data(), count);
    EXPECT_EQ(got, all_limbs);
    unpack(wide.data(), got.data(), count);
    EXPECT_EQ(got, want_limbs);
  }
}

}  // namespace
