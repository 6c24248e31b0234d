#include "AdjacencyIndex.hpp"

#include <algorithm>
#include <utility>

namespace qorvan::detail {

namespace {

constexpr std::uint32_t kMinTable = 64;

// The smallest power of two >= kMinTable that holds ACount keys and two
// more below a load of one half.
[[nodiscard]] std::uint32_t table_for(std::size_t ACount) {
  std::uint32_t size = kMinTable;
  while (size < 2 * (ACount + 2)) size *= 2;
  return size;
}

}  // namespace

TAdjacencyIndex::TSet& TAdjacencyIndex::new_set(std::int32_t ASlot) {
  const auto at = static_cast<std::size_t>(ASlot);
  if (at >= FSetOf.size()) FSetOf.resize(std::max(at + 1, FSetOf.size() * 2), -1);
  FSets.emplace_back();
  FSetOf[at] = static_cast<std::int32_t>(FSets.size() - 1);
  return FSets.back();
}

void TAdjacencyIndex::place(TSet& ASet, std::int32_t AKey) noexcept {
  std::uint32_t b = bucket_of(AKey, ASet.Shift);
  while (ASet.Keys[b] != kEmpty) {
    if (ASet.Keys[b] == AKey) return;
    b = (b + 1) & ASet.Mask;
  }
  ASet.Keys[b] = AKey;
  ++ASet.Size;
}

// A table of ATable entries holding the non-negative items of AItems; ASet
// covers AItems afterwards. On an allocation failure ASet is unchanged.
void TAdjacencyIndex::rebuild(TSet& ASet, const std::vector<std::int32_t>& AItems,
                              std::uint32_t ATable) {
  auto keys = std::make_unique<std::int32_t[]>(ATable);
  std::fill_n(keys.get(), ATable, kEmpty);
  ASet.Keys = std::move(keys);
  ASet.Mask = ATable - 1;
  ASet.Shift = 32;
  for (std::uint32_t s = ATable; s > 1; s /= 2) --ASet.Shift;
  ASet.Size = 0;
  for (const std::int32_t v : AItems) {
    if (v >= 0) place(ASet, v);
  }
  ASet.Covered = AItems.size();
  ASet.Data = AItems.data();
  ASet.Front = AItems.front();
  ASet.Back = AItems.back();
}

void TAdjacencyIndex::grow(TSet& ASet, const std::vector<std::int32_t>& AItems) {
  // Reading the covered list is cheaper than walking the old table, which is
  // two to four times as long.
  rebuild(ASet, AItems, 2 * (ASet.Mask + 1));
}

void TAdjacencyIndex::resync(TSet& ASet, const std::vector<std::int32_t>& AItems) {
  // Items appended behind the covered ones at the same address
  // (AddEdgeNoErr, or a host's Add without reallocation) are added; any
  // other change rebuilds the set from the list.
  if (AItems.data() == ASet.Data && AItems.size() > ASet.Covered && ASet.Covered > 0 &&
      AItems.front() == ASet.Front && AItems[ASet.Covered - 1] == ASet.Back) {
    const std::size_t wanted = ASet.Size + (AItems.size() - ASet.Covered);
    if (2 * (wanted + 2) > ASet.Mask + 1) {
      rebuild(ASet, AItems, table_for(wanted));
      return;
    }
    for (std::size_t i = ASet.Covered; i < AItems.size(); ++i) {
      if (AItems[i] >= 0) place(ASet, AItems[i]);
    }
    ASet.Covered = AItems.size();
    ASet.Back = AItems.back();
    return;
  }
  rebuild(ASet, AItems, table_for(AItems.size()));
}

}  // namespace qorvan::detail
