// The replacement of the global operator new family behind AllocFault.hpp.
// Blocks come from malloc (aligned ones from an over-allocated malloc block
// that records its start just below the aligned address), so AddressSanitizer
// and LeakSanitizer, which intercept malloc, still track every block.
#include "support/AllocFault.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace qorvan::test_support {

namespace {

// Constant-initialised: usable from the first allocation of every thread.
thread_local std::int64_t t_allocations = 0;
// A block freed on another thread than the one that allocated it lowers the count there, so a
// thread's value can be negative.
thread_local std::int64_t t_live = 0;
thread_local std::int64_t t_countdown = 0;  // 0: disarmed
// Stays set until the next arm or disarm, so an injected failure is noticed even if the code under
// test swallowed it.
thread_local bool t_injected = false;

// False when this allocation is the armed one.
bool may_allocate() noexcept {
  // Counts requests, including the one made to fail, whereas t_live counts only blocks handed out.
  ++t_allocations;
  // Armed with 2, the first request takes the countdown to 1 and passes, and the second takes it
  // to 0 and fails. At 0 the left test stops further decrements.
  if (t_countdown > 0 && --t_countdown == 0) {
    t_injected = true;
    return false;
  }
  return true;
}

void* plain_alloc(std::size_t ASize) noexcept {
  if (!may_allocate()) return nullptr;
  // malloc(0) may return null, which throwing() would take for exhausted memory, so at least one
  // byte is requested.
  void* const p = std::malloc(ASize == 0 ? 1 : ASize);
  if (p != nullptr) ++t_live;
  return p;
}

void* aligned_alloc_block(std::size_t ASize, std::size_t AAlign) noexcept {
  if (!may_allocate()) return nullptr;
  // Smaller alignments are raised so that the slot for the saved pointer is itself aligned.
  if (AAlign < sizeof(void*)) AAlign = sizeof(void*);
  // Without this test the sum below could wrap and malloc would return a block far too small.
  if (ASize > SIZE_MAX - AAlign - sizeof(void*)) return nullptr;
  void* const raw = std::malloc(ASize + AAlign + sizeof(void*));
  if (raw == nullptr) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*);
  // Rounds up to the alignment, which must be a power of two for the mask to work. With 8-byte
  // pointers, raw 0x1010 and alignment 64, start is 0x1018, aligned is 0x1040 and raw is stored at
  // 0x1038.
  const std::uintptr_t aligned = (start + AAlign - 1) & ~(std::uintptr_t{AAlign} - 1);
  std::memcpy(reinterpret_cast<void*>(aligned - sizeof(void*)), &raw, sizeof(void*));
  ++t_live;
  return reinterpret_cast<void*>(aligned);
}

void plain_free(void* APtr) noexcept {
  if (APtr == nullptr) return;
  --t_live;
  std::free(APtr);
}

void aligned_free(void* APtr) noexcept {
  if (APtr == nullptr) return;
  --t_live;
  void* raw = nullptr;
  // Reads the block start stored by aligned_alloc_block. A pointer from plain_alloc has no such
  // slot, so the two kinds must not be mixed.
  std::memcpy(&raw, static_cast<char*>(APtr) - sizeof(void*), sizeof(void*));
  std::free(raw);
}

void* throwing(void* APtr) {
  if (APtr == nullptr) throw std::bad_alloc();
  return APtr;
}

}  // namespace

std::int64_t AllocationCount() noexcept { return t_allocations; }
std::int64_t LiveAllocations() noexcept { return t_live; }

void ArmAllocationFailure(std::int64_t AAfter) noexcept {
  t_injected = false;
  // Zero or a negative count leaves the failure disarmed, which gives a run with nothing failing.
  t_countdown = AAfter < 0 ? 0 : AAfter;
}

bool DisarmAllocationFailure() noexcept {
  t_countdown = 0;
  // Read before the flag is cleared, so a second call in a row returns false.
  const bool injected = t_injected;
  t_injected = false;
  return injected;
}

}  // namespace qorvan::test_support

namespace ts = qorvan::test_support;

// NOLINTBEGIN(misc-new-delete-overloads)
void* operator new(std::size_t ASize) { return ts::throwing(ts::plain_alloc(ASize)); }
void* operator new[](std::size_t ASize) { return ts::throwing(ts::plain_alloc(ASize)); }
void* operator new(std::size_t ASize, const std::nothrow_t&) noexcept {
  return ts::plain_alloc(ASize);
}
void* operator new[](std::size_t ASize, const std::nothrow_t&) noexcept {
  return ts::plain_alloc(ASize);
}
void* operator new(std::size_t ASize, std::align_val_t AAlign) {
  return ts::throwing(ts::aligned_alloc_block(ASize, static_cast<std::size_t>(AAlign)));
}
void* operator new[](std::size_t ASize, std::align_val_t AAlign) {
  return ts::throwing(ts::aligned_alloc_block(ASize, static_cast<std::size_t>(AAlign)));
}
void* operator new(std::size_t ASize, std::align_val_t AAlign, const std::nothrow_t&) noexcept {
  return ts::aligned_alloc_block(ASize, static_cast<std::size_t>(AAlign));
}
void* operator new[](std::size_t ASize, std::align_val_t AAlign, const std::nothrow_t&) noexcept {
  return ts::aligned_alloc_block(ASize, static_cast<std::size_t>(AAlign));
}

void operator delete(void* APtr) noexcept { ts::plain_free(APtr); }
void operator delete[](void* APtr) noexcept { ts::plain_free(APtr); }
// The size is ignored because free needs only the pointer.
void operator delete(void* APtr, std::size_t) noexcept { ts::plain_free(APtr); }
void operator delete[](void* APtr, std::size_t) noexcept { ts::plain_free(APtr); }
// The language calls the nothrow forms when a constructor throws inside a nothrow new expression.
void operator delete(void* APtr, const std::nothrow_t&) noexcept { ts::plain_free(APtr); }
void operator delete[](void* APtr, const std::nothrow_t&) noexcept { ts::plain_free(APtr); }
// Each form with an alignment must end in aligned_free, since its pointer is not the one malloc
// returned.
void operator delete(void* APtr, std::align_val_t) noexcept { ts::aligned_free(APtr); }
void operator delete[](void* APtr, std::align_val_t) noexcept { ts::aligned_free(APtr); }
void operator delete(void* APtr, std::size_t, std::align_val_t) noexcept { ts::aligned_free(APtr); }
void operator delete[](void* APtr, std::size_t, std::align_val_t) noexcept {
  ts::aligned_free(APtr);
}
void operator delete(void* APtr, std::align_val_t, const std::nothrow_t&) noexcept {
  ts::aligned_free(APtr);
}
void operator delete[](void* APtr, std::align_val_t, const std::nothrow_t&) noexcept {
  ts::aligned_free(APtr);
}
// NOLINTEND(misc-new-delete-overloads)
