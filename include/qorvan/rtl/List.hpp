#ifndef QORVAN_RTL_LIST_HPP
#define QORVAN_RTL_LIST_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <vector>

#include "qorvan/rtl/Exceptions.hpp"

namespace qorvan::rtl {

// Raises EArgumentOutOfRangeException. Exported and called from the inline
// members below, which hosts compile into their own code, so its name is
// part of the binary interface and stays in rtl::detail (not an internal
// namespace).
namespace detail {
[[noreturn]] QORVAN_API void raise_out_of_range();
}  // namespace detail

/// Growable list with checked access: every index, count and range outside
/// the list raises EArgumentOutOfRangeException and leaves the list as it
/// was. Copies like a vector; lists are derived from, hence the virtual
/// destructor. Indexes and counts are 32-bit, as callers pass them.
template <typename T>
class TList {
 public:
  /// Type of the items.
  using value_type = T;
  /// Reference to an item.
  using reference = typename std::vector<T>::reference;
  /// Reference to a const item.
  using const_reference = typename std::vector<T>::const_reference;
  /// Iterator over the items.
  using iterator = typename std::vector<T>::iterator;
  /// Iterator over the const items.
  using const_iterator = typename std::vector<T>::const_iterator;

  /// An empty list.
  TList() = default;
  /// A list of the given items; more than 2^31 - 1 items raise.
  TList(std::initializer_list<T> AItems) : FItems(AItems) { check_size(FItems.size()); }
  /// Copy: the items are copied.
  TList(const TList&) = default;
  /// Move: takes the items, leaving AOther empty.
  TList(TList&&) noexcept = default;
  /// Copy assignment: replaces the items with copies.
  TList& operator=(const TList&) = default;
  /// Move assignment: takes the items of the other list.
  TList& operator=(TList&&) noexcept = default;
  virtual ~TList() = default;

  /// Number of items.
  [[nodiscard]] std::int32_t Count() const noexcept {
    return static_cast<std::int32_t>(FItems.size());
  }
  /// Grows with default values or shrinks; a negative count raises.
  void SetCount(std::int32_t ACount) {
    if (ACount < 0) detail::raise_out_of_range();
    FItems.resize(static_cast<std::size_t>(ACount));
  }
  /// Reserved room in items (at most 2^31 - 1).
  [[nodiscard]] std::int32_t Capacity() const noexcept {
    return static_cast<std::int32_t>(
        std::min<std::size_t>(FItems.capacity(), std::numeric_limits<std::int32_t>::max()));
  }
  /// Sets the reserved room; below Count raises.
  void SetCapacity(std::int32_t ACapacity) {
    if (ACapacity < Count()) detail::raise_out_of_range();
    const auto want = static_cast<std::size_t>(ACapacity);
    if (want > FItems.capacity()) {
      FItems.reserve(want);
    } else if (want < FItems.capacity()) {
      std::vector<T> shrunk;
      shrunk.reserve(want);
      shrunk.assign(FItems.begin(), FItems.end());
      FItems.swap(shrunk);
    }
  }

  /// Checked item access: 0 <= AIndex < Count, else raises.
  [[nodiscard]] reference operator[](std::int32_t AIndex) { return FItems[checked(AIndex)]; }
  /// Checked item access on a const list.
  [[nodiscard]] const_reference operator[](std::int32_t AIndex) const {
    return FItems[checked(AIndex)];
  }
  /// Checked item access (the platform's Items property).
  [[nodiscard]] reference Items(std::int32_t AIndex) { return FItems[checked(AIndex)]; }
  /// Checked item access on a const list.
  [[nodiscard]] const_reference Items(std::int32_t AIndex) const {
    return FItems[checked(AIndex)];
  }
  /// The first item; an empty list raises.
  [[nodiscard]] reference First() { return (*this)[0]; }
  /// The first item of a const list; an empty list raises.
  [[nodiscard]] const_reference First() const { return (*this)[0]; }
  /// The last item; an empty list raises.
  [[nodiscard]] reference Last() { return (*this)[Count() - 1]; }
  /// The last item of a const list; an empty list raises.
  [[nodiscard]] const_reference Last() const { return (*this)[Count() - 1]; }

