#include "qorvan/rtl/Object.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "rtl/internal/ClassName.hpp"

namespace qorvan::rtl_internal {

std::string unqualified_class_name(const std::type_info& AInfo) {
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

}  // namespace qorvan::rtl_internal

namespace qorvan::rtl {

TObject::~TObject() = default;

std::string TObject::ClassName() const {
  return rtl_internal::unqualified_class_name(typeid(*this));
}

}  // namespace qorvan::rtl
