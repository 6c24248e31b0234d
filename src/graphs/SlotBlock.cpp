#include "SlotBlock.hpp"

#include <algorithm>
#include <memory>

#include "rtl/internal/ExactType.hpp"

namespace qorvan::detail {

namespace {

// The lists start at the first multiple of their alignment past the header.
constexpr std::size_t kListsAt =
    (sizeof(TSlotBlock) + alignof(TPooledVertexIdList) - 1) / alignof(TPooledVertexIdList) *
    alignof(TPooledVertexIdList);

}  // namespace

void TPooledVertexIdList::operator delete(TPooledVertexIdList* AList,
                                          std::destroying_delete_t) noexcept {
  TSlotBlock& block = AList->Block();
  AList->~TPooledVertexIdList();
  block.Release(1);
}

void TSlotBlock::Release(std::size_t ACount) noexcept {
  if (FLive.fetch_sub(ACount, std::memory_order_acq_rel) != ACount) return;
  this->~TSlotBlock();
  ::operator delete(static_cast<void*>(this));
}

void TSlotBlock::FreeLists(rtl::TObjectList<CycleFinder::TVertexIdList>& AList) noexcept {
  TSlotBlock* run = nullptr;  // block of the pending run
  std::size_t pending = 0;
  for (std::int32_t i = AList.Count() - 1; i >= 0; --i) {
    std::unique_ptr<CycleFinder::TVertexIdList> list = AList.ExtractAt(i);
    if (list == nullptr) continue;
    const CycleFinder::TVertexIdList& item = *list;
    if (!rtl_internal::is_exactly<TPooledVertexIdList>(item)) continue;  // freed by list
    auto* const pooled = static_cast<TPooledVertexIdList*>(list.release());
    TSlotBlock* const block = &pooled->Block();
    pooled->~TPooledVertexIdList();
    if (block != run) {
      if (run != nullptr) run->Release(pending);
      run = block;
      pending = 0;
    }
    ++pending;
  }
  if (run != nullptr) run->Release(pending);
}

void TSlotBlock::AppendLists(rtl::TObjectList<CycleFinder::TVertexIdList>& AList,
                             std::int32_t ACount) {
  for (std::int32_t done = 0; done < ACount; done += kSlots) {
    append_block(AList, std::min(kSlots, ACount - done));
  }
}

void TSlotBlock::append_block(rtl::TObjectList<CycleFinder::TVertexIdList>& AList,
                              std::int32_t ACount) {
  const auto count = static_cast<std::size_t>(ACount);
  std::byte* const raw = static_cast<std::byte*>(
      ::operator new(kListsAt + count * sizeof(TPooledVertexIdList)));
  // The block holds one count of its own while lists are being made, so an
  // Add that raises (its list is then freed) cannot free it early.
  TSlotBlock* const block = ::new (raw) TSlotBlock(count + 1);
  std::size_t made = 0;
  struct TUnmade {
    TSlotBlock* Block;
    const std::size_t& Made;
    std::size_t Count;
    ~TUnmade() { Block->Release(Count - Made + 1); }
  } const unmade{block, made, count};
  while (made < count) {
    auto* const list = ::new (raw + kListsAt + made * sizeof(TPooledVertexIdList))
        TPooledVertexIdList(*block);
    ++made;  // from here the list gives its count back itself, even if Add raises
    AList.Add(std::unique_ptr<CycleFinder::TVertexIdList>(list));
  }
}

}  // namespace qorvan::detail
