/*
 * Turns a run-time type into the bare class name that TObject::ClassName returns. The name from
 * type_info is first made readable, by dropping keywords under MSVC and by demangling elsewhere,
 * then cut after its last scope. The helpers keep no state between calls.
 */
#include "qorvan/rtl/Object.hpp"

#include <typeinfo>

#if !defined(_MSC_VER)
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#endif

#include "rtl/internal/ClassName.hpp"

namespace qorvan::rtl_internal {

std::string after_last_scope(std::string_view AName) {
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < AName.size(); ++i) {
    const char c = AName[i];
    if (c == '<') {
      ++depth;
    } else if (c == '>') {
      --depth;
    } else if (depth == 0 && c == ':' && i + 1 < AName.size() && AName[i + 1] == ':') {
      // For "a::TFoo<b::TBar>" start moves to 3, and the later "::" is passed over because depth
      // is 1 there.
      start = i + 2;
      ++i;
    }
  }
  return std::string(AName.substr(start));
}

std::string without_msvc_type_keywords(std::string_view AName) {
  static constexpr std::string_view kKeywords[] = {"class ", "struct ", "union ", "enum "};
  std::string out;
  out.reserve(AName.size());
  std::size_t i = 0;
  while (i < AName.size()) {
    // Testing only where a type can begin keeps an identifier that merely ends in a keyword, such
    // as "subclass ", whole.
    const bool type_begins = i == 0 || AName[i - 1] == '<' || AName[i - 1] == ',' || AName[i - 1] == ' ';
    bool skipped = false;
    if (type_begins) {
      for (const std::string_view keyword : kKeywords) {
        if (AName.substr(i, keyword.size()) == keyword) {
          i += keyword.size();
          skipped = true;
          break;
        }
      }
    }
    if (!skipped) out += AName[i++];
  }
  return out;
}

std::string unqualified_class_name(const std::type_info& AInfo) {
#if defined(_MSC_VER)
  // The MSVC runtime's name() is already readable ("class a::b::TFoo").
  return after_last_scope(without_msvc_type_keywords(AInfo.name()));
#else
  const char* const mangled = AInfo.name();
  int status = 0;
  // The demangler allocates its result with malloc, so it is released with free, after
  // after_last_scope has copied the text. If demangling fails, the mangled name is used instead.
  const std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
  return after_last_scope((status == 0 && demangled) ? demangled.get() : mangled);
#endif
}

}  // namespace qorvan::rtl_internal

namespace qorvan::rtl {

TObject::~TObject() = default;

std::string TObject::ClassName() const {
  return rtl_internal::unqualified_class_name(typeid(*this));
}

}  // namespace qorvan::rtl
