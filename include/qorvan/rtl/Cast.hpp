#ifndef QORVAN_RTL_CAST_HPP
#define QORVAN_RTL_CAST_HPP

#include <type_traits>
#include <typeinfo>

#include "qorvan/rtl/Exceptions.hpp"

namespace qorvan::rtl {

/// Checked class conversion: a null pointer gives null; an object that is not
/// a T raises EInvalidCast.
template <typename T, typename U>
[[nodiscard]] T* As(U* AObject) {
  if (AObject == nullptr) return nullptr;
  // An object of exactly class T (the usual case) needs no walk of the
  // class hierarchy: its type_info is T's. The test compares addresses, so a
  // miss (a copy of T's type_info in another module) only takes the general
  // path below; a hit is never wrong.
  if constexpr (std::is_polymorphic_v<U> && requires { static_cast<T*>(AObject); }) {
    if (&typeid(*AObject) == &typeid(T)) return static_cast<T*>(AObject);
  }
  T* const out = dynamic_cast<T*>(AObject);
  if (out == nullptr) throw EInvalidCast();
  return out;
}

/// Reference form of As: an object that is not a T raises EInvalidCast.
template <typename T, typename U>
[[nodiscard]] T& As(U& AObject) {
  return *As<T>(&AObject);
}

}  // namespace qorvan::rtl

#endif
