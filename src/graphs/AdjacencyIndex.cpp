#include "AdjacencyIndex.hpp"

#include <algorithm>
#include <utility>

namespace qorvan::detail {

namespace {

constexpr std::uint32_t kMinTable = 64;

// Fibonacci hashing: the top bits of key * 2^32 / phi.
[[nodiscard]] inline std::uint32_t bucket_of(std::int32_t AKey, std::uint32_t AShift) noexcept {
  return (static_cast<std::uint32_t>(AKey) * 0x9E3779B1U) >> AShift;
}

// The smallest power of two >= kMinTable that holds ACount keys and one
// more below a load of one half.
[[nodiscard]] std::uint32_t table_for(std::size_t ACount) {
  std::uint32_t size = kMinTable;
  while (size < 2 * (ACount + 2)) size *= 2;
  return size;
}

}  // namespace

TAdjacencyIndex::TSet& TAdjacencyIndex::set_of(std::int32_t ASlot) {
  const auto at = static_cast<std::size_t>(ASlot);
  if (at >= FSetOf.size()) FSetOf.resize(std::max(at + 1, FSetOf.size() * 2), -1);
  if (FSetOf[at] < 0) {
    FSets.emplace_back();
    FSetOf[at] = static_cast<std::int32_t>(FSets.size() - 1);
  }
  return FSets[static_cast<std::size_t>(FSetOf[at])];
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

void TAdjacencyIndex::resize(TSet& ASet, std::uint32_t ATableSize) {
  auto keys = std::make_unique<std::int32_t[]>(ATableSize);  // may throw: ASet unchanged
  std::fill_n(keys.get(), ATableSize, kEmpty);
  std::swap(keys, ASet.Keys);
  const std::uint32_t old_size = ASet.Mask + 1;
  ASet.Mask = ATableSize - 1;
  ASet.Shift = 32;
  for (std::uint32_t s = ATableSize; s > 1; s /= 2) --ASet.Shift;
  ASet.Size = 0;
  if (keys == nullptr) return;
  for (std::uint32_t i = 0; i < old_size; ++i) {
    if (keys[i] != kEmpty) place(ASet, keys[i]);
  }
}

void TAdjacencyIndex::rebuild(TSet& ASet, const std::vector<std::int32_t>& AItems) {
  ASet.Covered = 0;  // covers nothing until complete, should an allocation fail
  ASet.Data = nullptr;
  ASet.Keys.reset();
  ASet.Mask = 0;
  resize(ASet, table_for(AItems.size()));
  for (const std::int32_t v : AItems) {
    if (v >= 0) place(ASet, v);
  }
  ASet.Covered = AItems.size();
  ASet.Data = AItems.data();
  ASet.Front = AItems.front();
  ASet.Back = AItems.back();
}

void TAdjacencyIndex::catch_up(TSet& ASet, const std::vector<std::int32_t>& AItems) {
  const std::size_t wanted = ASet.Size + (AItems.size() - ASet.Covered);
  if (2 * (wanted + 1) > ASet.Mask + 1) resize(ASet, table_for(wanted));
  for (std::size_t i = ASet.Covered; i < AItems.size(); ++i) {
    if (AItems[i] >= 0) place(ASet, AItems[i]);
  }
  ASet.Covered = AItems.size();
  ASet.Back = AItems.back();
}

bool TAdjacencyIndex::Contains(std::int32_t ASlot, const std::vector<std::int32_t>& AItems,
                               std::int32_t ADest) {
  TSet& s = set_of(ASlot);
  const std::int32_t* const data = AItems.data();
  if (AItems.size() != s.Covered || data != s.Data || AItems.front() != s.Front ||
      AItems.back() != s.Back) {
    // Items appended behind the covered ones (AddEdgeNoErr, or a host's Add
    // without reallocation) are added; any other change rebuilds.
    if (data == s.Data && AItems.size() > s.Covered && s.Covered > 0 &&
        AItems.front() == s.Front && AItems[s.Covered - 1] == s.Back) {
      catch_up(s, AItems);
    } else {
      rebuild(s, AItems);
    }
  }
  if (2 * (s.Size + 2) > s.Mask + 1) resize(s, 2 * (s.Mask + 1));
  std::uint32_t b = bucket_of(ADest, s.Shift);
  for (;;) {
    const std::int32_t key = s.Keys[b];
    if (key == ADest) return true;
    if (key == kEmpty) break;
    b = (b + 1) & s.Mask;
  }
  s.Probe = b;
  return false;
}

void TAdjacencyIndex::Appended(std::int32_t ASlot, const std::vector<std::int32_t>& AItems,
                               std::int32_t ADest) noexcept {
  TSet& s = FSets[static_cast<std::size_t>(FSetOf[static_cast<std::size_t>(ASlot)])];
  s.Keys[s.Probe] = ADest;
  ++s.Size;
  s.Covered = AItems.size();
  s.Data = AItems.data();
  s.Back = ADest;
}

}  // namespace qorvan::detail
