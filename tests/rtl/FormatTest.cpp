// Tagged values, Format, the number texts and standard output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "qorvan/rtl/Rtl.hpp"

namespace rtl = qorvan::rtl;
using rtl::TVarRec;

namespace {

// Pins down how C++ values become tagged TVarRec arguments, how those tags steer Format, which
// texts the number and UTF conversions give, and how console writes behave when descriptor 1 is
// closed or full. The rows of format_cases feed both a single-threaded check and a concurrent one,
// and random numbers are compared with snprintf. The console tests swap descriptor 1, which the
// whole process shares, so they put it back before the next test prints. This empty class gives
// the object, class and pointer tests a type derived from TObject.
class TProbe : public rtl::TObject {};

TEST(TVarRec, KindFollowsTheCxxType) {
  TProbe probe;
  const rtl::TInterfacePtr<rtl::IInterface> intf =
      rtl::MakeInterfaced<rtl::IInterface, rtl::TInterfacedObject>();
  // Why is the trace text of a row, so a failing comparison names the C++ type it came from rather
  // than two bare tag numbers.
  struct Case {
    TVarRec Rec;
    std::uint8_t Want;
    const char* Why;
  };
  const Case cases[] = {
      {TVarRec(std::int32_t{-1}), TVarRec::vtInteger, "int"},
      {TVarRec(std::int16_t{-1}), TVarRec::vtInteger, "short"},
      {TVarRec(std::uint8_t{200}), TVarRec::vtInteger, "byte is an integer, not a char"},
      {TVarRec(std::uint16_t{65535}), TVarRec::vtInteger, "word"},
      {TVarRec(std::uint32_t{4000000000u}), TVarRec::vtInt64, "cardinal does not fit 32 signed bits"},
      {TVarRec(std::int64_t{1}), TVarRec::vtInt64, "int64"},
      {TVarRec(1LL), TVarRec::vtInt64, "long long"},
      {TVarRec(std::uint64_t{1}), TVarRec::vtInt64, "uint64"},
      {TVarRec(true), TVarRec::vtBoolean, "bool"},
      {TVarRec('x'), TVarRec::vtChar, "char"},
      {TVarRec(1.5), TVarRec::vtExtended, "double"},
      {TVarRec(1.5f), TVarRec::vtExtended, "float"},
      {TVarRec(rtl::TShortString("s")), TVarRec::vtString, "short string"},
      {TVarRec(static_cast<const void*>(&probe)), TVarRec::vtPointer, "pointer"},
      {TVarRec(nullptr), TVarRec::vtPointer, "nullptr"},
      {TVarRec("lit"), TVarRec::vtPChar, "string literal"},
      {TVarRec(&probe), TVarRec::vtObject, "derived object pointer"},
      {TVarRec(probe), TVarRec::vtObject, "object reference"},
      {TVarRec(rtl::ClassOf<TProbe>()), TVarRec::vtClass, "class reference"},
      {TVarRec(u'w'), TVarRec::vtWideChar, "char16_t"},
      {TVarRec(u"wide"), TVarRec::vtPWideChar, "UTF-16 literal"},
      {TVarRec(std::string("ansi")), TVarRec::vtAnsiString, "std::string"},
      {TVarRec(rtl::TCurrency{1}), TVarRec::vtCurrency, "currency"},
      {TVarRec(rtl::TVariant(1)), TVarRec::vtVariant, "variant"},
      {TVarRec(intf.Get()), TVarRec::vtInterface, "interface pointer"},
      {TVarRec(intf), TVarRec::vtInterface, "interface reference"},
      {TVarRec::WideString(u"w"), TVarRec::vtWideString, "wide string"},
      {TVarRec(std::u16string(u"u")), TVarRec::vtUnicodeString, "std::u16string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    EXPECT_EQ(c.Rec.VType(), c.Want);
  }
  // There is no unsigned 64-bit tag, so UINT64_MAX comes back as the signed value with the same 64
  // one bits, -1.
  EXPECT_EQ(TVarRec(std::uint64_t{UINT64_MAX}).VInt64(), -1) << "bits kept";
  // A uint32_t is widened by value: 4000000000 is above INT32_MAX (2147483647) and must not turn
  // negative.
  EXPECT_EQ(TVarRec(std::uint32_t{4000000000u}).VInt64(), 4000000000);
}

// char is signed on x86-64 and unsigned on ARM64: a byte past 0x7F is kept
// as that byte, a char, whatever the platform's char.
TEST(TVarRec, HighByteCharIsTheSameByteOnEveryPlatform) {
  const TVarRec rec('\xE9');
  EXPECT_EQ(rec.VType(), TVarRec::vtChar);
  // The cast matters where char is signed: there the byte 0xE9 would promote to -23 and never
  // equal 233.
  EXPECT_EQ(static_cast<unsigned char>(rec.VChar()), 0xE9U);
  // 0xE9 on its own is not valid UTF-8, yet Format must pass the byte through and not replace it.
  EXPECT_EQ(rtl::Format("[%s]", {rec}), std::string("[\xE9]"));
  EXPECT_EQ(rtl::Format("%s%s", {TVarRec('\x80'), TVarRec('\xFF')}), std::string("\x80\xFF"));
}

// A typed read does not convert: an integer asked for as a boolean raises EInvalidCast, and a
// UTF-16 string cannot be read through the byte-text accessor VText.
TEST(TVarRec, TypedReadsCheckTheKind) {
  EXPECT_THROW((void)TVarRec(1).VBoolean(), rtl::EInvalidCast);
  EXPECT_THROW((void)TVarRec(true).VInteger(), rtl::EInvalidCast);
  EXPECT_THROW((void)TVarRec(std::u16string(u"x")).VText(), rtl::EInvalidCast);
  EXPECT_EQ(TVarRec("p").VText(), "p");
  EXPECT_EQ(TVarRec(static_cast<const char*>(nullptr)).VText(), "") << "null PChar is empty";
  EXPECT_EQ(TVarRec::WideString(u"w").VWideText(), u"w");
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
  // end. Tags without a named kind must be kept as given too.
  for (int tag = 0; tag < 256; ++tag) {
    const TVarRec r = TVarRec::OfType(static_cast<std::uint8_t>(tag));
    EXPECT_EQ(r.VType(), tag);
  }
  // OfType sets the tag with a zero payload, so reading it through the matching accessor gives 0,
  // while tag 18 below is refused by VInteger.
  EXPECT_EQ(TVarRec::OfType(TVarRec::vtInt64).VInt64(), 0);
  EXPECT_THROW((void)TVarRec::OfType(18).VInteger(), rtl::EInvalidCast);
}

// The length sits in the first byte of the data, which can count to 255 at most, so 300 bytes are
// cut to the first 255 without an error.
TEST(TShortString, KeepsAtMost255Bytes) {
  const std::string long_text(300, 'a');
  const rtl::TShortString s(long_text);
  EXPECT_EQ(s.Length(), 255);
  EXPECT_EQ(s.View(), long_text.substr(0, 255));
  EXPECT_EQ(s.Data()[0], 255);
  EXPECT_EQ(rtl::TShortString("").View(), "");
}

TEST(Conversions, NumberTexts) {
  // The magnitude of the lowest integer does not fit the same signed type, so a conversion that
  // negates first and prints afterwards would fail on these two.
  EXPECT_EQ(rtl::IntToStr(std::int32_t{INT32_MIN}), "-2147483648");
  EXPECT_EQ(rtl::IntToStr(std::int64_t{INT64_MIN}), "-9223372036854775808");
  EXPECT_EQ(rtl::BoolToStr(true), "-1");
  EXPECT_EQ(rtl::BoolToStr(false), "0");
  EXPECT_EQ(rtl::BoolToStr(true, true), "True");
  EXPECT_EQ(rtl::BoolToStr(false, true), "False");

  struct Case {
    double Value;
    const char* Want;
    const char* Why;
  };
  // The text has at most 15 significant digits and no trailing zeros. It is fixed from 0.0001 up
  // to 15 integer digits and scientific outside that. The choice is made after rounding:
  // 999999999999999.9 rounds to 1000000000000000, which has 16 digits, and so gives 1E15.
  const Case floats[] = {
      {0.0, "0", "zero"},
      {-0.0, "0", "negative zero carries no sign"},
      {0.1, "0.1", "15 digits hide the binary error"},
      {0.1 + 0.2, "0.3", "rounded to 15 digits"},
      {1.0 / 3.0, "0.333333333333333", "15 significant digits"},
      {2.0 / 3.0, "0.666666666666667", "last digit rounded up"},
      {-2.5, "-2.5", "negative"},
      {123.456, "123.456", "fixed"},
      {1e14, "100000000000000", "15 integer digits stay fixed"},
      {1e15, "1E15", "16 integer digits turn scientific"},
      {999999999999999.9, "1E15", "rounding carries into a new digit"},
      {1e21, "1E21", "large"},
      {0.0001, "0.0001", "smallest fixed magnitude"},
      {1.5e-5, "1.5E-5", "below 0.0001 is scientific"},
      {DBL_MAX, "1.79769313486232E308", "largest double"},
      {5e-324, "4.94065645841247E-324", "smallest subnormal"},
      {std::nan(""), "NAN", "NaN"},
      {HUGE_VAL, "INF", "infinity"},
      {-HUGE_VAL, "-INF", "negative infinity"},
  };
  for (const Case& c : floats) {
    SCOPED_TRACE(c.Why);
    EXPECT_EQ(rtl::FloatToStr(c.Value), c.Want);
  }

  // Scaled is the amount in ten-thousandths, so 15000 stands for 1.5 and -1 for -0.0001.
  struct CurrCase {
    std::int64_t Scaled;
    const char* Want;
  };
  // The two limits need all 19 digits, more than a double holds, so going through floating point
  // would show up here.
  const CurrCase currencies[] = {
      {0, "0"},           {15000, "1.5"},     {120000, "12"},         {-1, "-0.0001"},
      {12345, "1.2345"}, {INT64_MAX, "922337203685477.5807"}, {INT64_MIN, "-922337203685477.5808"},
  };
  for (const CurrCase& c : currencies) {
    EXPECT_EQ(rtl::CurrToStr(rtl::TCurrency::FromScaled(c.Scaled)), c.Want) << c.Scaled;
  }
}

TEST(Conversions, Utf16AndUtf8) {
  // The last character is a surrogate pair in UTF-16 and four bytes in UTF-8, so this covers
  // sequences of one to four bytes.
  EXPECT_EQ(rtl::Utf16ToUtf8(u"a\u00E9\u4E2D\U0001F600"), "a\u00E9\u4E2D\U0001F600");
  EXPECT_EQ(rtl::Utf16ToUtf8(std::u16string(1, char16_t{0xD800})), "\xEF\xBF\xBD")
      << "unpaired high surrogate";
  EXPECT_EQ(rtl::Utf16ToUtf8(std::u16string{char16_t{0xDC00}, u'x'}), "\xEF\xBF\xBDx");
  EXPECT_EQ(rtl::Utf8ToUtf16("a\u00E9\u4E2D\U0001F600"), u"a\u00E9\u4E2D\U0001F600");
  // The literal is split because a hex escape takes as many hex digits as follow, and the letter a
  // is one.
  EXPECT_EQ(rtl::Utf8ToUtf16("\xFF" "a"), u"\uFFFDa");
  // Malformed input gives one U+FFFD for each byte here, not one for the whole sequence: two bytes
  // give two, and the three bytes of the encoded surrogate below give three.
  EXPECT_EQ(rtl::Utf8ToUtf16("\xE4\xB8"), u"\uFFFD\uFFFD") << "truncated sequence";
  EXPECT_EQ(rtl::Utf8ToUtf16("\xC0\x80"), u"\uFFFD\uFFFD") << "overlong";
  EXPECT_EQ(rtl::Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD") << "encoded surrogate";
  // The ends of the surrogate range: U+D7FF and U+E000 are characters.
  EXPECT_EQ(rtl::Utf16ToUtf8(u"\uE000"), "\xEE\x80\x80");
  EXPECT_EQ(rtl::Utf16ToUtf8(u"\uD7FF"), "\xED\x9F\xBF");
  EXPECT_EQ(rtl::Utf16ToUtf8(std::u16string(1, char16_t{0xDFFF})), "\xEF\xBF\xBD");
  // A stray continuation byte after a complete sequence is one U+FFFD; the
  // sequence before it stays whole.
  EXPECT_EQ(rtl::Utf8ToUtf16("\xC3\xA9\x80"), u"\u00E9\uFFFD");
}

struct FormatCase {
  const char* Fmt;
  std::vector<TVarRec> Args;
  const char* Want;
};

std::vector<FormatCase> format_cases() {
  // Several rules show up in these rows. An explicit index moves the running position, so "%1:s
  // %s" takes arguments 1 and 2. A star takes its number from the arguments; a negative width
  // aligns left and a negative precision is ignored. Precision for %s counts UTF-16 units without
  // splitting a pair, so "%.1s" of a two-unit emoji is empty. For %e it counts significant digits:
  // 9.999 at 2 gives 1.0E+001. A result that rounds to zero loses its minus sign.
  return {
      {"plain text", {}, "plain text"},
      {"100%% sure", {}, "100% sure"},
      {"%d", {42}, "42"},
      {"%D", {-42}, "-42"},
      {"%5d|", {42}, "   42|"},
      {"%-5d|", {42}, "42   |"},
      {"%.3d", {-5}, "-005"},
      {"%.0d", {0}, "0"},
      {"%d", {std::int64_t{INT64_MIN}}, "-9223372036854775808"},
      {"%d", {INT32_MIN}, "-2147483648"},
      {"%u", {-1}, "4294967295"},
      {"%u", {std::int64_t{-1}}, "18446744073709551615"},
      {"%x", {255}, "FF"},
      {"%.4x", {255}, "00FF"},
      {"%x", {-1}, "FFFFFFFF"},
      {"%x", {std::int64_t{-1}}, "FFFFFFFFFFFFFFFF"},
      {"%*d", {5, 42}, "   42"},
      {"%-*d|", {4, 7}, "7   |"},
      {"%*d|", {-4, 7}, "7   |"},
      {"%.*d", {3, 7}, "007"},
      {"%.*d", {-3, 7}, "7"},
      {"%1:s %0:s", {"a", "b"}, "b a"},
      {"%1:s %s", {"a", "b", "c"}, "b c"},
      {"%0:s%0:s", {"x"}, "xx"},
      {"%*:s", {1, "a", "b"}, "a"},
      {"%s", {"abc"}, "abc"},
      {"%5s|", {"abc"}, "  abc|"},
      {"%-5s|", {"abc"}, "abc  |"},
      {"%.2s", {"abc"}, "ab"},
      {"%s", {'x'}, "x"},
      {"%s", {u'\u00E9'}, "\u00E9"},
      {"%s", {u"wide"}, "wide"},
      {"%s", {std::string("ansi")}, "ansi"},
      {"%s", {std::u16string(u"\u4E2D\u6587")}, "\u4E2D\u6587"},
      {"%s", {TVarRec::WideString(u"ws")}, "ws"},
      {"%s", {rtl::TShortString("short")}, "short"},
      {"%s", {rtl::TVariant(12)}, "12"},
      {"%s", {rtl::TVariant()}, ""},
      {"%.1s", {"\u4E2D\u6587"}, "\u4E2D"},
      {"%3s", {"\u4E2D"}, "  \u4E2D"},
      {"%.1s|", {"\U0001F600"}, "|"},
      {"%.2s", {"\U0001F600x"}, "\U0001F600"},
      {"%e", {1.0}, "1.00000000000000E+000"},
      {"%.3e", {1234.5}, "1.23E+003"},
      {"%.3e", {-0.00012345}, "-1.23E-004"},
      {"%.2e", {9.999}, "1.0E+001"},
      {"%.0e", {1.5}, "2E+000"},  // precision 0 gives one digit, as 1 does
      {"%e", {0.0}, "0.00000000000000E+000"},
      {"%.2e", {5e-324}, "4.9E-324"},
      {"%.1e", {5e-324}, "5E-324"},
      {"%f", {3.14159}, "3.14"},
      {"%.0f", {2.5}, "3"},
      {"%.0f", {-2.5}, "-3"},
      {"%.1f", {0.25}, "0.3"},
      {"%.1f", {0.35}, "0.3"},
      {"%.2f", {-0.001}, "0.00"},
      {"%.3f", {1.0005}, "1.000"},
      {"%.20f", {0.1}, "0.100000000000000006"},
      {"%f", {1e20}, "1E20"},
      {"%.0f", {0.5}, "1"},
      {"%.2f", {-645538751892849.625}, "-645538751892849.63"},
      {"%.0f", {0.49999999999999994}, "0"},
      {"%8.2f|", {-1.5}, "   -1.50|"},
      {"%f", {rtl::TCurrency{12345}}, "1.23"},
      {"%.4f", {rtl::TCurrency{-5}}, "-0.0005"},
      {"%.4f", {rtl::TCurrency{INT64_MAX}}, "922337203685477.5807"},
      {"%n", {rtl::TCurrency{INT64_MIN}}, "-922,337,203,685,477.58"},
      {"%g", {0.1}, "0.1"},
      {"%g", {123456.0}, "123456"},
      {"%g", {1e15}, "1E015"},
      {"%g", {1e-5}, "1E-005"},
      {"%g", {0.0001}, "0.0001"},
      {"%.3g", {1234.5}, "1.23E003"},
      {"%g", {1.0 / 3.0}, "0.333333333333333"},
      {"%G", {0.0}, "0"},
      {"%n", {1234567.891}, "1,234,567.89"},
      {"%.0n", {999.5}, "1,000"},
      {"%n", {-1234.5}, "-1,234.50"},
      {"%n", {123.0}, "123.00"},
      {"%m", {1234.5}, "$1,234.50"},
      {"%m", {-2.0}, "-$2.00"},
      {"%.0m", {rtl::TCurrency{50000}}, "$5"},
      {"%g", {std::nan("")}, "NAN"},
      {"%e", {HUGE_VAL}, "INF"},
      {"%8.2f|", {-HUGE_VAL}, "    -INF|"},
      {"%p", {reinterpret_cast<const void*>(std::uintptr_t{0x1234abcd})}, "000000001234ABCD"},
      {"%p", {nullptr}, "0000000000000000"},
      {"%s", {rtl::TVariant(1.5)}, "1.5"},
      {"%s", {rtl::TVariant(-0.25)}, "-0.25"},
      {"%19d|", {1}, "                  1|"},
      {"%.19d", {1}, "0000000000000000001"},
      {"%-29d|", {1}, "1                            |"},
      {"%d %s %.1f", {1, "two", 3.0}, "1 two 3.0"},
      {"%d", {1, 2, 3}, "1"},
  };
}

// Arguments left over after the last directive are ignored, as the final row of the table shows;
// too few raise an error, which is tested separately.
TEST(Format, DirectivesTable) {
  for (const FormatCase& c : format_cases()) {
    SCOPED_TRACE(c.Fmt);
    EXPECT_EQ(rtl::Format(c.Fmt, c.Args), c.Want);
  }
  EXPECT_EQ(rtl::Format("%s=%d", {"n", 3}), "n=3") << "braced list";
}

std::string invalid(const std::string& AFmt) {
  return "Format '" + AFmt + "' invalid or incompatible with argument";
}

TEST(Format, PointerOfAnObjectIsItsAddress) {
  const TProbe probe;
  // The pointer is taken as the base type, so the expected text is the address of the TObject
  // part, whichever of the two ways the probe is passed.
  const rtl::TObject* const object = &probe;
  char want[32];
  // %p is expected as 16 uppercase hex digits padded with zeros, so 0x1234ABCD reads
  // 000000001234ABCD.
  std::snprintf(want, sizeof want, "%016llX",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(object)));
  EXPECT_EQ(rtl::Format("%p", {object}), want);
  EXPECT_EQ(rtl::Format("%p", {probe}), want) << "by reference";
}

TEST(Format, MismatchesRaiseTheConversionError) {
  struct Case {
    const char* Fmt;
    std::vector<TVarRec> Args;
    std::string Want;
  };
  // A missing argument and a wrong one have different messages. In "%*d" with just 5, the 5 is
  // used up as the width and no value is left. The "No argument" message quotes the first 31
  // characters of the format, which is why the 43-character one appears cut.
  const Case cases[] = {
      {"%d", {"abc"}, invalid("%d")},
      {"%d", {true}, invalid("%d")},
      {"%d", {1.5}, invalid("%d")},
      {"%x", {'a'}, invalid("%x")},
      {"%s", {1}, invalid("%s")},
      {"%s", {true}, invalid("%s")},
      {"%f", {1}, invalid("%f")},
      {"%p", {"x"}, invalid("%p")},
      {"%q", {1}, invalid("%q")},
      {"50%", {}, invalid("50%")},
      {"%5", {1}, invalid("%5")},
      {"%*d", {"x", 1}, invalid("%*d")},
      {"%.*f", {1.0, 1.0}, invalid("%.*f")},
      {"%99999999999d", {1}, invalid("%99999999999d")},
      {"%d", {}, "No argument for format '%d'"},
      {"%d %d", {1}, "No argument for format '%d %d'"},
      {"%2:d", {1}, "No argument for format '%2:d'"},
      {"%*d", {5}, "No argument for format '%*d'"},
      {"0123456789012345678901234567890123456789 %d", {},
       "No argument for format '0123456789012345678901234567890'"},
      {"%s", {rtl::TVariant::Null()},
       "Could not convert variant of type (Null) into type (UnicodeString)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Fmt);
    // Caught by hand rather than with EXPECT_THROW because the exact message is compared as well
    // as the type.
    try {
      (void)rtl::Format(c.Fmt, c.Args);
      ADD_FAILURE() << "no exception";
    } catch (const rtl::EConvertError& e) {
      EXPECT_EQ(e.Message(), c.Want);
    }
  }
  EXPECT_EQ(std::string(rtl::messages::InvalidFormat),
            "Format '%s' invalid or incompatible with argument");
}

// True when AValue lies exactly halfway between two APlaces-decimal
// numbers: the C library rounds those to even, this library away from zero.
bool is_tie(double AValue, int APlaces) {
  // Large enough for the longest double: a sign, 309 integer digits, the point and 60 decimals.
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.60f", AValue);
  const std::string s = buf;
  // What remains after the kept decimals decides: a tie is a 5 followed by zeros. 0.25 at one
  // place leaves 500... and is a tie, while 0.35 is stored slightly low, leaves 4999... and is
  // not. APlaces must be from 0 to 59 so that a digit is left.
  const std::string rest = s.substr(s.find('.') + 1 + static_cast<std::size_t>(APlaces));
  return rest[0] == '5' && rest.find_first_not_of('0', 1) == std::string::npos;
}

// The exact digits of %.*f and %.*e against the C library on random
// doubles, skipping exact ties (see is_tie).
TEST(Format, FixedAndExponentAgreeWithCLibrary) {
  // The fixed seed makes the engine give the same sequence on each run, so a failure can be
  // repeated.
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<double> mant(-10.0, 10.0);
  std::uniform_int_distribution<int> exp(-12, 14);
  std::uniform_int_distribution<int> prec(0, 12);
  char buf[128];
  for (int k = 0; k < 3000; ++k) {
    const double v = mant(gen) * std::pow(10.0, exp(gen));
    const int p = prec(gen);
    std::snprintf(buf, sizeof buf, "%.*f", p, v);
    std::string want = buf;
    // C prints a small negative as -0.00, but Format drops the sign of a result that is zero; the
    // sign goes when the text has nothing but zeros and the point after it.
    if (want[0] == '-' && want.find_first_not_of("-0.") == std::string::npos) want.erase(0, 1);
    // Fixed output keeps at most 18 significant digits, zeros after them.
    const int int_digits = static_cast<int>(std::floor(std::log10(std::fabs(v)))) + 1;
    // 17 rather than 18 leaves room for a carry that adds a digit, as when 9.99 becomes 10.0.
    if (int_digits + p <= 17 && !is_tie(v, p)) {
      ASSERT_EQ(rtl::Format("%.*f", {p, v}), want) << v;
    }
    // Format's %e precision counts significant digits and C's counts decimals, so the same number
    // is asked for as sig here and as sig - 1 there.
    const int sig = p + 1;
    // Decimals that survive at sig digits: 1234.5 at 4 digits keeps 0, is a tie and is skipped. A
    // negative count means rounding left of the point, which is_tie cannot take, so those values
    // go straight to the comparison.
    const int places = sig - int_digits;
    if (places >= 0 && is_tie(v, places)) continue;
    std::snprintf(buf, sizeof buf, "%.*e", sig - 1, v);
    const std::string c_text = buf;
    const std::size_t e_at = c_text.find('e');
    std::string c_mant = c_text.substr(0, e_at);
    if (sig == 1) c_mant = c_mant.substr(0, c_mant.find('.'));  // "%.0e" has no point
    // Exponents are compared as numbers because C writes at least two digits and Format at least
    // three: e+03 and E+003 both give 3.
    const int c_exp = std::stoi(c_text.substr(e_at + 1));
    const std::string ours = rtl::Format("%.*e", {sig, v});
    const std::size_t oe = ours.find('E');
    ASSERT_EQ(ours.substr(0, oe), c_mant) << v;
    ASSERT_EQ(std::stoi(ours.substr(oe + 1)), c_exp) << v;
    // The 2 takes off the E and its sign: 1.23E+003 has 9 characters with the E at index 4, which
    // leaves 3.
    ASSERT_GE(ours.size() - oe - 2, 3u) << "three exponent digits";
  }
}

TEST(Format, IntegersAgreeWithCLibrary) {
  std::mt19937_64 gen(11);
  char buf[160];
  for (int k = 0; k < 2000; ++k) {
    const auto v64 = static_cast<std::int64_t>(gen());
    // Keeps the low 32 bits of a fresh draw, so about half the values are negative and %u and %x
    // must show them as 32-bit patterns, not widened to 64.
    const auto v32 = static_cast<std::int32_t>(gen());
    std::snprintf(buf, sizeof buf, "%lld|%llu|%llX|%d|%u|%X", static_cast<long long>(v64),
                  static_cast<unsigned long long>(v64), static_cast<unsigned long long>(v64), v32,
                  static_cast<unsigned>(v32), static_cast<unsigned>(v32));
    ASSERT_EQ(rtl::Format("%d|%u|%x|%d|%u|%x", {v64, v64, v64, v32, v32, v32}), buf);
  }
}

// The rows are built once and then just read by the four threads, so a wrong text points at state
// shared inside Format.
TEST(Format, ConcurrentCallsShareNothing) {
  const std::vector<FormatCase> cases = format_cases();
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop changes it while earlier threads run. Each thread
    // writes to its own element of failures, so no lock is needed.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 50; ++round) {
        for (const FormatCase& c : cases) {
          if (rtl::Format(c.Fmt, c.Args) != c.Want) ++failures[static_cast<std::size_t>(t)];
        }
      }
    });
  }
  // Joining first makes the counts visible to this thread and ends all use of the locals captured
  // by reference.
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

