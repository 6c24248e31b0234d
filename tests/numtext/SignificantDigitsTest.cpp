// The short significant-digit path (a 128-bit power of ten times the
// significand) against exact big-integer references: its pieces (wide
// product, decimal exponent estimate, table of powers), the hard cases of
// rounding, and the cases it must leave to the exact expansion.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "FormatReference.hpp"
#include "numtext/SignificantDigits.hpp"
#include "qorvan/CADUtils.hpp"
#include "qorvan/Package.hpp"
#include "rtl/internal/WideMul.hpp"

#ifndef QORVAN_FORMAT_LARGE_SWEEP
#define QORVAN_FORMAT_LARGE_SWEEP 0
#endif

namespace {

// The optimised build runs every case and the large sweeps; the sanitizer
// and debug builds a sample, so that they stay cheap.
constexpr bool kLarge = QORVAN_FORMAT_LARGE_SWEEP != 0;

using qorvan::CADUtils::TDoubleFormatter;
using qorvan::numtext_internal::TenPowers;
using format_reference::Big;
using format_reference::big_mul;
using format_reference::big_mul_small;
using format_reference::ref_fixed_point;
using format_reference::ref_format;
using format_reference::ref_sci;

double from_bits(std::uint64_t ABits) { return std::bit_cast<double>(ABits); }

// Significand and exponent (v = m x 2^e) of a finite nonzero |v|.
struct Parts {
  std::uint64_t M;
  std::int32_t E;
};
Parts parts_of(double AValue) {
  const auto bits = std::bit_cast<std::uint64_t>(AValue);
  const auto biased = static_cast<std::int32_t>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0) return {fraction, -1074};
  return {fraction | (std::uint64_t{1} << 52), biased - 1075};
}

// --- decimal big integers (base 10^4, FormatReference's) ------------------

Big big_add_small(Big a, std::uint32_t v) {
  for (std::size_t i = 0; v != 0; ++i) {
    if (i == a.size()) a.push_back(0);
    const std::uint32_t t = a[i] + v;
    a[i] = t % 10000;
    v = t / 10000;
  }
  return a;
}

// ABase^AExponent for bases 2, 5 and 10, from tables built once.
const Big& big_pow(std::uint32_t ABase, std::int32_t AExponent) {
  static const std::vector<std::vector<Big>> tables = [] {
    std::vector<std::vector<Big>> t(11);
    for (const std::uint32_t base : {2U, 5U, 10U}) {
      t[base].push_back(Big{1});
      for (int k = 1; k <= 1300; ++k) t[base].push_back(big_mul_small(t[base].back(), base));
    }
    return t;
  }();
  return tables.at(ABase).at(static_cast<std::size_t>(AExponent));
}

Big big_of_u128(std::uint64_t AHi, std::uint64_t ALo) {
  Big out{0};
  for (int i = 7; i >= 0; --i) {  // 16 bits at a time, most significant first
    const std::uint64_t word = i >= 4 ? AHi : ALo;
    out = big_add_small(big_mul_small(out, 65536), static_cast<std::uint32_t>((word >> (16 * (i % 4))) & 0xFFFFU));
  }
  return out;
}

// -1, 0, +1 as a < b, a == b, a > b (normalised: no leading zero limbs).
int big_compare(Big a, Big b) {
  while (a.size() > 1 && a.back() == 0) a.pop_back();
  while (b.size() > 1 && b.back() == 0) b.pop_back();
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = a.size(); i-- > 0;) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

std::size_t decimal_digits(const Big& a) { return format_reference::big_text(a).size(); }

// --- the pieces -----------------------------------------------------------

