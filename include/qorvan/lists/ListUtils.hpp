#ifndef QORVAN_LISTS_LISTUTILS_HPP
#define QORVAN_LISTS_LISTUTILS_HPP

#include <cstdint>
#include <memory>

#include "qorvan/export.h"
#include "qorvan/rtl/List.hpp"
#include "qorvan/rtl/Object.hpp"

namespace qorvan::Container {

/// Factories for index and flag lists and an equality test for integer
/// lists; never instantiated. Each factory returns a new list the caller owns.
class QORVAN_API TListUtils : public rtl::TObject {
 public:
  TListUtils() = delete;

  /// A list of Count items holding 0, 1, ..., Count - 1. A negative Count
  /// raises rtl::EArgumentOutOfRangeException. O(Count).
  [[nodiscard]] static std::unique_ptr<rtl::TList<std::int32_t>> CreateOrderList(
      std::int32_t Count);
  /// A list of Count items, all false. A negative Count raises
  /// rtl::EArgumentOutOfRangeException. O(Count).
  [[nodiscard]] static std::unique_ptr<rtl::TList<bool>> CreateFalseList(std::int32_t Count);
  /// True when both are null, or both are non-null with the same count and
  /// the same items in the same order (two empty lists are equal); false when
  /// exactly one is null. Never raises. O(Count).
  [[nodiscard]] static bool Equals(const rtl::TList<std::int32_t>* Left,
                                   const rtl::TList<std::int32_t>* Right) noexcept;
};

/// Declared utility class without members.
class QORVAN_API TArrayUtils : public rtl::TObject {
 public:
  TArrayUtils() = default;
  ~TArrayUtils() override;
  /// Copy (member-wise).
  TArrayUtils(const TArrayUtils&) = default;
  /// Copy assignment (member-wise).
  TArrayUtils& operator=(const TArrayUtils&) = default;
};

/// Declared utility class without members.
class QORVAN_API TCollectionUtils : public rtl::TObject {
 public:
  TCollectionUtils() = default;
  ~TCollectionUtils() override;
  /// Copy (member-wise).
  TCollectionUtils(const TCollectionUtils&) = default;
  /// Copy assignment (member-wise).
  TCollectionUtils& operator=(const TCollectionUtils&) = default;
};

/// Declared utility class without members.
class QORVAN_API TDictUtils : public rtl::TObject {
 public:
  TDictUtils() = default;
  ~TDictUtils() override;
  /// Copy (member-wise).
  TDictUtils(const TDictUtils&) = default;
  /// Copy assignment (member-wise).
  TDictUtils& operator=(const TDictUtils&) = default;
};

}  // namespace qorvan::Container

#endif