// Points file descriptor 1 somewhere else for the test's duration.
class StdoutRedirect {
 public:
  // A negative AFd closes descriptor 1 instead of redirecting it. The caller keeps ownership of
  // AFd, since dup2 makes a separate descriptor.
  explicit StdoutRedirect(int AFd) {
    // Text already buffered belongs to the old target and must leave before descriptor 1 changes.
    std::fflush(stdout);
    FSaved = ::dup(STDOUT_FILENO);
    if (AFd < 0) {
      ::close(STDOUT_FILENO);
    } else {
      ::dup2(AFd, STDOUT_FILENO);
    }
  }
  ~StdoutRedirect() {
    // Flushed while descriptor 1 still points at the test's target, or leftover text would land in
    // the real output.
    std::fflush(stdout);
    // A flush that failed leaves the stream's error flag set, which would outlast the redirection
    // and show in later checks of stdout.
    std::clearerr(stdout);
    ::dup2(FSaved, STDOUT_FILENO);
    ::close(FSaved);
  }
  // A copy would restore and close the same saved descriptor a second time.
  StdoutRedirect(const StdoutRedirect&) = delete;
  StdoutRedirect& operator=(const StdoutRedirect&) = delete;

 private:
  // Owned duplicate of the original descriptor 1, the one way back to it after it is replaced or
  // closed.
  int FSaved;
};