TEST(ShortFormatPieces, WideProductOfEdgeAndRandomOperands) {
  namespace rd = qorvan::rtl_internal;
  constexpr std::uint64_t kMax = ~std::uint64_t{0};
  struct Case {
    std::uint64_t A, B, Hi, Lo;
    const char* Why;
  };
  const Case cases[] = {
      {0, kMax, 0, 0, "zero"},
      {1, kMax, 0, kMax, "one"},
      {kMax, kMax, kMax - 1, 1, "largest operands"},
      {std::uint64_t{1} << 32, std::uint64_t{1} << 32, 1, 0, "carry into the high half"},
      {0xFFFFFFFFU, 0xFFFFFFFFU, 0, 0xFFFFFFFE00000001U, "32-bit halves only"},
      {std::uint64_t{1} << 63, 2, 1, 0, "top bit shifted out"},
      {0xFFFFFFFFFFFFFFFFU, 0x100000001U, 0x100000000U, 0xFFFFFFFEFFFFFFFFU, "middle sums carry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    for (const rd::Uint128 p : {rd::mul_64x64(c.A, c.B), rd::mul_64x64_portable(c.A, c.B)}) {
      EXPECT_EQ(p.Hi, c.Hi);
      EXPECT_EQ(p.Lo, c.Lo);
    }
  }
  // Random operands: both forms agree, and against decimal big integers.
  std::mt19937_64 gen(31);
  for (int i = 0; i < 2000; ++i) {
    const std::uint64_t a = gen() >> (gen() % 64);
    const std::uint64_t b = gen() >> (gen() % 64);
    const rd::Uint128 fast = rd::mul_64x64(a, b);
    const rd::Uint128 portable = rd::mul_64x64_portable(a, b);
    ASSERT_EQ(fast.Hi, portable.Hi) << a << " x " << b;
    ASSERT_EQ(fast.Lo, portable.Lo) << a << " x " << b;
    if (i % 20 == 0) {
      ASSERT_EQ(big_compare(big_of_u128(fast.Hi, fast.Lo), big_mul(big_of_u128(0, a), big_of_u128(0, b))),
                0);
    }
  }
}

TEST(ShortFormatPieces, EightDigitBlocks) {
  // The pairs come from a fixed-point reciprocal: every value below 10^8 in
  // the optimised build, a stride through them elsewhere; the edges always.
  auto check = [](std::uint32_t AValue) {
    char got[8];
    qorvan::numtext_internal::write8(AValue, got);
    char want[8];
    std::uint32_t rest = AValue;
    for (int i = 7; i >= 0; --i, rest /= 10) want[i] = static_cast<char>('0' + rest % 10);
    return std::string(got, 8) == std::string(want, 8);
  };
  for (const std::uint32_t v : {0U, 1U, 9U, 10U, 99U, 100U, 999999U, 1000000U, 99999999U, 10000000U, 12345678U}) {
    ASSERT_TRUE(check(v)) << v;
  }
  const std::uint32_t stride = kLarge ? 1 : 9973;
  for (std::uint32_t v = 0; v < 100000000U; v += stride) {
    if (!check(v)) FAIL() << v;
  }
}

TEST(ShortFormatPieces, DecimalExponentOfEveryPowerOfTwo) {
  // floor(k log10 2) is the number of decimal digits of 2^k minus one
  // (k >= 0), or of 5^-k minus one plus k (2^k = 5^-k / 10^-k, k < 0).
  for (std::int32_t k = -1080; k <= 1100; ++k) {
    const std::int32_t want =
        k >= 0 ? static_cast<std::int32_t>(decimal_digits(format_reference::ref_powers(2)[static_cast<std::size_t>(k)])) - 1
               : static_cast<std::int32_t>(decimal_digits(format_reference::ref_powers(5)[static_cast<std::size_t>(-k)])) - 1 + k;
    ASSERT_EQ(qorvan::numtext_internal::floor_log10_pow2(k), want) << k;
  }
}

