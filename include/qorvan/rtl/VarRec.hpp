#ifndef QORVAN_RTL_VARREC_HPP
#define QORVAN_RTL_VARREC_HPP

#include <array>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "qorvan/export.h"
#include "qorvan/rtl/Interface.hpp"
#include "qorvan/rtl/Object.hpp"

namespace qorvan::rtl {

/// 64-bit fixed-point currency value with four decimal places: the stored
/// integer is the value times 10 000.
struct TCurrency {
  /// The value times 10 000.
  std::int64_t Scaled = 0;

  /// The currency whose stored integer is AScaled (AScaled / 10 000 units).
  [[nodiscard]] static constexpr TCurrency FromScaled(std::int64_t AScaled) noexcept {
    return TCurrency{AScaled};
  }
  /// Same stored integer.
  friend constexpr bool operator==(const TCurrency&, const TCurrency&) = default;
};

/// Length-prefixed single-byte string of at most 255 characters: byte 0
/// holds the length, bytes 1..255 the characters.
class QORVAN_API TShortString {
 public:
  TShortString() noexcept = default;
  /// Copies AText, keeping its first 255 bytes when it is longer.
  TShortString(std::string_view AText) noexcept;  // NOLINT: implicit like the platform type

  /// Number of characters (0..255).
  [[nodiscard]] std::uint8_t Length() const noexcept { return FData[0]; }
  /// The characters, without the length byte.
  [[nodiscard]] std::string_view View() const noexcept {
    return {reinterpret_cast<const char*>(FData.data() + 1), FData[0]};
  }
  /// The raw layout: length byte followed by 255 character bytes.
  [[nodiscard]] const std::array<std::uint8_t, 256>& Data() const noexcept { return FData; }

 private:
  std::array<std::uint8_t, 256> FData{};
};

/// Class reference: identifies a class, not an object. A default-constructed
/// TClass is the null class reference.
class QORVAN_API TClass {
 public:
  constexpr TClass() noexcept = default;
  /// The class described by AInfo.
  constexpr explicit TClass(const std::type_info& AInfo) noexcept : FInfo(&AInfo) {}

  /// False for the null class reference.
  [[nodiscard]] constexpr bool Assigned() const noexcept { return FInfo != nullptr; }
  /// The class's type information, or null.
  [[nodiscard]] constexpr const std::type_info* Info() const noexcept { return FInfo; }
  /// The unqualified class name, as TObject::ClassName gives it; the null
  /// class reference gives the empty text.
  [[nodiscard]] std::string ClassName() const;
  /// Same class (null equals only null).
  friend bool operator==(const TClass& A, const TClass& B) noexcept {
    return A.FInfo == B.FInfo || (A.FInfo && B.FInfo && *A.FInfo == *B.FInfo);
  }

 private:
  const std::type_info* FInfo = nullptr;
};

/// The class reference of T.
template <typename T>
[[nodiscard]] TClass ClassOf() noexcept {
  return TClass(typeid(T));
}
/// The class reference of AObject's dynamic class.
[[nodiscard]] inline TClass ClassOf(const TObject& AObject) noexcept {
  return TClass(typeid(AObject));
}

/// A small variant: unassigned (empty), Null, Boolean, 64-bit integer,
/// double, currency or text. Copies like a value.
class QORVAN_API TVariant {
 public:
  /// What a variant holds.
  enum class TKind : std::uint8_t { Empty, Null, Boolean, Integer, Double, Currency, String };

  TVariant() noexcept = default;
  /// A Boolean variant.
  TVariant(bool AValue) noexcept : FKind(TKind::Boolean) { FScalar.B = AValue; }  // NOLINT
  /// An integer variant (any integer type but bool, stored in 64 bits).
  template <std::integral I>
    requires(!std::same_as<I, bool>)
  TVariant(I AValue) noexcept : FKind(TKind::Integer) {  // NOLINT: implicit by design
    FScalar.I = static_cast<std::int64_t>(AValue);
  }
  /// A double variant.
  TVariant(double AValue) noexcept : FKind(TKind::Double) { FScalar.D = AValue; }  // NOLINT
  /// A currency variant.
  TVariant(TCurrency AValue) noexcept : FKind(TKind::Currency) {  // NOLINT
    FScalar.I = AValue.Scaled;
  }
  /// A text variant.
  TVariant(std::string AValue) noexcept  // NOLINT
      : FKind(TKind::String), FText(std::move(AValue)) {}
  /// A text variant from a C string (null gives the empty text).
  TVariant(const char* AValue)  // NOLINT
      : FKind(TKind::String), FText(AValue ? AValue : "") {}
  /// The Null variant (an assigned "no value", unlike the empty one).
  [[nodiscard]] static TVariant Null() noexcept {
    TVariant v;
    v.FKind = TKind::Null;
    return v;
  }

