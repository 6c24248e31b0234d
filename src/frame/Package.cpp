#include "qorvan/Package.hpp"

#include <array>
#include <cstdint>

#include "frame/PackageState.hpp"
#include "numtext/FormatterTables.hpp"

namespace {

using qorvan::frame_internal::kNestingPinned;

// Nesting counters, one per own start-up/shut-down pair: start-up
// subtracts 1 and acts at -1, shut-down adds 1 and acts at 0. Plain
// integers: the host serialises the entry points.
//
// A counter saturates instead of overflowing. Once 2^31 start-ups are
// outstanding it is pinned at INT32_MIN for good: the number of start-ups
// beyond that is lost, so no count of shut-downs can prove that none is
// left, and the pair never shuts down (the formatter's tables then live
// until the process ends). At the other end, shut-downs called through the
// unit table without start-ups stop adding at INT32_MAX.
constexpr int kEntryCount = 8;
constinit std::array<std::int32_t, kEntryCount> g_nesting{};
// Initialize calls not yet matched by a Finalize, counted the same way
// (0 idle, -n pending, pinned at INT32_MIN).
constinit std::int32_t g_pending_initialize = 0;
constinit std::int32_t g_registered = 0;

template <int Index>
void unit_init() {
  std::int32_t& count = g_nesting[Index];
  if (count == kNestingPinned) return;
  if (--count != -1) return;
  if constexpr (Index == 0) {
    try {
      qorvan::numtext_internal::double_formatter_class_create();
    } catch (...) {
      ++count;  // not started: a later Initialize tries again
      throw;
    }
  }
}

template <int Index>
void unit_finit() {
  std::int32_t& count = g_nesting[Index];
  if (count == kNestingPinned || count == INT32_MAX) return;
  if (++count != 0) return;
  if constexpr (Index == 0) qorvan::numtext_internal::double_formatter_class_destroy();
}

// The module's own entries, in their fixed order. The six units have no
// work of their own; their pairs still keep the nesting count. The package
// unit has no routines.
constexpr std::array<QorvanUnitEntry, kEntryCount> kUnitEntries{{
    {&unit_init<0>, &unit_finit<0>},  // TDoubleFormatter class start-up/shut-down
    {&unit_init<1>, &unit_finit<1>},  // CADUtils
    {&unit_init<2>, &unit_finit<2>},  // Container
    {&unit_init<3>, &unit_finit<3>},  // CycleFinder
    {&unit_init<4>, &unit_finit<4>},  // KMPMatch
    {&unit_init<5>, &unit_finit<5>},  // MathAlgo
    {&unit_init<6>, &unit_finit<6>},  // TreeAlgorithm
    {nullptr, nullptr},               // qorvan (package unit)
}};

constexpr QorvanPackageUnitTable kUnitTable{kEntryCount, kUnitEntries.data()};

constexpr std::array<const char*, 2> kRequires{"tavrin", "rtl"};
constexpr std::array<const char*, 8> kContains{"qorvan",   "TreeAlgorithm", "Container",
                                               "SysInit",  "CADUtils",      "MathAlgo",
                                               "KMPMatch", "CycleFinder"};
constexpr std::array<const char*, kEntryCount> kEntryNames{
    "TDoubleFormatter", "CADUtils", "Container",     "CycleFinder",
    "KMPMatch",         "MathAlgo", "TreeAlgorithm", "qorvan"};

constexpr QorvanPackageInfo kPackageInfo{
    static_cast<int32_t>(kRequires.size()), kRequires.data(),
    static_cast<int32_t>(kContains.size()), kContains.data(),
    kEntryCount, kEntryNames.data()};

}  // namespace

namespace qorvan::frame_internal {

void set_unit_nesting(std::int32_t AValue) noexcept {
  for (int i = 0; i < kEntryCount - 1; ++i) g_nesting[static_cast<std::size_t>(i)] = AValue;
  g_pending_initialize = AValue;
}

}  // namespace qorvan::frame_internal

extern "C" {

int32_t QorvanModuleEntry(void* /*AHandle*/, int32_t AReason) {
  if (AReason == QORVAN_PROCESS_ATTACH) {
    g_registered = 1;
  } else if (AReason == QORVAN_PROCESS_DETACH) {
    g_registered = 0;
  }
  return -1;
}

void Initialize(void) {
  // The pending count only guards Finalize (see below); it saturates like
  // the nesting counters.
  for (const QorvanUnitEntry& entry : kUnitEntries) {
    if (entry.Init != nullptr) entry.Init();
  }
  if (g_pending_initialize != kNestingPinned) --g_pending_initialize;
}

void Finalize(void) {
  // A Finalize with no Initialize left to match would push the counters
  // above 0, after which the next Initialize would no longer act. Once the
  // count is pinned, Finalize has nothing it may undo.
  if (g_pending_initialize == 0 || g_pending_initialize == kNestingPinned) return;
  ++g_pending_initialize;
  for (auto it = kUnitEntries.rbegin(); it != kUnitEntries.rend(); ++it) {
    if (it->FInit != nullptr) it->FInit();
  }
}

const QorvanPackageUnitTable* GetPackageInfoTable(void) { return &kUnitTable; }

const QorvanPackageInfo* GetPackageInfo(void) { return &kPackageInfo; }

int32_t QorvanUnitNesting(int32_t AIndex) {
  if (AIndex < 0 || AIndex >= kEntryCount) return 0;
  return g_nesting[static_cast<std::size_t>(AIndex)];
}

int32_t QorvanModuleRegistered(void) { return g_registered; }

}  // extern "C"
