#ifndef QORVAN_RTL_CAST_HPP
#define QORVAN_RTL_CAST_HPP

#include "qorvan/rtl/Exceptions.hpp"

namespace qorvan::rtl {

/// Checked class conversion: a null pointer gives null; an object that is not
/// a T raises EInvalidCast.
template <typename T, typename U>
[[nodiscard]] T* As(U* AObject) {
  if (AObject == nullptr) return nullptr;
  T* const out = dynamic_cast<T*>(AObject);
  if (out == nullptr) throw EInvalidCast();
  return out;
}

/// Reference form of As: an object that is not a T raises EInvalidCast.
template <typename T, typename U>
[[nodiscard]] T& As(U& AObject) {
  T* const out = dynamic_cast<T*>(&AObject);
  if (out == nullptr) throw EInvalidCast();
  return *out;
}

}  // namespace qorvan::rtl

#endif
