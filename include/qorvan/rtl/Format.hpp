#ifndef QORVAN_RTL_FORMAT_HPP
#define QORVAN_RTL_FORMAT_HPP

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "qorvan/export.h"
#include "qorvan/rtl/VarRec.hpp"

namespace qorvan::rtl {

/// Platform texts of the conversion and formatting errors ("%s" stands for
/// the format string or the type).
namespace messages {
/// A directive that is malformed or does not fit its argument.
inline constexpr const char* InvalidFormat = "Format '%s' invalid or incompatible with argument";
/// A directive with no argument left.
inline constexpr const char* ArgumentMissing = "No argument for format '%s'";
/// A Null variant converted to text.
inline constexpr const char* VariantNullToString =
    "Could not convert variant of type (Null) into type (UnicodeString)";
}  // namespace messages

// Number texts follow fixed settings: decimal separator ".", thousands
// separator ",", currency "$" in front with two decimals, a negative
// currency as "-$1.00". NaN and infinities read "NAN", "INF" and "-INF".
// Rounding is half away from zero on the double's exact binary value, and
// a result that rounds to zero carries no minus sign.

/// Decimal text of AValue, "-" for negatives.
[[nodiscard]] QORVAN_API std::string IntToStr(std::int32_t AValue);
/// Decimal text of a 64-bit AValue, "-" for negatives.
[[nodiscard]] QORVAN_API std::string IntToStr(std::int64_t AValue);

/// "True"/"False" when AUseBoolStrs, otherwise "-1"/"0" (the platform's
/// numeric form).
[[nodiscard]] QORVAN_API std::string BoolToStr(bool AValue, bool AUseBoolStrs = false);

/// Float formats of FloatToStrF.
enum class TFloatFormat : std::uint8_t { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

/// AValue in AFormat:
/// - ffGeneral: at most APrecision significant digits, trailing zeros
///   dropped; scientific ("1.5E20", "1E-5", exponent with at least ADigits
///   digits, sign only when negative) when the decimal exponent exceeds
///   APrecision or the value is below 0.0001, fixed otherwise.
/// - ffExponent: "d.ddddE+ddd" with APrecision significant digits and at
///   least ADigits exponent digits.
/// - ffFixed / ffNumber / ffCurrency: ADigits decimals (ffNumber adds
///   thousands separators, ffCurrency also the currency sign); a value with
///   more than APrecision integer digits falls back to ffGeneral.
/// APrecision is clamped to 1..18 and ADigits to 0..18 (0..4 for the
/// exponent formats).
[[nodiscard]] QORVAN_API std::string FloatToStrF(double AValue, TFloatFormat AFormat,
                                                 std::int32_t APrecision, std::int32_t ADigits);
/// FloatToStrF(AValue, ffGeneral, 15, 0): "0.1", "1E15", "-2.5".
[[nodiscard]] QORVAN_API std::string FloatToStr(double AValue);
/// The currency's exact value without trailing zeros: "1.5", "-0.0001",
/// "922337203685477.5807".
[[nodiscard]] QORVAN_API std::string CurrToStr(TCurrency AValue);

/// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
[[nodiscard]] QORVAN_API std::string Utf16ToUtf8(std::u16string_view AText);
/// UTF-8 to UTF-16; each byte of a malformed sequence becomes one U+FFFD
/// (a truncated three-byte sequence gives two).
[[nodiscard]] QORVAN_API std::u16string Utf8ToUtf16(std::string_view AText);

/// The platform's printf-like formatting: AFormat with "%" directives
///   %[index:][-][width][.precision]type
/// where index, width and precision are decimal numbers or "*" (taken from
/// the next argument, which must be a 32-bit integer; a negative "*" width
/// left-justifies, a negative "*" precision counts as none), and type is
/// (in either case):
///   d  vtInteger/vtInt64 as decimal; precision = minimum digits
///   u  the same as unsigned (32-bit or 64-bit two's complement)
///   x  the same as upper-case hexadecimal; precision = minimum digits
///   e f g n m  vtExtended/vtCurrency as ffExponent (default precision 15),
///      ffFixed, ffGeneral (default 15), ffNumber (default 2 decimals) and
///      ffCurrency (default 2 decimals); exponents have at least 3 digits;
///      fixed forms keep 18 significant digits of a double and all 19 of a
///      currency value
///   p  vtPointer/vtObject/vtInterface as 16 upper-case hex digits
///   s  any text kind, a character or a variant; precision = maximum
///      length
/// "%%" is a percent sign. Widths and lengths count UTF-16 code units (a
/// truncation never splits a character). Arguments are used in order from
/// the index last set; extra ones are ignored. The result is built whole
/// before it is returned. A malformed directive, a kind that does not fit its
/// type or a "*" that is not an integer raises EConvertError
/// (messages::InvalidFormat); a directive without its argument raises
/// EConvertError (messages::ArgumentMissing); a Null variant under %s raises
/// as TVariant::AsString does.
[[nodiscard]] QORVAN_API std::string Format(std::string_view AFormat, TArrayOfConst AArgs);
/// Format with a braced list of arguments: Format("%d items", {n}).
[[nodiscard]] inline std::string Format(std::string_view AFormat,
                                        std::initializer_list<TVarRec> AArgs) {
  return Format(AFormat, TArrayOfConst(AArgs.begin(), AArgs.size()));
}

}  // namespace qorvan::rtl

#endif
