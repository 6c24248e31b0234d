#include "qorvan/rtl/VarRec.hpp"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "qorvan/rtl/Exceptions.hpp"
#include "qorvan/rtl/Format.hpp"

namespace qorvan::rtl {

namespace {

// The same unqualified name TObject::ClassName derives from the dynamic
// type: the part after the last "::" outside template arguments.
std::string unqualified_name(const std::type_info& AInfo) {
  const char* const mangled = AInfo.name();
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
  std::string name = (status == 0 && demangled) ? demangled.get() : mangled;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '<') {
      ++depth;
    } else if (c == '>') {
      --depth;
    } else if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':') {
      start = i + 2;
      ++i;
    }
  }
  return name.substr(start);
}

template <typename T, typename V>
const T& get_or_raise(const V& AValue) {
  const T* const p = std::get_if<T>(&AValue);
  if (p == nullptr) throw EInvalidCast();
  return *p;
}

}  // namespace

TShortString::TShortString(std::string_view AText) noexcept {
  const std::size_t n = std::min<std::size_t>(AText.size(), 255);
  FData[0] = static_cast<std::uint8_t>(n);
  if (n != 0) std::memcpy(FData.data() + 1, AText.data(), n);
}

std::string TClass::ClassName() const { return FInfo ? unqualified_name(*FInfo) : std::string(); }

std::string TVariant::AsString() const {
  switch (Kind()) {
    case TKind::Empty:
      return {};
    case TKind::Null:
      throw EConvertError(messages::VariantNullToString);
    case TKind::Boolean:
      return BoolToStr(std::get<bool>(FValue), true);
    case TKind::Integer:
      return IntToStr(std::get<std::int64_t>(FValue));
    case TKind::Double:
      return FloatToStr(std::get<double>(FValue));
    case TKind::Currency:
      return CurrToStr(std::get<TCurrency>(FValue));
    case TKind::String:
      return std::get<std::string>(FValue);
  }
  return {};
}

TVarRec TVarRec::OfType(std::uint8_t AVType) {
  TVarRec r;
  switch (AVType) {
    case vtInteger: r = TVarRec(std::int32_t{0}); break;
    case vtBoolean: r = TVarRec(false); break;
    case vtChar: r = TVarRec('\0'); break;
    case vtExtended: r = TVarRec(0.0); break;
    case vtString: r = TVarRec(TShortString()); break;
    case vtPointer: r = TVarRec(static_cast<const void*>(nullptr)); break;
    case vtPChar: r = TVarRec(static_cast<const char*>(nullptr)); break;
    case vtObject: r = TVarRec(static_cast<const TObject*>(nullptr)); break;
    case vtClass: r = TVarRec(TClass()); break;
    case vtWideChar: r = TVarRec(u'\0'); break;
    case vtPWideChar: r = TVarRec(static_cast<const char16_t*>(nullptr)); break;
    case vtAnsiString: r = TVarRec(std::string()); break;
    case vtCurrency: r = TVarRec(TCurrency()); break;
    case vtVariant: r = TVarRec(TVariant()); break;
    case vtInterface: r = TVarRec(static_cast<IInterface*>(nullptr)); break;
    case vtWideString: r = WideString(std::u16string()); break;
    case vtInt64: r = TVarRec(std::int64_t{0}); break;
    case vtUnicodeString: r = TVarRec(std::u16string()); break;
    default:
      r.FVType = AVType;
      r.FValue = TNone{};
      break;
  }
  return r;
}

std::int32_t TVarRec::VInteger() const {
  if (FVType != vtInteger) throw EInvalidCast();
  return get_or_raise<std::int32_t>(FValue);
}
bool TVarRec::VBoolean() const {
  if (FVType != vtBoolean) throw EInvalidCast();
  return get_or_raise<bool>(FValue);
}
char TVarRec::VChar() const {
  if (FVType != vtChar) throw EInvalidCast();
  return get_or_raise<char>(FValue);
}
double TVarRec::VExtended() const {
  if (FVType != vtExtended) throw EInvalidCast();
  return get_or_raise<double>(FValue);
}
const void* TVarRec::VPointer() const {
  if (FVType != vtPointer) throw EInvalidCast();
  return get_or_raise<const void*>(FValue);
}
const TObject* TVarRec::VObject() const {
  if (FVType != vtObject) throw EInvalidCast();
  return get_or_raise<const TObject*>(FValue);
}
TClass TVarRec::VClass() const {
  if (FVType != vtClass) throw EInvalidCast();
  return get_or_raise<TClass>(FValue);
}
char16_t TVarRec::VWideChar() const {
  if (FVType != vtWideChar) throw EInvalidCast();
  return get_or_raise<char16_t>(FValue);
}
TCurrency TVarRec::VCurrency() const {
  if (FVType != vtCurrency) throw EInvalidCast();
  return get_or_raise<TCurrency>(FValue);
}
const TVariant& TVarRec::VVariant() const {
  if (FVType != vtVariant) throw EInvalidCast();
  return get_or_raise<TVariant>(FValue);
}
IInterface* TVarRec::VInterface() const {
  if (FVType != vtInterface) throw EInvalidCast();
  return get_or_raise<IInterface*>(FValue);
}
std::int64_t TVarRec::VInt64() const {
  if (FVType != vtInt64) throw EInvalidCast();
  return get_or_raise<std::int64_t>(FValue);
}
const std::string& TVarRec::VText() const {
  if (FVType != vtString && FVType != vtPChar && FVType != vtAnsiString) throw EInvalidCast();
  return get_or_raise<std::string>(FValue);
}
const std::u16string& TVarRec::VWideText() const {
  if (FVType != vtPWideChar && FVType != vtWideString && FVType != vtUnicodeString) {
    throw EInvalidCast();
  }
  return get_or_raise<std::u16string>(FValue);
}

}  // namespace qorvan::rtl