TEST(ShortFormatPieces, PowersOfTenAreTruncatedToTheirTop128Bits) {
  // Mantissa c and exponent q with c x 2^q <= 10^s < (c + 1) x 2^q, c in
  // [2^127, 2^128), exact exactly when equality holds. Both sides scaled to
  // integers: c x 2^max(q,0) x 10^max(-s,0) against 10^max(s,0) x 2^max(-q,0).
  const TenPowers ten = TenPowers::Make();
  std::int32_t exact = 0;
  for (std::int32_t s = TenPowers::kMinPower; s <= TenPowers::kMaxPower; ++s) {
    SCOPED_TRACE(s);
    const TenPowers::Entry& p = ten.Get(s);
    ASSERT_NE(p.Hi >> 63, 0U);
    const Big scale = big_mul(big_pow(2, std::max(p.Exponent, 0)), big_pow(10, std::max(-s, 0)));
    const Big rhs = big_mul(big_pow(10, std::max(s, 0)), big_pow(2, std::max(-p.Exponent, 0)));
    const Big c = big_of_u128(p.Hi, p.Lo);
    const int low = big_compare(big_mul(c, scale), rhs);
    ASSERT_LE(low, 0);
    ASSERT_GT(big_compare(big_mul(big_add_small(c, 1), scale), rhs), 0);
    ASSERT_EQ(p.Exact, low == 0);
    exact += p.Exact ? 1 : 0;
  }
  EXPECT_EQ(exact, 56);  // 10^0 .. 10^55: 5^s fits 128 bits
}

// --- formatting -----------------------------------------------------------

struct Formatted {
  std::string Text;
  bool Short;  ///< decided by the short path
};

Formatted short_or_exact(const TenPowers& ATen, double AValue, std::int32_t AN) {
  const Parts p = parts_of(std::fabs(AValue));
  char buf[qorvan::numtext_internal::kShortBuffer];
  const std::size_t n = qorvan::numtext_internal::format_short(ATen, std::signbit(AValue), p.M, p.E, AN, buf);
  return {std::string(buf, n), n != 0};
}

// Exact ties: v = k x 5^c x 2^b (k odd, c > b) has the decimal digits of
// T = k x 5^(c-b), which end in 5, so v lies exactly halfway at
// digits(T) - 1 significant digits. Small b < 0 give dyadic fractions
// (2.5, 0.125), large b integers whose power of ten is not exact.
struct Tie {
  double Value;
  std::int32_t N;
};
std::vector<Tie> exact_ties(std::mt19937_64& AGen, std::size_t ACount) {
  std::vector<Tie> out;
  while (out.size() < ACount) {
    const auto c = static_cast<std::int32_t>(AGen() % 23);
    const std::int32_t b = c - 1 - static_cast<std::int32_t>(AGen() % 45);
    const double limit = 9007199254740992.0 / std::pow(5.0, c);  // k x 5^c < 2^53
    const auto k = (static_cast<std::uint64_t>(std::ldexp(static_cast<double>(AGen() >> 11), -53) * limit) |
                    1U) >> (AGen() % 40);
    if ((k & 1U) == 0 || static_cast<double>(k) >= limit) continue;
    const auto n = static_cast<std::int32_t>(decimal_digits(big_mul(big_of_u128(0, k), big_pow(5, c - b)))) - 1;
    if (n < 1 || n > qorvan::numtext_internal::kMaxShortDigits + 2) continue;
    out.push_back({std::ldexp(static_cast<double>(k) * std::pow(5.0, c), b), n});
  }
  return out;
}

