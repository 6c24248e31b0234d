#include "qorvan/rtl/Format.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "qorvan/rtl/Exceptions.hpp"

namespace qorvan::rtl {

namespace {

// Written out by hand: the standard integer to_chars would instantiate
// templates of the standard library in this module's exported surface.
std::string digits_of(std::uint64_t AValue, unsigned ABase) {
  // The largest 64-bit value takes 20 decimal digits, and 16 in hexadecimal, so 24 characters
  // cover both bases used here. A base as small as 2 would need 64.
  char buf[24];
  char* p = buf + sizeof buf;
  // Digits come out lowest first, so the buffer is filled from its end. Testing after the first
  // pass makes zero yield "0" instead of an empty string.
  do {
    *--p = "0123456789ABCDEF"[AValue % ABase];
    AValue /= ABase;
  } while (AValue != 0);
  return std::string(p, buf + sizeof buf);
}

// A finite decimal value 0.D1D2D3... x 10^Exponent (Digits without trailing
// zeros; empty for zero), or a special text (NAN, INF, -INF).
struct TDecimal {
  // Stays set for -0.0 and for values that later round to zero; sign_of decides whether a minus is
  // printed.
  bool Negative = false;
  // Position of the decimal point relative to the first digit: 1234.5 has Digits "12345" and
  // Exponent 4, while 0.05 has "5" and -1. It must be 0 when Digits is empty.
  std::int32_t Exponent = 0;
  std::string Digits;
  // When set, the layout functions return this text as it is and ignore the other fields, so
  // precision and digit counts have no effect on it.
  const char* Special = nullptr;
};

// Every double has a terminating decimal expansion of at most 767
// significant digits, so 800 digits of scientific output are exact; the
// rounding below then works on the true value, not on a rounded one.
TDecimal decimal_of(double AValue) {
  TDecimal d;
  if (std::isnan(AValue)) {
    d.Special = "NAN";
    return d;
  }
  if (std::isinf(AValue)) {
    d.Special = AValue < 0 ? "-INF" : "INF";
    return d;
  }
  d.Negative = std::signbit(AValue);
  if (AValue == 0.0) return d;
  // The longest output is one digit, a point, 800 digits and an exponent such as "e-324", 807
  // characters in all. There is no minus because the absolute value is converted.
  char buf[832];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(AValue),
                                 std::chars_format::scientific, 800);
  const char* p = buf;
  const char* const end = res.ptr;
  d.Digits.reserve(801);
  while (p < end && *p != 'e') {
    if (*p != '.') d.Digits.push_back(*p);
    ++p;
  }
  std::int32_t e10 = 0;
  if (p < end) {
    ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    for (; p < end; ++p) e10 = e10 * 10 + (*p - '0');
    if (negative) e10 = -e10;
  }
  // to_chars puts one digit before the point and TDecimal puts none, hence the 1: 1234.5 arrives
  // as 1.2345e+03 and gets Exponent 4.
  d.Exponent = e10 + 1;
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
  return d;
}

TDecimal decimal_of(TCurrency AValue) {
  TDecimal d;
  d.Negative = AValue.Scaled < 0;
  // Negating in unsigned arithmetic also works for the smallest 64-bit value, whose magnitude has
  // no signed counterpart.
  const std::uint64_t mag = d.Negative ? 0 - static_cast<std::uint64_t>(AValue.Scaled)
                                       : static_cast<std::uint64_t>(AValue.Scaled);
  if (mag == 0) return d;
  d.Digits = digits_of(mag, 10);
  // Scaled counts ten-thousandths, so four digits belong behind the point: 12.5 is stored as
  // 125000, six digits, giving Exponent 2. This has to be computed before the trailing zeros go,
  // since it depends on the full length.
  d.Exponent = static_cast<std::int32_t>(d.Digits.size()) - 4;
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
  return d;
}

// Keeps the first AKeep digits, rounding half away from zero.
void round_to(TDecimal& ADec, std::int32_t AKeep) {
  // With no more digits than AKeep there is nothing to round. This also keeps the index below in
  // range.
  if (AKeep >= static_cast<std::int32_t>(ADec.Digits.size())) return;
  // A negative AKeep means the first digit lies at least one place beyond the rounding digit, so
  // the value is below half a unit and becomes zero.
  if (AKeep < 0) {
    ADec.Digits.clear();
  } else {
    const bool up = ADec.Digits[static_cast<std::size_t>(AKeep)] >= '5';
    ADec.Digits.resize(static_cast<std::size_t>(AKeep));
    if (up) {
      std::size_t i = ADec.Digits.size();
      while (i > 0 && ADec.Digits[i - 1] == '9') {
        ADec.Digits[i - 1] = '0';
        --i;
      }
      // The carry ran past the first digit, or AKeep was 0 and the value rounds up to one unit.
      // Keeping 3 digits of 999.9 turns "999" into "000", then "1000" with Exponent 4, and the
      // stripping below leaves "1".
      if (i == 0) {
        ADec.Digits.insert(ADec.Digits.begin(), '1');
        ++ADec.Exponent;
      } else {
        ++ADec.Digits[i - 1];
      }
    }
    while (!ADec.Digits.empty() && ADec.Digits.back() == '0') ADec.Digits.pop_back();
  }
  // A value rounded away to nothing takes the same form as zero, so the layouts don't place digits
  // by a stale exponent.
  if (ADec.Digits.empty()) ADec.Exponent = 0;
}

// Must be called after rounding: -0.001 at two decimals has lost its digits by then and prints as
// "0.00" without a minus.
std::string sign_of(const TDecimal& ADec) {
  return ADec.Negative && !ADec.Digits.empty() ? "-" : "";
}

// AMinDigits pads with zeros but never cuts: exponent 5 with a minimum of 3 gives "E005", or
// "E+005" with APlus. A minus is written regardless of APlus.
std::string exponent_text(std::int32_t AExp, std::int32_t AMinDigits, bool APlus) {
  std::string s = "E";
  if (AExp < 0) {
    s += '-';
  } else if (APlus) {
    s += '+';
  }
  std::string digits =
      digits_of(static_cast<std::uint64_t>(AExp < 0 ? -static_cast<std::int64_t>(AExp) : AExp), 10);
  if (static_cast<std::int32_t>(digits.size()) < AMinDigits) {
    digits.insert(0, static_cast<std::size_t>(AMinDigits) - digits.size(), '0');
  }
  return s + digits;
}

std::string format_general(TDecimal ADec, std::int32_t APrecision, std::int32_t AExpDigits) {
  if (ADec.Special) return ADec.Special;
  round_to(ADec, APrecision);
  if (ADec.Digits.empty()) return "0";
  const std::string& dg = ADec.Digits;
  std::string s = sign_of(ADec);
  // Tested on the rounded value, so a carry can switch the layout: 999.9 at precision 3 has
  // Exponent 4 and prints as "1E3". At the small end 0.000123 (Exponent -3) stays plain, while
  // 0.0000123 becomes "1.23E-5".
  if (ADec.Exponent > APrecision || ADec.Exponent < -3) {
    s += dg[0];
    if (dg.size() > 1) {
      s += '.';
      s.append(dg, 1);
    }
    return s + exponent_text(ADec.Exponent - 1, AExpDigits, false);
  }
  if (ADec.Exponent <= 0) {
    s += "0.";
    s.append(static_cast<std::size_t>(-ADec.Exponent), '0');
    return s + dg;
  }
  const auto int_len = static_cast<std::size_t>(ADec.Exponent);
  // All digits lie before the point, so the stripped zeros are put back: "12" with Exponent 4
  // gives "1200" and no decimal point.
  if (dg.size() <= int_len) {
    s += dg;
    s.append(int_len - dg.size(), '0');
  } else {
    s.append(dg, 0, int_len);
    s += '.';
    s.append(dg, int_len);
  }
  return s;
}

std::string format_exponent(TDecimal ADec, std::int32_t APrecision, std::int32_t AExpDigits) {
  if (ADec.Special) return ADec.Special;
  round_to(ADec, APrecision);
  std::string dg = ADec.Digits;
  const std::int32_t exp10 = dg.empty() ? 0 : ADec.Exponent - 1;
  // Puts back the zeros that rounding stripped, so exactly APrecision digits appear; zero becomes
  // all zeros. APrecision must be at least 1, because dg[0] is read next; format_float ensures
  // that.
  dg.resize(static_cast<std::size_t>(APrecision), '0');
  std::string s = sign_of(ADec);
  s += dg[0];
  if (APrecision > 1) {
    s += '.';
    s.append(dg, 1);
  }
  return s + exponent_text(exp10, AExpDigits, true);
}

std::string format_fixed(TDecimal ADec, std::int32_t APrecision, std::int32_t ADecimals,
                         bool AThousands, bool ACurrency) {
  if (ADec.Special) return ADec.Special;
  // Decimal places beyond the significant digits the precision allows are
  // zeros.
  TDecimal rounded = ADec;
  // Exponent + ADecimals is the number of digits down to the last decimal place. For 1234.567 with
  // two decimals it is 4 + 2 = 6, so "1234567" is rounded to "123457".
  round_to(rounded, std::min(APrecision, rounded.Exponent + ADecimals));
  // The integer part has more digits than the precision can vouch for, so the general layout takes
  // over, without grouping or currency sign. It gets the unrounded value, so that rounding happens
  // only once.
  if (rounded.Exponent > APrecision) return format_general(ADec, APrecision, 0);
  const std::string& dg = rounded.Digits;
  // Positions outside the stored digits read as '0'. This supplies both the stripped trailing
  // zeros and the zeros after the point of small values: 0.05 has Exponent -1, so its decimals are
  // read at positions -1 and 0, giving "05".
  const auto digit_at = [&](std::int32_t APos) {  // APos 0 = first digit after "0."
    return APos >= 0 && APos < static_cast<std::int32_t>(dg.size())
               ? dg[static_cast<std::size_t>(APos)]
               : '0';
  };
  std::string int_part;
  for (std::int32_t i = 0; i < rounded.Exponent; ++i) int_part += digit_at(i);
  if (int_part.empty()) int_part = "0";
  if (AThousands && int_part.size() > 3) {
    std::string grouped;
    const std::size_t lead = int_part.size() % 3;
    for (std::size_t i = 0; i < int_part.size(); ++i) {
      // lead is the size of the incomplete first group. For "1234" it is 1, so the comma falls
      // before index 1 and gives "1,234"; for six digits it is 0, and the test on i prevents a
      // leading comma.
      if (i != 0 && (i + 3 - lead) % 3 == 0) grouped += ',';
      grouped += int_part[i];
    }
    int_part = std::move(grouped);
  }
  std::string s = sign_of(rounded);
  if (ACurrency) s += '$';
  s += int_part;
  if (ADecimals > 0) {
    s += '.';
    for (std::int32_t i = 0; i < ADecimals; ++i) s += digit_at(rounded.Exponent + i);
  }
  return s;
}

// AMaxPrecision is 18 for doubles and 19 for currency values, whose 19
// digits are all exact.
std::string format_float(const TDecimal& ADec, TFloatFormat AFormat, std::int32_t APrecision,
                         std::int32_t ADigits, std::int32_t AMaxPrecision = 18) {
  // ADigits below has two meanings: the minimum number of exponent digits for ffGeneral and
  // ffExponent, the number of decimal places for the others.
  const std::int32_t prec = std::clamp(APrecision, 1, AMaxPrecision);
  switch (AFormat) {
    case TFloatFormat::ffGeneral:
      return format_general(ADec, prec, std::clamp(ADigits, 0, 4));
    case TFloatFormat::ffExponent:
      return format_exponent(ADec, prec, std::clamp(ADigits, 0, 4));
    case TFloatFormat::ffFixed:
      return format_fixed(ADec, prec, std::clamp(ADigits, 0, 18), false, false);
    case TFloatFormat::ffNumber:
      return format_fixed(ADec, prec, std::clamp(ADigits, 0, 18), true, false);
    case TFloatFormat::ffCurrency:
      return format_fixed(ADec, prec, std::clamp(ADigits, 0, 18), true, true);
  }
  return {};
}

// Length in UTF-16 code units of UTF-8 text: one per code point, two for
// code points above U+FFFF (four-byte sequences).
std::size_t utf16_length(std::string_view AText) {
  std::size_t n = 0;
  for (const char ch : AText) {
    const auto c = static_cast<unsigned char>(ch);
    // Continuation bytes (10xxxxxx) belong to a character already counted by its first byte.
    if ((c & 0xC0) != 0x80) ++n;
    if (c >= 0xF0) ++n;
  }
  return n;
}

// The longest prefix of AText of at most AUnits UTF-16 code units that ends
// on a character boundary.
std::string_view utf16_prefix(std::string_view AText, std::size_t AUnits) {
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < AText.size()) {
    const auto c = static_cast<unsigned char>(AText[i]);
    // The first byte alone gives the length of the sequence; a stray continuation byte counts as
    // one character, so the loop always advances.
    const std::size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    const std::size_t w = c >= 0xF0 ? 2 : 1;
    // A four-byte character needs two units and is left out whole if only one remains, so the
    // result may be one unit shorter than AUnits.
    if (units + w > AUnits) break;
    units += w;
    // Keeps a sequence cut off at the end of the text from moving the index past it.
    i = std::min(AText.size(), i + len);
  }
  return AText.substr(0, i);
}

