/*
 * Builds pre-filled lists that the caller owns through the returned pointer, and compares integer
 * lists by content, with nulls allowed.
 */
#include "qorvan/lists/ListUtils.hpp"

#include <numeric>

namespace qorvan::Container {

std::unique_ptr<rtl::TList<std::int32_t>> TListUtils::CreateOrderList(std::int32_t Count) {
  auto list = std::make_unique<rtl::TList<std::int32_t>>();
  list->SetCount(Count);
  // Each item equals its own index: a Count of 3 gives 0, 1, 2.
  std::iota(list->begin(), list->end(), std::int32_t{0});
  return list;
}

std::unique_ptr<rtl::TList<bool>> TListUtils::CreateFalseList(std::int32_t Count) {
  auto list = std::make_unique<rtl::TList<bool>>();
  list->SetCount(Count);  // new items are false
  return list;
}

bool TListUtils::Equals(const rtl::TList<std::int32_t>* Left,
                        const rtl::TList<std::int32_t>* Right) noexcept {
  // Two nulls are equal, one null alone is not; past this line both pointers can be dereferenced.
  if (Left == nullptr || Right == nullptr) return Left == Right;
  return Left->Vector() == Right->Vector();
}

TArrayUtils::~TArrayUtils() = default;
TCollectionUtils::~TCollectionUtils() = default;
TDictUtils::~TDictUtils() = default;

}  // namespace qorvan::Container