// Named hard values: the powers of two with their neighbours (binade
// boundaries), the powers of ten as read from text with theirs (every one,
// or every AStep-th), the range ends, and values whose digits run into
// nines.
std::vector<double> boundary_values(int AStep) {
  std::vector<double> v = {DBL_MAX, DBL_MIN, std::nextafter(DBL_MIN, 0.0),
                           std::numeric_limits<double>::denorm_min(),
                           2 * std::numeric_limits<double>::denorm_min(),
                           0.9999999999999999, 9.999999999999998, 99999999999999.99,
                           9007199254740991.0, 9007199254740993.0, 0.1, 0.3, 1.0 / 3};
  for (std::int32_t k = -1074; k <= 1023; k += AStep) {
    const double p = std::ldexp(1.0, k);
    v.push_back(p);
    if (k > -1074) v.push_back(std::nextafter(p, 0.0));
    if (k < 1023) v.push_back(std::nextafter(p, INFINITY));
  }
  for (int k = -323; k <= 308; k += AStep) {
    const double p = std::strtod(("1e" + std::to_string(k)).c_str(), nullptr);
    v.push_back(p);
    v.push_back(std::nextafter(p, 0.0));
    v.push_back(std::nextafter(p, INFINITY));
  }
  return v;
}

class ShortFormat : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Initialize(); }
  static void TearDownTestSuite() { Finalize(); }
  const TenPowers Ten = TenPowers::Make();
  const TDoubleFormatter Formatter;
};

TEST_F(ShortFormat, ExactTiesRoundUpAndTheirNeighboursRoundToNearest) {
  // Every tie is decided without the exact expansion: by the exact product
  // where the power of ten is exact, by the integer comparison where the
  // value is 10^(N+1) or more and the product falls just short of the tie.
  std::mt19937_64 gen(515);
  std::size_t large = 0;
  for (const Tie& t : exact_ties(gen, kLarge ? 1500 : 400)) {
    large += t.Value >= std::pow(10.0, t.N + 1) ? 1U : 0U;
    for (const double v : {t.Value, std::nextafter(t.Value, 0.0), std::nextafter(t.Value, INFINITY)}) {
      const std::string fixed = ref_fixed_point(v);
      for (const std::int32_t n : {t.N - 1, t.N, t.N + 1}) {
        if (n < 1) continue;
        const std::string want = ref_sci(fixed, n);
        ASSERT_EQ(Formatter.FormatDoubleBySignificantDigits(v, n), want) << std::hexfloat << v << " N=" << n;
        ASSERT_EQ(Formatter.FormatDoubleBySignificantDigits(-v, n), "-" + want) << std::hexfloat << v;
        if (n > qorvan::numtext_internal::kMaxShortDigits) continue;
        const Formatted f = short_or_exact(Ten, v, n);
        ASSERT_TRUE(f.Short) << std::hexfloat << v << " N=" << n;
        ASSERT_EQ(f.Text, want) << std::hexfloat << v << " N=" << n;
      }
    }
  }
  EXPECT_GT(large, kLarge ? 200U : 50U);
}

TEST(ShortFormatPieces, HalfComparisonAgainstBigIntegers) {
  // m x 2^e against (D + 1/2) x 10^t with m within one unit of the
  // boundary (equal where the boundary is a 53-bit multiple), and far from
  // it (shifts beyond 128 bits either way).
  namespace rd = qorvan::rtl_internal;
  std::mt19937_64 gen(77);
  std::size_t equal = 0;
  for (int i = 0; i < (kLarge ? 6000 : 1500); ++i) {
    const auto t = static_cast<std::int32_t>(1 + gen() % 27);
    const std::uint64_t d = gen() % 1000000000000000000U >> (gen() % 60);
    std::uint64_t five_t = 1;
    for (std::int32_t k = 0; k < t; ++k) five_t *= 5;
    std::uint64_t m = 0;
    std::int32_t e = 0;
    if (i % 5 == 4) {
      m = (gen() >> (gen() % 64)) | 1;
      e = static_cast<std::int32_t>(gen() % 400) - 200;
    } else {
      // R = (2D + 1) x 5^t, then m = R >> j (+ -1, 0, +1) and e = j + t - 1.
      const rd::Uint128 r = rd::mul_64x64(2 * d + 1, five_t);
      const int bits = r.Hi != 0 ? 128 - std::countl_zero(r.Hi) : 64 - std::countl_zero(r.Lo);
      const int j = std::max(bits - 53, 0);
      m = j == 0 ? r.Lo : j < 64 ? (r.Lo >> j) | (r.Hi << (64 - j)) : r.Hi >> (j - 64);
      m += static_cast<std::uint64_t>(static_cast<int>(gen() % 3) - 1);
      if (m == 0) m = 1;
      e = j + t - 1;
    }
    const std::int32_t k = e - (t - 1);
    const Big lhs = big_mul(big_of_u128(0, m), big_pow(2, std::max(k, 0)));
    const Big rhs = big_mul(big_mul(big_of_u128(0, 2 * d + 1), big_of_u128(0, five_t)), big_pow(2, std::max(-k, 0)));
    const int cmp = big_compare(lhs, rhs);
    equal += cmp == 0 ? 1 : 0;
    ASSERT_EQ(qorvan::numtext_internal::reaches_half(m, e, d, t), cmp >= 0) << m << " " << e << " " << d << " " << t;
  }
  EXPECT_GT(equal, kLarge ? 100U : 25U);
}

