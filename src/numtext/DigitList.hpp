#ifndef QORVAN_SRC_NUMTEXT_DIGITLIST_HPP
#define QORVAN_SRC_NUMTEXT_DIGITLIST_HPP

// The internal operations of TDoubleFormatter: the bit view of a double and
// schoolbook arithmetic on decimal digit lists. None of them touches the
// class tables.

#include <cstdint>
#include <memory>
#include <string>

#include "qorvan/numtext/DoubleFormatter.hpp"

namespace qorvan::numtext_internal::double_formatter {

using TByteList = CADUtils::TDoubleFormatter::TByteList;
using TBinary = CADUtils::TDoubleFormatter::TBinary;
using TPowerTable = CADUtils::TDoubleFormatter::TPowerTable;

/// Platform text of a failed text-to-integer conversion ('%s' is the text).
inline constexpr const char* kInvalidInteger = "'%s' is not a valid integer value";

/// Appends the plain decimal text of AValue ("-" for negatives, no leading
/// zeros). Written out here because the standard library's conversions
/// would export their digit tables from the shared library.
void append_decimal(std::string& AOut, std::int64_t AValue);

/// The bits of x, element i holding bit 63 - i (element 0 the sign).
[[nodiscard]] TBinary GetBinary(double x) noexcept;
/// True when the fraction bits (elements 12..63) are all 0.
[[nodiscard]] bool TailPartEqualZero(const TBinary& ABinary) noexcept;

/// R := A + B, both read as integers aligned at their last digits. The
/// result has the length of the longer operand (its leading zeros kept),
/// plus one element when a carry leaves the first position. R is emptied
/// first; it may be one of the operands (they are read before R is written).
/// Elements above 9 are taken at their value. O(max length).
void Add(const TByteList& A, const TByteList& B, TByteList& R);
/// R := A x B by long multiplication, with the length that adding the
/// shifted partial products gives: leading zeros of the operands survive as
/// far as the partial products carry them ([0,1] x [5] = [0,5]). An empty A
/// gives an empty R. R may be one of the operands. O(|A| |B|).
void Multiply(const TByteList& A, const TByteList& B, TByteList& R);
/// Refills C with ABase^0 .. ABase^AExponent (AExponent + 1 lists; a negative
/// exponent leaves only [1]). The base's decimal text is turned into digits
/// by StringToList, so a negative base raises rtl::EConvertError after C
/// holds [1]. Memory and time grow with AExponent squared.
void Pow(std::int32_t ABase, std::int32_t AExponent, TPowerTable& C);
/// The decimal text of each element, concatenated ([4,0,8] gives "408").
[[nodiscard]] std::string ListToString(const TByteList& AList);
/// One element per character, each converted as a one-character integer
/// text; any character other than '0'..'9' raises rtl::EConvertError.
[[nodiscard]] std::unique_ptr<TByteList> StringToList(const std::string& AText);
/// Cuts and rounds a fixed-point text (digits, one ".", digits, no sign) to
/// ASignificantDigitCount digits in scientific notation ("1.235E2"); N <= 0
/// keeps every digit. Halves round away from zero: only the first dropped
/// digit is looked at. A rounding that meets a character other than a digit
/// or "." raises rtl::EConvertError.
[[nodiscard]] std::string ConverToSciFormat(const std::string& S, std::int32_t ASignificantDigitCount);

}  // namespace qorvan::numtext_internal::double_formatter

#endif