  /// What the variant holds.
  [[nodiscard]] TKind Kind() const noexcept { return FKind; }
  /// The value as text: empty gives "", Boolean "True"/"False", numbers as
  /// IntToStr, FloatToStr and CurrToStr give them. Null cannot be turned into
  /// text: EConvertError ("Could not convert variant of type (Null) into type
  /// (UnicodeString)").
  [[nodiscard]] std::string AsString() const;

 private:
  TKind FKind = TKind::Empty;
  union {
    bool B;
    std::int64_t I;  // Integer, and Currency's scaled value
    double D;
  } FScalar{};
  std::string FText;
};

/// The platform's tagged value record: a kind tag (0..17, vtInteger to
/// vtUnicodeString) and one value. Implicit constructors pick the kind from
/// the C++ type; the factories build the kinds C++ types cannot name. The
/// record owns a copy of every value (text included), so it never dangles.
class QORVAN_API TVarRec {
 public:
  /// Kind tags.
  enum : std::uint8_t {
    vtInteger = 0,
    vtBoolean = 1,
    vtChar = 2,
    vtExtended = 3,
    vtString = 4,
    vtPointer = 5,
    vtPChar = 6,
    vtObject = 7,
    vtClass = 8,
    vtWideChar = 9,
    vtPWideChar = 10,
    vtAnsiString = 11,
    vtCurrency = 12,
    vtVariant = 13,
    vtInterface = 14,
    vtWideString = 15,
    vtInt64 = 16,
    vtUnicodeString = 17,
  };

  /// vtInteger 0.
  TVarRec() noexcept = default;
  /// bool: vtBoolean.
  TVarRec(bool AValue) noexcept : FVType(vtBoolean) { FScalar.B = AValue; }  // NOLINT
  /// char: vtChar (one byte).
  TVarRec(char AValue) noexcept : FVType(vtChar) { FScalar.C = AValue; }  // NOLINT
  /// char16_t: vtWideChar.
  TVarRec(char16_t AValue) noexcept : FVType(vtWideChar) { FScalar.WC = AValue; }  // NOLINT
  // Other character types have no kind.
  TVarRec(wchar_t) = delete;
  TVarRec(char8_t) = delete;
  TVarRec(char32_t) = delete;
  /// Other integers: vtInteger when every value of the type fits 32 signed
  /// bits, otherwise vtInt64 (unsigned 64-bit values keep their bits, so
  /// those above INT64_MAX read as negative, as on the platform).
  template <std::integral I>
    requires(!std::same_as<I, bool> && !std::same_as<I, char> && !std::same_as<I, char16_t> &&
             !std::same_as<I, wchar_t> && !std::same_as<I, char32_t> && !std::same_as<I, char8_t>)
  TVarRec(I AValue) noexcept  // NOLINT: implicit by design
      : FVType(fits_int32<I>() ? vtInteger : vtInt64) {
    if constexpr (fits_int32<I>()) {
      FScalar.I = static_cast<std::int32_t>(AValue);
    } else {
      FScalar.I64 = static_cast<std::int64_t>(AValue);
    }
  }
  /// float, double: vtExtended.
  TVarRec(double AValue) noexcept : FVType(vtExtended) { FScalar.D = AValue; }  // NOLINT
  /// float: vtExtended (widened to double).
  TVarRec(float AValue) noexcept : FVType(vtExtended) { FScalar.D = AValue; }   // NOLINT
  /// Zero-terminated single-byte text: vtPChar (null renders as empty text).
  TVarRec(const char* AValue) : FVType(vtPChar), FText(AValue ? AValue : "") {}  // NOLINT
  /// Zero-terminated UTF-16 text: vtPWideChar (null renders as empty text).
  TVarRec(const char16_t* AValue)  // NOLINT
      : FVType(vtPWideChar), FWideText(AValue ? AValue : u"") {}
  /// std::string (single-byte text in the process code page, UTF-8):
  /// vtAnsiString.
  TVarRec(std::string AValue) noexcept  // NOLINT
      : FVType(vtAnsiString), FText(std::move(AValue)) {}
  /// std::string_view: vtAnsiString (the text is copied).
  TVarRec(std::string_view AValue) : FVType(vtAnsiString), FText(AValue) {}  // NOLINT
  /// std::u16string: vtUnicodeString.
  TVarRec(std::u16string AValue) noexcept  // NOLINT
      : FVType(vtUnicodeString), FWideText(std::move(AValue)) {}
  /// TShortString: vtString.
  TVarRec(const TShortString& AValue) : FVType(vtString), FText(AValue.View()) {}  // NOLINT
  /// Untyped pointer: vtPointer.
  TVarRec(const void* AValue) noexcept : FVType(vtPointer) { FScalar.P = AValue; }  // NOLINT
  /// nullptr: vtPointer holding null.
  TVarRec(std::nullptr_t) noexcept : FVType(vtPointer) { FScalar.P = nullptr; }     // NOLINT
  /// Object reference: vtObject (may be null).
  TVarRec(const TObject* AValue) noexcept : FVType(vtObject) { FScalar.O = AValue; }  // NOLINT
  /// Object by reference: vtObject.
  TVarRec(const TObject& AValue) noexcept : FVType(vtObject) { FScalar.O = &AValue; }  // NOLINT
  /// Class reference: vtClass.
  TVarRec(TClass AValue) noexcept : FVType(vtClass) { FScalar.Cls = AValue.Info(); }  // NOLINT
  /// TCurrency: vtCurrency.
  TVarRec(TCurrency AValue) noexcept : FVType(vtCurrency) { FScalar.I64 = AValue.Scaled; }  // NOLINT
  /// TVariant: vtVariant.
  TVarRec(TVariant AValue) noexcept : FVType(vtVariant), FVariant(std::move(AValue)) {}  // NOLINT
  /// Interface reference: vtInterface (may be null).
  TVarRec(IInterface* AValue) noexcept : FVType(vtInterface) { FScalar.Intf = AValue; }  // NOLINT
  /// Interface smart pointer: vtInterface (the pointer, without a reference).
  template <typename I>
  TVarRec(const TInterfacePtr<I>& AValue) noexcept : FVType(vtInterface) {  // NOLINT
    FScalar.Intf = static_cast<IInterface*>(AValue.Get());
  }

