#ifndef QORVAN_RTL_OBJECTLIST_HPP
#define QORVAN_RTL_OBJECTLIST_HPP

#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "qorvan/rtl/List.hpp"

namespace qorvan::rtl {

/// List that owns its items: Add takes ownership, Delete/Clear/destruction
/// free, Extract hands an item back to the caller. Indexing is checked like
/// TList. Items may be null. Not copyable.
template <typename T>
class TObjectList {
 public:
  TObjectList() = default;
  TObjectList(const TObjectList&) = delete;
  TObjectList& operator=(const TObjectList&) = delete;
  /// Move: takes the items and their ownership.
  TObjectList(TObjectList&&) noexcept = default;
  /// Move assignment: frees the own items, then takes the other's.
  TObjectList& operator=(TObjectList&&) noexcept = default;
  virtual ~TObjectList() = default;

  /// Number of items (null items included).
  [[nodiscard]] std::int32_t Count() const noexcept {
    return static_cast<std::int32_t>(FItems.size());
  }
  /// Shrinking frees the dropped items; growing appends null items.
  void SetCount(std::int32_t ACount) {
    if (ACount < 0) detail::raise_out_of_range();
    FItems.resize(static_cast<std::size_t>(ACount));
  }
  /// Reserved room in items (at most 2^31 - 1).
  [[nodiscard]] std::int32_t Capacity() const noexcept {
    return static_cast<std::int32_t>(
        std::min<std::size_t>(FItems.capacity(), std::numeric_limits<std::int32_t>::max()));
  }
  /// Reserves room (growing only; a value below Count raises).
  void SetCapacity(std::int32_t ACapacity) {
    if (ACapacity < Count()) detail::raise_out_of_range();
    FItems.reserve(static_cast<std::size_t>(ACapacity));
  }

  /// The item at AIndex (checked), still owned by the list.
  [[nodiscard]] T* operator[](std::int32_t AIndex) const { return FItems[checked(AIndex)].get(); }
  /// The item at AIndex (checked), still owned by the list.
  [[nodiscard]] T* Items(std::int32_t AIndex) const { return FItems[checked(AIndex)].get(); }
  /// The first item; an empty list raises.
  [[nodiscard]] T* First() const { return (*this)[0]; }
  /// The last item; an empty list raises.
  [[nodiscard]] T* Last() const { return (*this)[Count() - 1]; }

  /// Takes ownership of AItem and returns its index.
  std::int32_t Add(std::unique_ptr<T> AItem) {
    check_size(FItems.size() + 1);
    FItems.push_back(std::move(AItem));
    return Count() - 1;
  }
  /// Takes ownership of AItem (0 <= AIndex <= Count, else raises and frees
  /// nothing but AItem).
  void Insert(std::int32_t AIndex, std::unique_ptr<T> AItem) {
    if (AIndex < 0 || AIndex > Count()) detail::raise_out_of_range();
    check_size(FItems.size() + 1);
    FItems.insert(FItems.begin() + AIndex, std::move(AItem));
  }
  /// Frees and removes the item at AIndex.
  void Delete(std::int32_t AIndex) {
    FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(checked(AIndex)));
  }
  /// Frees and removes every item.
  void Clear() noexcept { FItems.clear(); }
  /// Removes the item at AIndex without freeing it and hands it back.
  [[nodiscard]] std::unique_ptr<T> ExtractAt(std::int32_t AIndex) {
    const std::size_t at = checked(AIndex);
    std::unique_ptr<T> out = std::move(FItems[at]);
    FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(at));
    return out;
  }
  /// Removes AItem without freeing it and hands it back; null if absent.
  [[nodiscard]] std::unique_ptr<T> Extract(const T* AItem) {
    const std::int32_t at = IndexOf(AItem);
    return at < 0 ? nullptr : ExtractAt(at);
  }
  /// Frees and removes AItem; returns its former index or -1.
  std::int32_t Remove(const T* AItem) {
    const std::int32_t at = IndexOf(AItem);
    if (at >= 0) Delete(at);
    return at;
  }
  /// Reverses the order of the items.
  void Reverse() { std::reverse(FItems.begin(), FItems.end()); }

  /// Index of the first item that is AItem (by address), or -1.
  [[nodiscard]] std::int32_t IndexOf(const T* AItem) const {
    for (std::size_t i = 0; i < FItems.size(); ++i) {
      if (FItems[i].get() == AItem) return static_cast<std::int32_t>(i);
    }
    return -1;
  }
  /// True when AItem (by address) is in the list.
  [[nodiscard]] bool Contains(const T* AItem) const { return IndexOf(AItem) >= 0; }

  /// Iterates the items as T* (the list keeps ownership).
  class const_iterator {
   public:
    /// Forward iterator.
    using iterator_category = std::forward_iterator_tag;
    /// Items are T*.
    using value_type = T*;
    /// Distance between iterators.
    using difference_type = std::ptrdiff_t;
    /// Pointer to an item.
    using pointer = T* const*;
    /// An item (T*, by value).
    using reference = T*;
    /// A singular iterator.
    const_iterator() = default;
    /// An iterator at AIt.
    explicit const_iterator(typename std::vector<std::unique_ptr<T>>::const_iterator AIt)
        : FIt(AIt) {}
    /// The item (T*), still owned by the list.
    T* operator*() const { return FIt->get(); }
    /// Next item.
    const_iterator& operator++() { ++FIt; return *this; }
    /// Next item; returns the old position.
    const_iterator operator++(int) { auto old = *this; ++FIt; return old; }
    /// Same position.
    friend bool operator==(const const_iterator&, const const_iterator&) = default;

   private:
    typename std::vector<std::unique_ptr<T>>::const_iterator FIt;
  };
  /// Iterator to the first item.
  [[nodiscard]] const_iterator begin() const noexcept { return const_iterator(FItems.begin()); }
  /// Past-the-end iterator.
  [[nodiscard]] const_iterator end() const noexcept { return const_iterator(FItems.end()); }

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

  std::vector<std::unique_ptr<T>> FItems;
};

}  // namespace qorvan::rtl

#endif
