/*
 * Tests TDoubleFormatter, which writes a double in scientific notation with a chosen number of
 * significant digits, and the digit-list arithmetic belonging to it. Results are compared with
 * worked texts, with an exact reference, and with digit_list_format, which rebuilds a number's
 * decimal expansion from shared tables of powers of 2 and 5. Those tables exist between Initialize
 * and Finalize and are filled by the first formatter constructed or used. The fixture does this
 * for its own tests, while the life-cycle tests at the end need the nesting count back at zero.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "FormatReference.hpp"
#include "numtext/DigitList.hpp"
#include "qorvan/CADUtils.hpp"
#include "qorvan/Package.hpp"

namespace {

using qorvan::CADUtils::TDoubleFormatter;
using TByteList = TDoubleFormatter::TByteList;
using TPowerTable = TDoubleFormatter::TPowerTable;
namespace ops = qorvan::numtext_internal::double_formatter;
namespace msg = qorvan::messages;
using format_reference::ref_format;
using format_reference::ref_fixed_point;
using format_reference::ref_sci;

double from_bits(std::uint64_t ABits) { return std::bit_cast<double>(ABits); }

// ---------------------------------------------------------------------------
// Plain reference code: the literal schoolbook operations, and an exact
// decimal expansion of a double in base 10^4.

std::vector<std::uint16_t> ref_add(std::vector<std::uint16_t> a, std::vector<std::uint16_t> b) {
  // Digits are stored most significant first, so both operands are indexed from their ends. With
  // the longer one in a, the second loop only has to carry through its remaining digits.
  if (a.size() < b.size()) std::swap(a, b);
  std::vector<std::uint16_t> r;
  std::uint32_t carry = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    // carry serves as the running column sum: the digit is taken off with % 10 and what is left
    // moves to the next column.
    carry += std::uint32_t{a[a.size() - 1 - i]} + b[b.size() - 1 - i];
    r.push_back(static_cast<std::uint16_t>(carry % 10));
    carry /= 10;
  }
  for (std::size_t j = a.size() - b.size(); j-- > 0;) {
    carry += a[j];
    r.push_back(static_cast<std::uint16_t>(carry % 10));
    carry /= 10;
  }
  // The last carry goes in as one element even if it is above 9, which can happen when the inputs
  // hold more than single digits.
  if (carry != 0) r.push_back(static_cast<std::uint16_t>(carry));
  std::reverse(r.begin(), r.end());
  return r;
}

std::vector<std::uint16_t> ref_multiply(const std::vector<std::uint16_t>& a,
                                        const std::vector<std::uint16_t>& b) {
  std::vector<std::uint16_t> r;
  for (std::size_t i = a.size(); i-- > 0;) {
    std::vector<std::uint16_t> p;
    std::uint16_t carry = 0;
    for (std::size_t j = b.size(); j-- > 0;) {
      const std::uint64_t t = std::uint64_t{a[i]} * b[j] + carry;
      p.push_back(static_cast<std::uint16_t>(t % 10));
      // Elements above 9 can push the carry past 16 bits, where this cast cuts it. Multiply is
      // compared on such lists too, so the reference has to cut at the same place.
      carry = static_cast<std::uint16_t>(t / 10);
    }
    if (carry != 0) p.push_back(carry);
    std::reverse(p.begin(), p.end());
    // Shifts the partial product by the position of its digit in a. With an empty b these zeros
    // are all that remains, so {1, 2, 3} times {} gives {0, 0}.
    p.insert(p.end(), a.size() - 1 - i, 0);
    r = ref_add(r, p);
  }
  return r;
}

TByteList list_of(const std::vector<std::uint16_t>& v) {
  TByteList out;
  for (const std::uint16_t d : v) out.Add(d);
  return out;
}

// Formatting step by step on the digit-list tables: every set
// fraction bit adds one table entry to the integer or the fraction part.
std::string digit_list_format(double AValue, std::int32_t N) {
  // The tables are dereferenced directly, so the module must be initialized and a formatter must
  // already have filled them.
  const TPowerTable& pow2 = *TDoubleFormatter::Pow2();
  const TPowerTable& pow5 = *TDoubleFormatter::Pow5();
  const TDoubleFormatter::TBinary bits = ops::GetBinary(AValue);
  int be = 0;
  // Bit 0 is the sign, bits 1 to 11 the exponent and bits 12 to 63 the fraction, each with its
  // highest bit first.
  for (int k = 1; k <= 11; ++k) be = be * 2 + bits[static_cast<std::size_t>(k)];
  std::string text;
  if (be == 2047) {
    text = ops::TailPartEqualZero(bits) ? "INF" : "NAN";
  } else {
    int e_big = be - 1023;
    const bool normal = be != 0;
    // Subnormals have no implicit leading one and share the exponent of the smallest normal
    // numbers.
    if (!normal) e_big = -1022;
    TByteList frac{0};
    TByteList int_part;
    TByteList sum;
    // 2^-k equals 5^k / 10^k, so the digits after the point are those of 5^k, padded: 2^-4 =
    // 0.0625 comes from 625 as 0625.
    auto padded = [&](int k) {  // 5^k with leading zeros to k digits
      const TByteList& p = *pow5[k];
      TByteList t;
      for (int z = p.Count(); z < k; ++z) t.Add(0);
      t.AddRange(p);
      return t;
    };
    if (normal && e_big < 0) {
      frac = padded(-e_big);
      // Add aligns lists at their last digit, so frac needs as many places as the next power. For
      // 0.5 it is {5, 0} before the two-digit {2, 5} of 2^-2 is added.
      frac.Add(0);
    } else if (normal) {
      int_part = *pow2[e_big];
    }
    // An empty list would print as nothing, leaving a text without a digit before the point.
    if (int_part.Count() == 0) int_part = TByteList{0};
    for (int k = 12; k <= 63; ++k) {
      // The weight of fraction bit k: for 3.0, e_big is 1 and bit 12 stands for 2^0.
      const int e = e_big - (k - 11);
      if (bits[static_cast<std::size_t>(k)] == 1 && e >= 0) {
        ops::Add(int_part, *pow2[e], sum);
        int_part = sum;
      } else if (bits[static_cast<std::size_t>(k)] == 1) {
        ops::Add(frac, padded(-e), sum);
        frac = sum;
      }
      // Runs for zero bits as well, since the width has to keep pace with e whether or not a power
      // was added.
      if (e < 0) frac.Add(0);
    }
    text = ops::ListToString(int_part) + "." + ops::ListToString(frac);
  }
  // NAN is returned before the sign is applied and so never carries one. INF skips the rounding
  // but does get its minus.
  if (text == "NAN") return text;
  if (text != "INF") text = ops::ConverToSciFormat(text, N);
  return bits[0] == 1 ? "-" + text : text;
}

// Special values: ties, runs of nines, powers of ten and two, range ends.
std::vector<double> hard_values() {
  std::vector<double> v = {0.125, 0.5, 2.5, 1.5, 0.375, 9.95, 9.96, 99.5, 0.95, 0.3, 0.1,
                           123.456, 1.234567e6, 0.0001234, 1e23, 9.6, 1.0, 3.0,
                           9007199254740991.0, 9007199254740992.0, 9007199254740993.0,
                           DBL_MAX, DBL_MIN, std::numeric_limits<double>::denorm_min(),
                           std::nextafter(DBL_MIN, 0.0), 1.0 - DBL_EPSILON / 2, 999999.5,
                           0.9999999999999999, 5e-324 * 3, 1e-310, 4.35, 0.45, 1e308};
  // Each power of ten comes with its two neighbouring doubles, where the decimal exponent or a run
  // of nines can change by a single bit.
  for (int k = -30; k <= 30; k += 3) {
    const double p = std::pow(10.0, k);
    v.push_back(p);
    v.push_back(std::nextafter(p, 0.0));
    v.push_back(std::nextafter(p, 2 * p));
  }
  // Walks the binary exponents from the smallest subnormal, 2^-1074, up towards the largest normal
  // numbers.
  for (int k = -1074; k <= 1023; k += 97) v.push_back(std::ldexp(1.0, k));
  // The size is fixed beforehand because the loop appends to the vector it reads.
  std::size_t n = v.size();
  for (std::size_t i = 0; i < n; ++i) v.push_back(-v[i]);
  return v;
}

// ---------------------------------------------------------------------------

class DoubleFormatterTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite, so its tests share one set of tables. Finalize gives the
  // nesting back, which the life-cycle tests rely on.
  static void SetUpTestSuite() { Initialize(); }
  static void TearDownTestSuite() { Finalize(); }
  // Constructing the formatter fills the tables if they are still empty, so a test body may read
  // them straight away.
  void SetUp() override { Formatter = std::make_unique<TDoubleFormatter>(); }
  std::unique_ptr<TDoubleFormatter> Formatter;
};

TEST_F(DoubleFormatterTest, TablesHoldThePowers) {
  const TPowerTable* pow2 = TDoubleFormatter::Pow2();
  const TPowerTable* pow5 = TDoubleFormatter::Pow5();
  // Entry k holds the k-th power starting at 0, so 1025 entries end at 2^1024 and 1077 at 5^1076.
  ASSERT_EQ(pow2->Count(), 1025);
  ASSERT_EQ(pow5->Count(), 1077);
  EXPECT_EQ(*(*pow2)[0], TByteList{1});
  EXPECT_EQ(*(*pow5)[0], TByteList{1});
  EXPECT_EQ(*(*pow2)[10], (TByteList{1, 0, 2, 4}));
  EXPECT_EQ(*(*pow5)[3], (TByteList{1, 2, 5}));
  EXPECT_EQ((*pow2)[1024]->Count(), 309);
  EXPECT_EQ((*pow5)[1076]->Count(), 753);
  std::int64_t digits2 = 0;
  std::int64_t digits5 = 0;
  for (const TByteList* l : *pow2) digits2 += l->Count();
  for (const TByteList* l : *pow5) digits5 += l->Count();
  EXPECT_EQ(digits2, 158494);
  EXPECT_EQ(digits5, 405541);

  // Independent oracle: one decimal doubling or quintupling per entry.
  for (const auto& [table, base] : {std::pair{pow2, 2}, std::pair{pow5, 5}}) {
    // Starts at base^0. Each entry is compared first and then multiplied in place for the next
    // one.
    std::vector<std::uint16_t> cur{1};
    for (std::int32_t k = 0; k < table->Count(); ++k) {
      ASSERT_EQ((*table)[k]->Vector(), cur) << base << "^" << k;
      std::uint16_t carry = 0;
      for (std::size_t i = cur.size(); i-- > 0;) {
        const auto t = static_cast<std::uint16_t>(cur[i] * base + carry);
        cur[i] = t % 10;
        carry = t / 10;
      }
      // A digit times 5 plus carry is at most 49, so the carry stays a single digit and the list
      // grows by no more than one place.
      if (carry != 0) cur.insert(cur.begin(), carry);
    }
  }

  // The tables are what the literal Pow builds.
  TPowerTable by_pow;
  ops::Pow(5, 1076, by_pow);
  ASSERT_EQ(by_pow.Count(), 1077);
  for (std::int32_t k = 0; k < 1077; ++k) ASSERT_EQ(*by_pow[k], *(*pow5)[k]) << k;
  // Reusing by_pow, which still holds the powers of 5, also shows that Pow replaces the contents
  // of its output.
  ops::Pow(2, 1024, by_pow);
  ASSERT_EQ(by_pow.Count(), 1025);
  for (std::int32_t k = 0; k < 1025; ++k) ASSERT_EQ(*by_pow[k], *(*pow2)[k]) << k;

  // A second construction adds nothing.
  const TByteList* first = (*pow2)[0];
  // Besides the count, the address of the first entry is compared, which would expose tables that
  // were rebuilt with equal contents.
  TDoubleFormatter again;
  EXPECT_EQ(TDoubleFormatter::Pow2(), pow2);
  EXPECT_EQ(pow2->Count(), 1025);
  EXPECT_EQ((*pow2)[0], first);
}

TEST_F(DoubleFormatterTest, BinaryView) {
  const TDoubleFormatter::TBinary b = ops::GetBinary(-2.0);
  EXPECT_EQ(b[0], 1);
  // The biased exponent of -2.0 is 1024, or 10000000000 in binary, so only the first exponent bit
  // is set.
  for (int k = 1; k <= 11; ++k) EXPECT_EQ(b[static_cast<std::size_t>(k)], k == 1 ? 1 : 0) << k;
  for (int k = 12; k < 64; ++k) EXPECT_EQ(b[static_cast<std::size_t>(k)], 0) << k;
  EXPECT_TRUE(ops::TailPartEqualZero(b));
  const TDoubleFormatter::TBinary one_ulp = ops::GetBinary(from_bits(0x3FF0000000000001ULL));
  EXPECT_EQ(one_ulp[63], 1);
  EXPECT_FALSE(ops::TailPartEqualZero(one_ulp));
  // An all-ones exponent means infinity when the fraction is zero and NaN otherwise; this check is
  // what digit_list_format uses to tell them apart.
  EXPECT_FALSE(ops::TailPartEqualZero(ops::GetBinary(std::nan(""))));
  EXPECT_TRUE(ops::TailPartEqualZero(ops::GetBinary(-INFINITY)));
}

TEST_F(DoubleFormatterTest, AddKeepsLeadingZerosAndCarries) {
  struct Case {
    std::vector<std::uint16_t> A, B, Want;
    const char* Why;
  };
  const Case cases[] = {
      {{9, 9}, {1}, {1, 0, 0}, "carry lengthens"},
      {{0, 0, 5}, {1, 2, 5}, {1, 3, 0}, "equal lengths"},
      {{0, 0, 1}, {0}, {0, 0, 1}, "leading zeros of the longer kept"},
      {{0}, {0, 0, 1}, {0, 0, 1}, "shorter first is swapped"},
      {{}, {}, {}, "both empty"},
      {{}, {4, 2}, {4, 2}, "one empty"},
      {{12}, {9}, {2, 1}, "element above 9 taken at its value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    TByteList r{7, 7, 7, 7, 7, 7};  // emptied first
    ops::Add(list_of(c.A), list_of(c.B), r);
    EXPECT_EQ(r.Vector(), c.Want);
  }
  TByteList a{9, 9, 9};
  // Passing the same list as operand and result only works if the result is not emptied before the
  // operand has been read.
  ops::Add(a, TByteList{1}, a);  // result may alias an operand
  EXPECT_EQ(a, (TByteList{1, 0, 0, 0}));
}

TEST_F(DoubleFormatterTest, MultiplyMatchesTheLiteralLongMultiplication) {
  TByteList r{5, 5, 5};
  ops::Multiply(TByteList{1, 2}, TByteList{3, 4}, r);
  EXPECT_EQ(r, (TByteList{4, 0, 8}));
  // Leading zeros are kept and not trimmed, so the product has the length that the long
  // multiplication gives it.
  ops::Multiply(TByteList{0, 1}, TByteList{5}, r);
  EXPECT_EQ(r, (TByteList{0, 5}));
  ops::Multiply(TByteList{}, TByteList{5}, r);
  EXPECT_EQ(r, TByteList{});
  ops::Multiply(TByteList{1, 2, 3}, TByteList{}, r);
  EXPECT_EQ(r, (TByteList{0, 0}));

  std::mt19937 gen(7);
  for (int round = 0; round < 3000; ++round) {
    // The lengths run from 0 to 8 and 0 to 5, so empty operands turn up among the random rounds.
    std::vector<std::uint16_t> a(gen() % 9);
    std::vector<std::uint16_t> b(gen() % 6);
    const bool wide = round % 10 == 0;  // a few lists with non-digit elements
    for (auto& d : a) d = static_cast<std::uint16_t>(wide ? gen() % 70000 % 65536 : gen() % 10);
    for (auto& d : b) d = static_cast<std::uint16_t>(wide ? gen() % 300 : gen() % 10);
    if (round % 4 == 0 && !a.empty()) a[0] = 0;  // leading zeros
    ops::Multiply(list_of(a), list_of(b), r);
    ASSERT_EQ(r.Vector(), ref_multiply(a, b)) << round;
  }
}

TEST_F(DoubleFormatterTest, PowListsAndTexts) {
  TPowerTable c;
  ops::Pow(10, 3, c);
  ASSERT_EQ(c.Count(), 4);
  EXPECT_EQ(*c[3], (TByteList{1, 0, 0, 0}));
  // The zeroth power is {1} even for base 0, and a negative exponent below yields that entry
  // alone.
  ops::Pow(0, 2, c);
  ASSERT_EQ(c.Count(), 3);
  EXPECT_EQ(*c[2], TByteList{0});
  ops::Pow(3, -1, c);
  ASSERT_EQ(c.Count(), 1);
  try {
    // The base is converted digit by digit from its decimal text, so the minus sign is what gets
    // reported as invalid.
    ops::Pow(-2, 3, c);
    FAIL() << "no exception";
  } catch (const qorvan::rtl::EConvertError& e) {
    EXPECT_STREQ(e.what(), "'-' is not a valid integer value");
  }
  EXPECT_EQ(c.Count(), 1);  // [1] was added before the base was converted

  std::string text;
  // The smallest 64-bit value has no positive counterpart of the same type, so negating it first
  // would overflow. The second call appends its 0 to the same string.
  ops::append_decimal(text, std::numeric_limits<std::int64_t>::min());
  ops::append_decimal(text, 0);
  EXPECT_EQ(text, "-92233720368547758080");
  EXPECT_EQ(ops::ListToString(TByteList{4, 0, 8}), "408");
  EXPECT_EQ(ops::ListToString(TByteList{}), "");
  // Each element prints as a whole number, so {1, 12} becomes 112 and the text can't be split back
  // into the same list.
  EXPECT_EQ(ops::ListToString(TByteList{1, 12}), "112");
  EXPECT_EQ(*ops::StringToList("0408"), (TByteList{0, 4, 0, 8}));
  EXPECT_EQ(ops::StringToList("")->Count(), 0);
  // The inner handler checks the message and rethrows, so that EXPECT_THROW still sees the type.
  EXPECT_THROW(
      {
        try {
          static_cast<void>(ops::StringToList("12x4"));
        } catch (const qorvan::rtl::EConvertError& e) {
          EXPECT_STREQ(e.what(), "'x' is not a valid integer value");
          throw;
        }
      },
      qorvan::rtl::EConvertError);
}

TEST_F(DoubleFormatterTest, ConverToSciFormatCutsAndRounds) {
  struct Case {
    const char* S;
    int N;
    const char* Want;
  };
  // A first dropped digit of 5 or more rounds up: 123.4560 to four digits is 1.234|56, hence
  // 1.235E2. A carry out of the front raises the exponent, as in 9.96 to 1.0E1. N of 0 or less
  // keeps all digits from the first nonzero one, a large N pads with zeros, and N = 1 leaves the
  // bare point. Zero has one fixed text.
  const Case cases[] = {
      {"0.000", 5, "0.0E0"},        {"123.4560", 4, "1.235E2"},
      {"0.0001234", 2, "1.2E-4"},   {"9.96", 2, "1.0E1"},
      {"99.50", 2, "1.0E2"},        {"0.125", 2, "1.3E-1"},
      {"3.000", 1, "3.E0"},         {"2.50", 1, "3.E0"},
      {"1.0", 5, "1.0000E0"},       {"1.00", 0, "1.00E0"},
      {"0.0120", -3, "1.20E-2"},    {"95.0", 1, "1.E2"},
      {"12.34", 3, "1.23E1"},       {"1.5", 1, "2.E0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.S);
    EXPECT_EQ(ops::ConverToSciFormat(c.S, c.N), c.Want);
    // The reference runs through the same hand-checked table, since the large random comparison
    // below depends on it.
    EXPECT_EQ(ref_sci(c.S, c.N), c.Want);
  }
  EXPECT_THROW(static_cast<void>(ops::ConverToSciFormat("1x.9", 2)), qorvan::rtl::EConvertError);
}

TEST_F(DoubleFormatterTest, WorkedResults) {
  struct Case {
    double Value;
    int N;
    const char* Want;
  };
  const double nan_neg = -std::numeric_limits<double>::quiet_NaN();
  // Rounding acts on the exact stored value, not on the literal: 9.95 is stored slightly below
  // 9.95 and gives 9.9E0, although the text "9.95" would round up. 0.125 is stored exactly, so its
  // tie rounds up to 1.3E-1.
  const Case cases[] = {
      {0.0, 5, "0.0E0"},
      {-0.0, 3, "-0.0E0"},
      {1.0, 3, "1.00E0"},
      {1.0, 1, "1.E0"},
      {0.1, 3, "1.00E-1"},
      {0.1, 20, "1.0000000000000000555E-1"},
      {0.3, 17, "2.9999999999999999E-1"},
      {123.456, 4, "1.235E2"},
      {1.234567e6, 3, "1.23E6"},
      {0.0001234, 2, "1.2E-4"},
      {0.125, 2, "1.3E-1"},
      {9.95, 2, "9.9E0"},
      {9.96, 2, "1.0E1"},
      {99.5, 2, "1.0E2"},
      {9.6, 1, "1.E1"},
      {1e23, 5, "1.0000E23"},
      {DBL_MIN, 4, "2.225E-308"},
      {std::numeric_limits<double>::denorm_min(), 3, "4.94E-324"},
      {DBL_MAX, 6, "1.79769E308"},
      {INFINITY, 4, "INF"},
      {-INFINITY, 0, "-INF"},
      {std::numeric_limits<double>::quiet_NaN(), 3, "NAN"},
      {nan_neg, 3, "NAN"},
      {from_bits(0xFFF0000000000001ULL), -1, "NAN"},
      {2.5, 1, "3.E0"},
      {-2.5, 1, "-3.E0"},
      {1.0, 0, "1.00000000000000000000000000000000000000000000000000000E0"},
      {1.0, 60, "1.00000000000000000000000000000000000000000000000000000000000E0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Want) + " N=" + std::to_string(c.N));
    EXPECT_EQ(Formatter->FormatDoubleBySignificantDigits(c.Value, c.N), c.Want);
    // The step-by-step version has to give the same text, which ties the power tables to these
    // worked results.
    EXPECT_EQ(digit_list_format(c.Value, c.N), c.Want);
  }
  // N has no influence on zero or NaN: neither is padded or cut, and only zero shows its sign.
  for (int n : {-5, 0, 1, 2, 70, 1000}) {
    EXPECT_EQ(Formatter->FormatDoubleBySignificantDigits(0.0, n), "0.0E0");
    EXPECT_EQ(Formatter->FormatDoubleBySignificantDigits(-0.0, n), "-0.0E0");
    EXPECT_EQ(Formatter->FormatDoubleBySignificantDigits(nan_neg, n), "NAN");
  }
}

TEST_F(DoubleFormatterTest, FixedPointText) {
  // The fixed-point text (integer digits, ".", fixed-width fraction).
  EXPECT_EQ(ref_fixed_point(0.1), "0.100000000000000005551115123125782702118158340454101562500");
  // From 1 up to 2^52, the fraction is written with 53 - e digits, where 2^e is the leading bit:
  // 3.0 has e = 1 and 52 zeros, 2^52 keeps a single zero.
  EXPECT_EQ(ref_fixed_point(3.0), "3." + std::string(52, '0'));
  EXPECT_EQ(ref_fixed_point(std::ldexp(1.0, 52)), "4503599627370496.0");
  // Every digit of the smallest subnormal, and of the largest double.
  const std::string tiny = Formatter->FormatDoubleBySignificantDigits(5e-324, 0);
  EXPECT_EQ(tiny.substr(0, 12), "4.9406564584");
  // The fixed-point text has 1074 fraction digits and one added zero; dropping the 323 leading
  // zeros leaves 752.
  EXPECT_EQ(tiny.size(), 752U + 1 + 5);  // 751 digits and one zero, ".", "E-324"
  EXPECT_EQ(tiny.substr(tiny.size() - 7), "50E-324");
  const std::string big = Formatter->FormatDoubleBySignificantDigits(DBL_MAX, -1);
  // 309 integer digits and one zero after the point, then the point itself and "E308".
  EXPECT_EQ(big.size(), 310U + 1 + 4);
  // Extreme digit counts: every N <= 0 is the same; a very large N pads.
  EXPECT_EQ(Formatter->FormatDoubleBySignificantDigits(0.1, INT32_MIN),
            Formatter->FormatDoubleBySignificantDigits(0.1, 0));
  const std::string wide = Formatter->FormatDoubleBySignificantDigits(-0.1, 100000);
  // Sign, digits, point and the three characters of "E-1".
  ASSERT_EQ(wide.size(), 1 + 100000 + 1 + 3U);
  const std::string exact = "-1.000000000000000055511151231257827021181583404541015625";
  EXPECT_EQ(wide.substr(0, exact.size()), exact);
  // Between the last exact digit and the exponent there may be nothing but zeros.
  EXPECT_EQ(wide.find_first_not_of('0', exact.size()), wide.size() - 3);
  EXPECT_EQ(wide.substr(wide.size() - 3), "E-1");
}

TEST_F(DoubleFormatterTest, AgreesWithExactReference) {
  // Every hard value with every N from -1 to 70; random bit patterns (a
  // fifth of them subnormal) with two random N each.
  std::mt19937_64 gen(20240607);
  std::vector<std::pair<double, std::vector<int>>> inputs;
  std::vector<int> all_n;
  for (int n = -1; n <= 70; ++n) all_n.push_back(n);
  for (const double v : hard_values()) inputs.emplace_back(v, all_n);
  while (inputs.size() < 15000) {
    double v = from_bits(gen());
    // Shifting out 12 bits clears the sign and exponent and leaves a random 52-bit fraction.
    if (inputs.size() % 5 == 0) v = from_bits(gen() >> 12);  // subnormals and zeros
    // A rejected pattern leaves the size unchanged, so the loop simply draws again.
    if (std::isnan(v) || std::isinf(v)) continue;
    inputs.emplace_back(v, std::vector<int>{static_cast<int>(gen() % 72) - 1,
                                            static_cast<int>(gen() % 20) + 1});
  }
  std::size_t compared = 0;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const auto& [v, ns] = inputs[i];
    const std::string sign = std::signbit(v) ? "-" : "";
    // The expansion does not depend on N, so it is made once per value, from the magnitude alone.
    // The sign is put in front afterwards, by signbit, which also sees a negative zero.
    const std::string fixed = ref_fixed_point(std::fabs(v));
    for (const int n : ns) {
      const std::string want = sign + ref_sci(fixed, n);
      ASSERT_EQ(Formatter->FormatDoubleBySignificantDigits(v, n), want)
          << std::hexfloat << v << " N=" << n;
      ++compared;
      // Adding digit-list table entries step by step gives the same texts.
      if (i % 151 == 0) {
        // Only one value in 151 takes this route, as it can need up to 52 long additions for each
        // text.
        ASSERT_EQ(digit_list_format(v, n), want) << std::hexfloat << v << " N=" << n;
      }
    }
  }
  // 236 hard values with 72 settings of N and 14764 random ones with two make 46520 comparisons,
  // so the bound catches input lists that shrink.
  EXPECT_GT(compared, 40000U);
}

// ---------------------------------------------------------------------------
// Life cycle: these tests drive Initialize/Finalize themselves.

TEST(DoubleFormatterLifecycle, NoTablesRaise) {
  // Holds only if earlier suites have balanced their Initialize and Finalize calls; otherwise the
  // tables would still exist and the constructor would not raise.
  ASSERT_EQ(QorvanUnitNesting(0), 0);
  ASSERT_EQ(TDoubleFormatter::Pow2(), nullptr);
  try {
    TDoubleFormatter f;
    FAIL() << "constructed without tables";
  } catch (const qorvan::rtl::Exception& e) {
    EXPECT_EQ(e.Message(), msg::DoubleFormatterNoTables);
    EXPECT_STREQ(e.what(),
                 "TDoubleFormatter: power tables not available (module not initialized)");
  }

  Initialize();
  auto f = std::make_unique<TDoubleFormatter>();
  EXPECT_EQ(f->FormatDoubleBySignificantDigits(0.125, 2), "1.3E-1");
  Finalize();
  // The formatter reads the shared tables and has no copy of its own, so it stops working once
  // they are gone.
  EXPECT_THROW(static_cast<void>(f->FormatDoubleBySignificantDigits(1.0, 3)),
               qorvan::rtl::Exception);

  // A formatter that outlives a Finalize/Initialize cycle refills the new
  // (empty) tables on its first use.
  Initialize();
  // Initialize only creates empty tables; the formatting call on the next line fills them.
  EXPECT_EQ(TDoubleFormatter::Pow2()->Count(), 0);
  EXPECT_EQ(f->FormatDoubleBySignificantDigits(9.95, 2), "9.9E0");
  EXPECT_EQ(TDoubleFormatter::Pow2()->Count(), 1025);
  Finalize();
}

TEST(DoubleFormatterLifecycle, ConcurrentFirstConstructionAndFormatting) {
  ASSERT_EQ(QorvanUnitNesting(0), 0);
  Initialize();
  std::vector<double> values;
  std::mt19937_64 gen(99);
  while (values.size() < 400) {
    const double v = from_bits(gen());
    if (std::isfinite(v)) values.push_back(v);
  }
  constexpr int kThreads = 6;
  std::vector<std::vector<std::string>> seen(kThreads);
  // A start gate: each thread counts itself in and then yields until all six have arrived, so that
  // their constructors really overlap.
  std::atomic<int> ready{0};
  {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        ready.fetch_add(1);
        while (ready.load() < kThreads) std::this_thread::yield();
        const TDoubleFormatter f;  // every thread races for the first fill
        // Each thread writes only to its own slot, which was allocated before the start, and uses
        // its own digit count from 17 to 22.
        for (const double v : values) seen[static_cast<std::size_t>(t)].push_back(f.FormatDoubleBySignificantDigits(v, 17 + t));
      });
    }
    // The join has to come before the table counts and results are read, since it makes the
    // threads' writes visible here.
    for (std::thread& th : threads) th.join();
  }
  // If two racing constructors had both filled the tables, the counts would be larger than after a
  // single fill.
  EXPECT_EQ(TDoubleFormatter::Pow2()->Count(), 1025);
  EXPECT_EQ(TDoubleFormatter::Pow5()->Count(), 1077);
  for (int t = 0; t < kThreads; ++t) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      ASSERT_EQ(seen[static_cast<std::size_t>(t)][i], ref_format(values[i], 17 + t));
    }
  }
  Finalize();
}

}  // namespace