  /// A wide (system) string: vtWideString.
  [[nodiscard]] static TVarRec WideString(std::u16string AValue) {
    TVarRec r(std::move(AValue));
    r.FVType = vtWideString;
    return r;
  }
  /// An element tagged AVType. For a known tag (0..17) it holds that kind's
  /// zero value (0, False, #0, 0.0, empty text, null reference, Empty
  /// variant); any other tag gives an element of unknown kind with no value.
  [[nodiscard]] static TVarRec OfType(std::uint8_t AVType) noexcept;

  /// The kind tag (0..17, or the unknown tag given to OfType).
  [[nodiscard]] std::uint8_t VType() const noexcept { return FVType; }

  // Typed reads. Each raises EInvalidCast when the element is of another
  // kind. VText serves every single-byte text kind (vtString, vtPChar,
  // vtAnsiString), VWideText every UTF-16 text kind (vtPWideChar,
  // vtWideString, vtUnicodeString).
  /// vtInteger's value.
  [[nodiscard]] std::int32_t VInteger() const;
  /// vtBoolean's value.
  [[nodiscard]] bool VBoolean() const;
  /// vtChar's value.
  [[nodiscard]] char VChar() const;
  /// vtExtended's value.
  [[nodiscard]] double VExtended() const;
  /// vtPointer's value.
  [[nodiscard]] const void* VPointer() const;
  /// vtObject's value (may be null).
  [[nodiscard]] const TObject* VObject() const;
  /// vtClass's value (may be the null class).
  [[nodiscard]] TClass VClass() const;
  /// vtWideChar's value.
  [[nodiscard]] char16_t VWideChar() const;
  /// vtCurrency's value.
  [[nodiscard]] TCurrency VCurrency() const;
  /// vtVariant's value.
  [[nodiscard]] const TVariant& VVariant() const;
  /// vtInterface's value (may be null).
  [[nodiscard]] IInterface* VInterface() const;
  /// vtInt64's value.
  [[nodiscard]] std::int64_t VInt64() const;
  /// The text of vtString, vtPChar or vtAnsiString.
  [[nodiscard]] const std::string& VText() const;
  /// The text of vtPWideChar, vtWideString or vtUnicodeString.
  [[nodiscard]] const std::u16string& VWideText() const;

 private:
  template <typename I>
  static constexpr bool fits_int32() {
    return std::is_signed_v<I> ? sizeof(I) <= 4 : sizeof(I) < 4;
  }
  void check(std::uint8_t AVType) const;

  std::uint8_t FVType = vtInteger;
  union {  // the member the tag names is the active one
    std::int32_t I;
    bool B;
    char C;
    double D;
    const void* P;
    const TObject* O;
    const std::type_info* Cls;
    char16_t WC;
    IInterface* Intf;
    std::int64_t I64;  // vtInt64, and vtCurrency's scaled value
  } FScalar{};
  std::string FText;        // single-byte text kinds
  std::u16string FWideText;  // UTF-16 text kinds
  TVariant FVariant;
};

/// Open array of TVarRec ("array of const"): a view of the caller's
/// elements, valid for the call it is passed to. Built from a braced list
/// (through the std::initializer_list overloads), a std::vector or an array.
using TArrayOfConst = std::span<const TVarRec>;

}  // namespace qorvan::rtl

#endif