// Expects a valid code point and does not check for surrogates; its callers replace those first.
// U+20AC, for instance, takes the three-byte branch and yields E2 82 AC.
void append_utf8(std::string& AOut, char32_t ACode) {
  if (ACode < 0x80) {
    AOut += static_cast<char>(ACode);
  } else if (ACode < 0x800) {
    AOut += static_cast<char>(0xC0 | (ACode >> 6));
    AOut += static_cast<char>(0x80 | (ACode & 0x3F));
  } else if (ACode < 0x10000) {
    AOut += static_cast<char>(0xE0 | (ACode >> 12));
    AOut += static_cast<char>(0x80 | ((ACode >> 6) & 0x3F));
    AOut += static_cast<char>(0x80 | (ACode & 0x3F));
  } else {
    AOut += static_cast<char>(0xF0 | (ACode >> 18));
    AOut += static_cast<char>(0x80 | ((ACode >> 12) & 0x3F));
    AOut += static_cast<char>(0x80 | ((ACode >> 6) & 0x3F));
    AOut += static_cast<char>(0x80 | (ACode & 0x3F));
  }
}


// UTF-8 to UTF-16 replacing each byte that does not begin a well-formed
// sequence with one U+FFFD and going on at the next byte, so a truncated,
// overlong or surrogate sequence gives one U+FFFD per byte (unlike
// tavrin_internal::utf8_to_utf16_per_subpart, which gives one per maximal
// ill-formed subpart).
std::u16string utf8_to_utf16_per_byte(std::string_view AText) {
  std::u16string out;
  out.reserve(AText.size());
  std::size_t i = 0;
  while (i < AText.size()) {
    const auto c = static_cast<unsigned char>(AText[i]);
    std::size_t len = 0;
    char32_t code = 0;
    char32_t min = 0;
    if (c < 0x80) {
      len = 1, code = c;
    } else if (c >= 0xC2 && c <= 0xDF) {
      len = 2, code = c & 0x1Fu, min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3, code = c & 0x0Fu, min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4, code = c & 0x07u, min = 0x10000;
    }
    bool ok = len != 0 && i + len <= AText.size();
    for (std::size_t k = 1; ok && k < len; ++k) {
      const auto cc = static_cast<unsigned char>(AText[i + k]);
      if ((cc & 0xC0) != 0x80) {
        ok = false;
      } else {
        code = (code << 6) | (cc & 0x3Fu);
      }
    }
    if (ok && (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) ok = false;
    if (!ok) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    if (code >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
    i += len;
  }
  return out;
}

// The error texts quote the format string's first 31 UTF-16 code units.
[[noreturn]] void format_error(const char* AMessage, std::string_view AFormat) {
  const std::string_view quoted = utf16_prefix(AFormat, 31);
  std::string text = AMessage;
  const std::size_t at = text.find("%s");
  text.replace(at, 2, quoted);
  throw EConvertError(std::move(text));
}


[[noreturn]] void invalid_format(std::string_view AFormat) {
  format_error(messages::InvalidFormat, AFormat);
}

// One directive "%[index:][-][width][.precision]type" as read: a negative
// precision means none was given. Type is upper case.
struct TDirective {
  bool Left = false;
  std::int64_t Width = 0;
  std::int64_t Precision = -1;
  char Type = 0;
};

// %d, %u, %x: an integer argument (32 or 64 bits) in decimal, unsigned
// decimal (the argument's own width) or upper-case hexadecimal, padded with
// zeros to the precision.
std::string format_integer(const TVarRec& AArg, const TDirective& ADir, std::string_view AFormat) {
  std::int64_t value = 0;
  std::uint64_t bits = 0;
  if (AArg.VType() == TVarRec::vtInteger) {
    value = AArg.VInteger();
    bits = static_cast<std::uint32_t>(AArg.VInteger());
  } else if (AArg.VType() == TVarRec::vtInt64) {
    value = AArg.VInt64();
    bits = static_cast<std::uint64_t>(AArg.VInt64());
  } else {
    invalid_format(AFormat);
  }
  const bool negative = ADir.Type == 'D' && value < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string digits = ADir.Type == 'X'   ? digits_of(bits, 16)
                       : ADir.Type == 'U' ? digits_of(bits, 10)
                                          : digits_of(magnitude, 10);
  if (ADir.Precision > static_cast<std::int64_t>(digits.size())) {
    digits.insert(0, static_cast<std::size_t>(ADir.Precision) - digits.size(), '0');
  }
  return negative ? "-" + digits : digits;
}

// %e, %f, %g, %n, %m: a double or currency argument through the float
// formats. The precision counts significant digits for %e and %g (15 when
// none), decimal places for the others (2 when none).
std::string format_real(const TVarRec& AArg, const TDirective& ADir, std::string_view AFormat) {
  TDecimal dec;
  std::int32_t fixed_prec = 18;
  if (AArg.VType() == TVarRec::vtExtended) {
    dec = decimal_of(AArg.VExtended());
  } else if (AArg.VType() == TVarRec::vtCurrency) {
    dec = decimal_of(AArg.VCurrency());
    fixed_prec = 19;
  } else {
    invalid_format(AFormat);
  }
  const auto prec = static_cast<std::int32_t>(std::min<std::int64_t>(ADir.Precision, 99));
  switch (ADir.Type) {
    case 'E':
      return format_float(dec, TFloatFormat::ffExponent, prec < 0 ? 15 : prec, 3);
    case 'F':
      return format_float(dec, TFloatFormat::ffFixed, fixed_prec, prec < 0 ? 2 : prec, fixed_prec);
    case 'G':
      return format_float(dec, TFloatFormat::ffGeneral, prec < 0 ? 15 : prec, 3);
    case 'N':
      return format_float(dec, TFloatFormat::ffNumber, fixed_prec, prec < 0 ? 2 : prec, fixed_prec);
    default:
      return format_float(dec, TFloatFormat::ffCurrency, fixed_prec, prec < 0 ? 2 : prec,
                          fixed_prec);
  }
}

// %p: a pointer, object or interface argument as upper-case hexadecimal of
// the pointer's full width.
std::string format_pointer(const TVarRec& AArg, std::string_view AFormat) {
  const void* p = nullptr;
  if (AArg.VType() == TVarRec::vtPointer) {
    p = AArg.VPointer();
  } else if (AArg.VType() == TVarRec::vtObject) {
    p = AArg.VObject();
  } else if (AArg.VType() == TVarRec::vtInterface) {
    p = AArg.VInterface();
  } else {
    invalid_format(AFormat);
  }
  std::string text = digits_of(reinterpret_cast<std::uintptr_t>(p), 16);
  text.insert(0, 2 * sizeof(void*) - text.size(), '0');
  return text;
}

// %s: a character, text or variant argument, cut to the precision in UTF-16
// code units when one is given.
std::string format_text(const TVarRec& AArg, const TDirective& ADir, std::string_view AFormat) {
  std::string text;
  switch (AArg.VType()) {
    case TVarRec::vtChar:
      text.assign(1, AArg.VChar());
      break;
    case TVarRec::vtWideChar: {
      const char16_t c = AArg.VWideChar();
      text = Utf16ToUtf8(std::u16string_view(&c, 1));
      break;
    }
    case TVarRec::vtString:
    case TVarRec::vtPChar:
    case TVarRec::vtAnsiString:
      text = AArg.VText();
      break;
    case TVarRec::vtPWideChar:
    case TVarRec::vtWideString:
    case TVarRec::vtUnicodeString:
      text = Utf16ToUtf8(AArg.VWideText());
      break;
    case TVarRec::vtVariant:
      text = AArg.VVariant().AsString();
      break;
    default:
      invalid_format(AFormat);
  }
  if (ADir.Precision >= 0) {
    text = std::string(utf16_prefix(text, static_cast<std::size_t>(ADir.Precision)));
  }
  return text;
}

// Appends AText to AOut padded with spaces to AWidth UTF-16 code units, on
// the right when ALeft, else on the left.
void append_padded(std::string& AOut, const std::string& AText, std::int64_t AWidth, bool ALeft) {
  const std::size_t len = utf16_length(AText);
  if (static_cast<std::uint64_t>(AWidth) <= len) {
    AOut += AText;
    return;
  }
  const std::size_t pad = static_cast<std::size_t>(AWidth) - len;
  if (ALeft) {
    AOut += AText;
    AOut.append(pad, ' ');
  } else {
    AOut.append(pad, ' ');
    AOut += AText;
  }
}

// One pass of Format over its format string: literal text is copied, each
// directive is read, converts the next argument and is padded into the
// output. Errors are raised in the order the text is read.
class TFormatRun {
 public:
  TFormatRun(std::string_view AFormat, TArrayOfConst AArgs) : FFormat(AFormat), FArgs(AArgs) {}

  std::string Run() {
    std::string out;
    out.reserve(FFormat.size() + 16 * FArgs.size());
    const std::size_t n = FFormat.size();
    while (FPos < n) {
      const std::size_t pct = FFormat.find('%', FPos);
      if (pct == std::string_view::npos) {
        out.append(FFormat.substr(FPos));
        break;
      }
      out.append(FFormat.substr(FPos, pct - FPos));
      FPos = pct + 1;
      if (FPos < n && FFormat[FPos] == '%') {
        out += '%';
        ++FPos;
        continue;
      }
      const TDirective dir = read_directive();
      append_padded(out, convert(dir), dir.Width, dir.Left);
    }
    return out;
  }

 private:
  [[noreturn]] void invalid() const { invalid_format(FFormat); }

  const TVarRec& next_arg() {
    if (FArg >= FArgs.size()) format_error(messages::ArgumentMissing, FFormat);
    return FArgs[FArg++];
  }

  // A number written in the directive, or "*" taken from the arguments;
  // false when neither is there.
  bool read_number(std::int64_t& AOut) {
    const std::size_t n = FFormat.size();
    if (FPos < n && FFormat[FPos] == '*') {
      ++FPos;
      const TVarRec& v = next_arg();
      if (v.VType() != TVarRec::vtInteger) invalid();
      AOut = v.VInteger();
      return true;
    }
    if (FPos >= n || FFormat[FPos] < '0' || FFormat[FPos] > '9') return false;
    std::int64_t value = 0;
    while (FPos < n && FFormat[FPos] >= '0' && FFormat[FPos] <= '9') {
      value = value * 10 + (FFormat[FPos] - '0');
      if (value > std::numeric_limits<std::int32_t>::max()) invalid();
      ++FPos;
    }
    AOut = value;
    return true;
  }

  // The directive after its "%": "index:" moves to that argument, a
  // negative width (from "*") means left-justified, "." without a number
  // is precision 0.
  TDirective read_directive() {
    const std::size_t n = FFormat.size();
    TDirective dir;
    std::int64_t first = 0;
    bool have_width = false;
    if (read_number(first)) {
      if (FPos < n && FFormat[FPos] == ':') {
        ++FPos;
        if (first < 0) invalid();
        FArg = static_cast<std::size_t>(first);
      } else {
        dir.Width = first;
        have_width = true;
      }
    }
    if (!have_width) {
      if (FPos < n && FFormat[FPos] == '-') {
        dir.Left = true;
        ++FPos;
      }
      read_number(dir.Width);
    }
    if (dir.Width < 0) {
      dir.Left = true;
      dir.Width = -dir.Width;
    }
    if (FPos < n && FFormat[FPos] == '.') {
      ++FPos;
      if (!read_number(dir.Precision)) dir.Precision = 0;
    }
    if (FPos >= n) invalid();
    const char c = FFormat[FPos];
    dir.Type = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    ++FPos;
    return dir;
  }

  // The directive's text: an unknown type is invalid before any argument
  // is taken.
  std::string convert(const TDirective& ADir) {
    switch (ADir.Type) {
      case 'D':
      case 'U':
      case 'X':
        return format_integer(next_arg(), ADir, FFormat);
      case 'E':
      case 'F':
      case 'G':
      case 'N':
      case 'M':
        return format_real(next_arg(), ADir, FFormat);
      case 'P':
        return format_pointer(next_arg(), FFormat);
      case 'S':
        return format_text(next_arg(), ADir, FFormat);
      default:
        invalid();
    }
  }

  std::string_view FFormat;
  TArrayOfConst FArgs;
  std::size_t FPos = 0;  // next character of FFormat to read
  std::size_t FArg = 0;  // next argument to take
};

}  // namespace

std::string IntToStr(std::int32_t AValue) { return IntToStr(std::int64_t{AValue}); }
std::string IntToStr(std::int64_t AValue) {
  // Unsigned negation gives the right magnitude even for the smallest value, 9223372036854775808.
  const std::uint64_t mag =
      AValue < 0 ? 0 - static_cast<std::uint64_t>(AValue) : static_cast<std::uint64_t>(AValue);
  return AValue < 0 ? "-" + digits_of(mag, 10) : digits_of(mag, 10);
}

std::string BoolToStr(bool AValue, bool AUseBoolStrs) {
  if (AUseBoolStrs) return AValue ? "True" : "False";
  return AValue ? "-1" : "0";
}

std::string FloatToStrF(double AValue, TFloatFormat AFormat, std::int32_t APrecision,
                        std::int32_t ADigits) {
  return format_float(decimal_of(AValue), AFormat, APrecision, ADigits);
}

std::string FloatToStr(double AValue) {
  // Fifteen digits hide binary representation noise, so 0.1 + 0.2 prints as "0.3". In exchange,
  // two neighbouring doubles can give the same text.
  return FloatToStrF(AValue, TFloatFormat::ffGeneral, 15, 0);
}

std::string CurrToStr(TCurrency AValue) {
  // Nineteen digits hold any currency, so the general format never rounds
  // and never turns scientific.
  TDecimal d = decimal_of(AValue);
  if (d.Digits.empty()) return "0";
  // The smallest nonzero amount, 0.0001, has Exponent -3, which is just inside the plain range of
  // format_general.
  return format_general(std::move(d), 19, 0);
}

std::string Utf16ToUtf8(std::u16string_view AText) {
  std::string out;
  out.reserve(AText.size());
  for (std::size_t i = 0; i < AText.size(); ++i) {
    const char16_t c = AText[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < AText.size() && AText[i + 1] >= 0xDC00 &&
        AText[i + 1] <= 0xDFFF) {
      // Each half of the pair carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
      // 0x1F600. The second unit is then skipped.
      append_utf8(out, 0x10000 + ((char32_t{c} - 0xD800) << 10) + (char32_t{AText[i + 1]} - 0xDC00));
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A surrogate without its partner has no valid UTF-8 form and becomes the replacement
      // character.
      append_utf8(out, 0xFFFD);
    } else {
      append_utf8(out, c);
    }
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view AText) { return utf8_to_utf16_per_byte(AText); }

std::string Format(std::string_view AFormat, TArrayOfConst AArgs) {
  return TFormatRun(AFormat, AArgs).Run();
}

}  // namespace qorvan::rtl
