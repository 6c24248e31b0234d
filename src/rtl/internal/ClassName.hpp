#ifndef QORVAN_SRC_RTL_INTERNAL_CLASSNAME_HPP
#define QORVAN_SRC_RTL_INTERNAL_CLASSNAME_HPP

#include <string>
#include <string_view>
#include <typeinfo>

namespace qorvan::rtl_internal {

/// The unqualified name of a class ("TSBTree", not
/// "qorvan::TreeAlgorithm::TSBTree"): the demangled name after the last
/// "::" outside template arguments.
std::string unqualified_class_name(const std::type_info& AInfo);

/// AName after its last "::" outside template arguments:
/// "a::b::TFoo<a::TBar>" gives "TFoo<a::TBar>".
std::string after_last_scope(std::string_view AName);

/// AName without the keywords that MSVC's type_info::name() writes before
/// each class, struct, union or enum type, wherever a type begins (at the
/// start, after "<", "," or a space): "class a::TFoo<struct a::TBar>" gives
/// "a::TFoo<a::TBar>", as the Itanium demangler spells it.
std::string without_msvc_type_keywords(std::string_view AName);

}  // namespace qorvan::rtl_internal

#endif