  /// Appends and returns the new item's index.
  std::int32_t Add(const T& AValue) {
    check_size(FItems.size() + 1);
    FItems.push_back(AValue);
    return Count() - 1;
  }
  /// Appends the items of AOther in order (AOther may be this list).
  void AddRange(const TList& AOther) {
    check_size(FItems.size() + AOther.FItems.size());
    if (&AOther == this) {
      // Inserting a vector's own range into it is not allowed: copy first.
      const std::vector<T> copy = FItems;
      FItems.insert(FItems.end(), copy.begin(), copy.end());
      return;
    }
    FItems.insert(FItems.end(), AOther.FItems.begin(), AOther.FItems.end());
  }
  /// Inserts before AIndex; 0 <= AIndex <= Count, else raises.
  void Insert(std::int32_t AIndex, const T& AValue) {
    if (AIndex < 0 || AIndex > Count()) detail::raise_out_of_range();
    check_size(FItems.size() + 1);
    FItems.insert(FItems.begin() + AIndex, AValue);
  }
  /// Removes the item at AIndex; 0 <= AIndex < Count, else raises.
  void Delete(std::int32_t AIndex) {
    FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(checked(AIndex)));
  }
  /// Removes ACount items from AIndex; a negative argument or a range that
  /// leaves the list raises.
  void DeleteRange(std::int32_t AIndex, std::int32_t ACount) {
    if (AIndex < 0 || ACount < 0 ||
        static_cast<std::int64_t>(AIndex) + ACount > Count()) {
      detail::raise_out_of_range();
    }
    FItems.erase(FItems.begin() + AIndex, FItems.begin() + AIndex + ACount);
  }
  /// Removes the first item equal to AValue; returns its former index or -1.
  std::int32_t Remove(const T& AValue) {
    const std::int32_t at = IndexOf(AValue);
    if (at >= 0) Delete(at);
    return at;
  }
  /// Swaps the items at two indexes (both checked).
  void Exchange(std::int32_t AIndex1, std::int32_t AIndex2) {
    const std::size_t a = checked(AIndex1);
    const std::size_t b = checked(AIndex2);
    if (a == b) return;
    T tmp = FItems[a];
    FItems[a] = FItems[b];
    FItems[b] = tmp;
  }
  /// Removes every item.
  void Clear() noexcept { FItems.clear(); }
  /// Reverses the order of the items.
  void Reverse() { std::reverse(FItems.begin(), FItems.end()); }
  /// Sorts ascending with operator< (unstable, like the platform's sort).
  void Sort() { std::sort(FItems.begin(), FItems.end()); }

  /// True when an item equals AValue.
  [[nodiscard]] bool Contains(const T& AValue) const { return IndexOf(AValue) >= 0; }
  /// Index of the first item equal to AValue, or -1.
  [[nodiscard]] std::int32_t IndexOf(const T& AValue) const {
    const auto it = std::find(FItems.begin(), FItems.end(), AValue);
    return it == FItems.end() ? -1 : static_cast<std::int32_t>(it - FItems.begin());
  }

  /// Iterator to the first item (iteration in order, range-based for).
  [[nodiscard]] iterator begin() noexcept { return FItems.begin(); }
  /// Past-the-end iterator.
  [[nodiscard]] iterator end() noexcept { return FItems.end(); }
  /// Iterator to the first item of a const list.
  [[nodiscard]] const_iterator begin() const noexcept { return FItems.begin(); }
  /// Past-the-end iterator of a const list.
  [[nodiscard]] const_iterator end() const noexcept { return FItems.end(); }

  /// The items as a vector (read-only view of the storage).
  [[nodiscard]] const std::vector<T>& Vector() const noexcept { return FItems; }

  /// Same count and equal items in the same order.
  friend bool operator==(const TList& A, const TList& B) { return A.FItems == B.FItems; }

 private:
  [[nodiscard]] std::size_t checked(std::int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) detail::raise_out_of_range();
    return static_cast<std::size_t>(AIndex);
  }
  static void check_size(std::size_t ANew) {
    if (ANew > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
      detail::raise_out_of_range();
    }
  }

  std::vector<T> FItems;
};

}  // namespace qorvan::rtl

#endif
