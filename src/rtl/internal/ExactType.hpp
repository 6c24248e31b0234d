#ifndef QORVAN_SRC_RTL_INTERNAL_EXACTTYPE_HPP
#define QORVAN_SRC_RTL_INTERNAL_EXACTTYPE_HPP

#include <typeinfo>

namespace qorvan::rtl_internal {

/// True when AObject's dynamic class is exactly T, for the fast paths keyed
/// on one library class. Compares the type_info objects by address: T has an
/// out-of-line virtual in this library, so its type_info lives here only and
/// equal classes give one address (a miss would only send the caller down
/// its general path). It also keeps std::type_info::operator== out of the
/// exported symbols of unoptimised builds.
template <class T, class U>
[[nodiscard]] bool is_exactly(const U& AObject) noexcept {
  return &typeid(AObject) == &typeid(T);
}

}  // namespace qorvan::rtl_internal

#endif
