#ifndef QORVAN_SRC_GRAPHS_SLOTBLOCK_HPP
#define QORVAN_SRC_GRAPHS_SLOTBLOCK_HPP

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

#include "qorvan/graphs/DirectedGraph.hpp"

namespace qorvan::graphs_internal {

class TSlotBlock;

// An adjacency list that lives in a TSlotBlock. It is an ordinary
// TVertexIdList to everyone; only delete differs: it destroys the list and
// hands its place back to the block, which is freed with its last list. So
// a slot may be deleted wherever and whenever a separately allocated one
// could be.
class TPooledVertexIdList final : public CycleFinder::TVertexIdList {
 public:
  explicit TPooledVertexIdList(TSlotBlock& ABlock) noexcept : FBlock(&ABlock) {}
  TPooledVertexIdList(const TPooledVertexIdList&) = delete;
  TPooledVertexIdList& operator=(const TPooledVertexIdList&) = delete;
  ~TPooledVertexIdList() override = default;

  // Made only in place, inside a block (::new (place)).
  static void* operator new(std::size_t) = delete;
  static void operator delete(TPooledVertexIdList* AList, std::destroying_delete_t) noexcept;

  // The block holding this list.
  [[nodiscard]] TSlotBlock& Block() const noexcept { return *FBlock; }

 private:
  TSlotBlock* FBlock;
};

// One allocation holding up to kSlots empty adjacency lists, so that a graph
// of N slots makes N / kSlots allocations for its lists instead of N. The
// block counts its live lists and frees itself when the count drops to zero
// (atomically: a list may be freed by another thread than its block's
// graph). Blocks stay small enough for the heap (about 40 KiB), which keeps
// them out of mmap and its page faults.
class TSlotBlock {
 public:
  static constexpr std::int32_t kSlots = 1024;

  // Appends ACount new empty lists to AList, kSlots per block. Room for them
  // must be reserved in AList. On bad_alloc AList keeps the lists appended
  // so far.
  static void AppendLists(rtl::TObjectList<CycleFinder::TVertexIdList>& AList,
                          std::int32_t ACount);

  // Frees the lists of AList from the last to the first, leaving it empty.
  // Lists from blocks give their places back once per run of neighbours
  // from the same block, not once each.
  static void FreeLists(rtl::TObjectList<CycleFinder::TVertexIdList>& AList) noexcept;

  // Gives back ACount lists already destroyed; the last one frees the block.
  void Release(std::size_t ACount) noexcept;

  TSlotBlock(const TSlotBlock&) = delete;
  TSlotBlock& operator=(const TSlotBlock&) = delete;

 private:
  explicit TSlotBlock(std::size_t ALive) noexcept : FLive(ALive) {}
  ~TSlotBlock() = default;

  // Appends ACount (1 to kSlots) lists from one new block.
  static void append_block(rtl::TObjectList<CycleFinder::TVertexIdList>& AList,
                           std::int32_t ACount);

  std::atomic<std::size_t> FLive;
};

}  // namespace qorvan::graphs_internal

#endif
