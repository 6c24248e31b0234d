/*
 * Implements tagged values, where a kind or type tag decides which stored member is meaningful.
 * TVarRec::OfType sets the tag together with its matching scalar, and the accessors test that tag
 * before reading, throwing EInvalidCast on a mismatch. TVariant::AsString picks its text
 * conversion by kind.
 */
#include "qorvan/rtl/VarRec.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "qorvan/rtl/Exceptions.hpp"
#include "qorvan/rtl/Format.hpp"
#include "rtl/internal/ClassName.hpp"

namespace qorvan::rtl {

TShortString::TShortString(std::string_view AText) noexcept {
  // The length lives in the single byte FData[0], so longer text is cut: 300 characters keep their
  // first 255.
  const std::size_t n = std::min<std::size_t>(AText.size(), 255);
  FData[0] = static_cast<std::uint8_t>(n);
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (n != 0) std::memcpy(FData.data() + 1, AText.data(), n);
}

std::string TClass::ClassName() const {
  return FInfo ? rtl_internal::unqualified_class_name(*FInfo) : std::string();
}

std::string TVariant::AsString() const {
  switch (FKind) {
    case TKind::Empty:
      return {};
    // Null has no text form and raises, unlike Empty, which gives an empty string.
    case TKind::Null:
      throw EConvertError(messages::VariantNullToString);
    case TKind::Boolean:
      return BoolToStr(FScalar.B, true);
    case TKind::Integer:
      return IntToStr(FScalar.I);
    case TKind::Double:
      return FloatToStr(FScalar.D);
    case TKind::Currency:
      // Currency shares the 64-bit integer member, so the raw value is wrapped in TCurrency before
      // formatting.
      return CurrToStr(TCurrency{FScalar.I});
    case TKind::String:
      return FText;
  }
  return {};
}

TVarRec TVarRec::OfType(std::uint8_t AVType) noexcept {
  // Every member starts zeroed or empty; only the tag differs.
  TVarRec r;
  r.FVType = AVType;
  switch (AVType) {
    case vtBoolean: r.FScalar.B = false; break;
    case vtChar: r.FScalar.C = '\0'; break;
    case vtExtended: r.FScalar.D = 0.0; break;
    case vtPointer: r.FScalar.P = nullptr; break;
    case vtObject: r.FScalar.O = nullptr; break;
    case vtClass: r.FScalar.Cls = nullptr; break;
    case vtWideChar: r.FScalar.WC = u'\0'; break;
    case vtInterface: r.FScalar.Intf = nullptr; break;
    case vtCurrency:
    case vtInt64: r.FScalar.I64 = 0; break;
    // Tags without a case, such as vtInteger and the text kinds, keep the initial zero or empty
    // value. An unknown tag is stored without an error.
    default: break;
  }
  return r;
}

void TVarRec::check(std::uint8_t AVType) const {
  if (FVType != AVType) throw EInvalidCast();
}

std::int32_t TVarRec::VInteger() const { check(vtInteger); return FScalar.I; }
bool TVarRec::VBoolean() const { check(vtBoolean); return FScalar.B; }
char TVarRec::VChar() const { check(vtChar); return FScalar.C; }
double TVarRec::VExtended() const { check(vtExtended); return FScalar.D; }
const void* TVarRec::VPointer() const { check(vtPointer); return FScalar.P; }
const TObject* TVarRec::VObject() const { check(vtObject); return FScalar.O; }
TClass TVarRec::VClass() const {
  check(vtClass);
  // A null class pointer gives a default TClass instead of being dereferenced.
  return FScalar.Cls ? TClass(*FScalar.Cls) : TClass();
}
char16_t TVarRec::VWideChar() const { check(vtWideChar); return FScalar.WC; }
TCurrency TVarRec::VCurrency() const { check(vtCurrency); return TCurrency{FScalar.I64}; }
const TVariant& TVarRec::VVariant() const { check(vtVariant); return FVariant; }
IInterface* TVarRec::VInterface() const { check(vtInterface); return FScalar.Intf; }
std::int64_t TVarRec::VInt64() const { check(vtInt64); return FScalar.I64; }
// Three tags share FText. The returned reference points into this record, so it must not outlive
// it.
const std::string& TVarRec::VText() const {
  if (FVType != vtString && FVType != vtPChar && FVType != vtAnsiString) throw EInvalidCast();
  return FText;
}
const std::u16string& TVarRec::VWideText() const {
  if (FVType != vtPWideChar && FVType != vtWideString && FVType != vtUnicodeString) {
    throw EInvalidCast();
  }
  return FWideText;
}

}  // namespace qorvan::rtl