// Reads from the start by descriptor. The rewind is needed because a descriptor made by dup2
// shares its file offset, so writes through descriptor 1 have left it at the end.
std::string read_all(int AFd) {
  ::lseek(AFd, 0, SEEK_SET);
  std::string out;
  char buf[256];
  for (;;) {
    const ssize_t n = ::read(AFd, buf, sizeof buf);
    // 0 is the end of the file and a negative count is an error; both end the loop with what was
    // read so far.
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

TEST(TConsole, WritesReachTheStandardOutputDescriptor) {
  FILE* const file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  {
    // The enclosing block ends the redirection, with its last flush, before the file is read back.
    const StdoutRedirect redirect(::fileno(file));
    rtl::TConsole::Write("abc");
    rtl::TConsole::Write("");
    rtl::TConsole::Write(std::string_view{});  // null data, no text
    rtl::TConsole::WriteLn("\u4E2D");
    rtl::TConsole::WriteLn("");
    // stdio may still hold this text in its buffer when the next Write runs, and it must
    // nevertheless come out ahead of the "!".
    std::printf("after");  // C stdio keeps the order
    rtl::TConsole::Write("!");
  }
  EXPECT_EQ(read_all(::fileno(file)), "abc\u4E2D\n\nafter!");
  std::fclose(file);
}

TEST(TConsole, ClosedOrFailingOutputRaisesInOutError) {
  FILE* const file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  {
    // Nothing is open as descriptor 1 in this block, so writing to it fails with EBADF.
    const StdoutRedirect redirect(-1);
    try {
      rtl::TConsole::Write("lost");
      ADD_FAILURE() << "closed stdout accepted a write";
    } catch (const rtl::EInOutError& e) {
      EXPECT_EQ(e.ErrorCode(), EBADF);
      EXPECT_EQ(e.Message(), "I/O error " + std::to_string(EBADF));
    }
    EXPECT_THROW(rtl::TConsole::WriteLn("lost too"), rtl::EInOutError);
  }
  {
    // The failed texts were dropped, not kept for a later flush.
    const StdoutRedirect redirect(::fileno(file));
    rtl::TConsole::Write("kept");
  }
  EXPECT_EQ(read_all(::fileno(file)), "kept");
  std::fclose(file);

  // On Linux each write to this device fails with ENOSPC. Where it cannot be opened, this part is
  // passed over.
  const int full = ::open("/dev/full", O_WRONLY);
  if (full >= 0) {
    // full can be closed inside this scope because descriptor 1 is its own duplicate and stays
    // open until the redirection ends.
    const StdoutRedirect redirect(full);
    try {
      rtl::TConsole::WriteLn("x");
      ADD_FAILURE() << "a full device accepted a write";
    } catch (const rtl::EInOutError& e) {
      EXPECT_EQ(e.ErrorCode(), ENOSPC);
    }
    ::close(full);
  }
}

// The failed write's bytes are dropped and the stream's error cleared by
// the library itself: nothing flushes or clears in between here.
TEST(TConsole, FailedWriteLeavesNothingPendingForTheNextOutput) {
  // The descriptors are switched by hand because StdoutRedirect flushes and clears the stream
  // itself, which would hide anything the library left behind.
  const int full = ::open("/dev/full", O_WRONLY);
  if (full < 0) GTEST_SKIP() << "no /dev/full";
  FILE* const file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  // Empties the buffer first, so the failing write below carries just the "A" and no earlier
  // output is lost with it.
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  ::dup2(full, STDOUT_FILENO);
  EXPECT_THROW(rtl::TConsole::Write("A"), rtl::EInOutError);
  EXPECT_EQ(std::ferror(stdout), 0) << "the stream's error is cleared";
  ::dup2(::fileno(file), STDOUT_FILENO);
  // Descriptor 1 now leads to the file. Had the "A" stayed in the buffer, the file would read AB
  // instead of B.
  EXPECT_NO_THROW(rtl::TConsole::Write("B"));
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  ::close(full);
  EXPECT_EQ(read_all(::fileno(file)), "B");
  std::fclose(file);
}

}  // namespace
