#ifndef QORVAN_SRC_RTL_INTERNAL_CLASSNAME_HPP
#define QORVAN_SRC_RTL_INTERNAL_CLASSNAME_HPP

#include <string>
#include <typeinfo>

namespace qorvan::rtl_internal {

/// The unqualified name of a class ("TSBTree", not
/// "qorvan::TreeAlgorithm::TSBTree"): the demangled name after the last
/// "::" outside template arguments.
std::string unqualified_class_name(const std::type_info& AInfo);

}  // namespace qorvan::rtl_internal

#endif