TEST_F(ShortFormat, BoundaryValuesForEveryDigitCount) {
  // Every digit count of the short path and a few beyond it; every value
  // also with the exact path's own counts (all digits, padding beyond them)
  // in the optimised build.
  std::vector<std::int32_t> counts;
  for (std::int32_t n = 1; n <= qorvan::numtext_internal::kMaxShortDigits + 3; ++n) counts.push_back(n);
  if (kLarge) counts.insert(counts.end(), {-1, 0, 30, 60, 760, 800});
  for (const double v : boundary_values(kLarge ? 1 : 7)) {
    const std::string fixed = ref_fixed_point(v);
    for (const std::int32_t n : counts) {
      const std::string want = ref_sci(fixed, n);
      ASSERT_EQ(Formatter.FormatDoubleBySignificantDigits(v, n), want) << std::hexfloat << v << " N=" << n;
      if (n >= 1 && n <= qorvan::numtext_internal::kMaxShortDigits) {
        const Formatted f = short_or_exact(Ten, -v, n);
        if (f.Short) {
          ASSERT_EQ(f.Text, "-" + want) << std::hexfloat << v << " N=" << n;
        }
      }
    }
  }
}

TEST_F(ShortFormat, RandomValuesAreDecidedShortAndExactly) {
  // Bit patterns, subnormals, [0,1) and integers. Outside exact ties the
  // product's error (below 2^-67 of the last place) reaches the rounding
  // point with probability about 2^-60, so the short path decides all of
  // them. The optimised build runs a large sweep, the sanitizer builds a
  // small one.
  const std::size_t count = kLarge ? 400000 : 8000;
  std::mt19937_64 gen(20261223);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::size_t left_exact = 0;
  for (std::size_t i = 0; i < count; ++i) {
    double v = 0;
    switch (i % 4) {
      case 0: v = from_bits(gen() & ~(std::uint64_t{1} << 63)); break;
      case 1: v = from_bits(gen() >> 12 | 1); break;
      case 2: v = unit(gen); break;
      default: v = static_cast<double>(gen() >> (gen() % 64)); break;
    }
    if (!std::isfinite(v) || v == 0) continue;
    const auto n = static_cast<std::int32_t>(1 + gen() % qorvan::numtext_internal::kMaxShortDigits);
    const Formatted f = short_or_exact(Ten, v, n);
    const std::string want = ref_format(v, n);
    if (!f.Short) {
      ++left_exact;
    } else {
      ASSERT_EQ(f.Text, want) << std::hexfloat << v << " N=" << n;
    }
    ASSERT_EQ(Formatter.FormatDoubleBySignificantDigits(v, n), want) << std::hexfloat << v << " N=" << n;
  }
  EXPECT_EQ(left_exact, 0U);
}

}  // namespace
