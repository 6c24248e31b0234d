#ifndef QORVAN_PACKAGE_HPP
#define QORVAN_PACKAGE_HPP

// Module entry points, exported with C linkage so that a host can find them
// with dlsym after dlopen("libqorvan.so"). The host serialises these calls.
// The header is C as well as C++ (C99 or later), for C hosts and binding
// generators.

#include <stdint.h>  // NOLINT: C interface

#include "qorvan/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/// Reason codes of the module entry (int32_t values; in C the enumeration's
/// type is int).
enum
#ifdef __cplusplus
    : int32_t
#endif
{
  QORVAN_PROCESS_DETACH = 0,
  QORVAN_PROCESS_ATTACH = 1,
  QORVAN_THREAD_ATTACH = 2,
  QORVAN_THREAD_DETACH = 3
};

/// One start-up/shut-down pair; either routine may be null.
typedef struct QorvanUnitEntry {
  /// Start-up routine, or null.
  void (*Init)(void);
  /// Shut-down routine, or null.
  void (*FInit)(void);
} QorvanUnitEntry;

/// The unit table: UnitCount entries, started in order, stopped in reverse.
typedef struct QorvanPackageUnitTable {
  /// Number of entries.
  int32_t UnitCount;
  /// The entries, in start-up order.
  const QorvanUnitEntry* UnitInfo;
} QorvanPackageUnitTable;

/// The package information: required packages, contained units (both in
/// their fixed order) and a readable name for each unit-table entry.
typedef struct QorvanPackageInfo {
  /// Number of required packages.
  int32_t RequiresCount;
  /// Their names.
  const char* const* Requires;
  /// Number of contained units.
  int32_t ContainsCount;
  /// Their names, in order.
  const char* const* Contains;
  /// Number of unit-table entries.
  int32_t EntryCount;
  /// A readable name per unit-table entry, in table order.
  const char* const* EntryNames;
} QorvanPackageInfo;

/// The loader's entry point. Reason 1 registers the module, reason 0
/// unregisters it, 2 and 3 do nothing. Always returns -1 (success).
QORVAN_API int32_t QorvanModuleEntry(void* AHandle, int32_t AReason);

/// Runs every entry's start-up routine in table order. Each entry keeps a
/// nesting count, so only the first of nested calls acts. Never raises but
/// for out of memory while creating the formatter's tables (then nothing
/// counts as started). After 2^31 unmatched calls the module is pinned: see
/// QorvanUnitNesting.
QORVAN_API void Initialize(void);

/// Runs the shut-down routines in reverse table order; only the call that
/// matches the first Initialize acts. A Finalize without a pending
/// Initialize does nothing, and neither does one on a pinned module.
QORVAN_API void Finalize(void);

/// The unit table; the same address on every call, with no other effect.
QORVAN_API const QorvanPackageUnitTable* GetPackageInfoTable(void);

/// The package information; the same address on every call.
QORVAN_API const QorvanPackageInfo* GetPackageInfo(void);

/// The nesting counter of unit-table entry AIndex (0 when idle, -n after n
/// nested start-ups); 0 for an index outside the table. The counter
/// saturates: at 2^31 outstanding start-ups it reads INT32_MIN and is
/// pinned there for good (start-ups and shut-downs no longer change it, the
/// entry never shuts down and the formatter's tables stay until the process
/// ends). Shut-downs called without start-ups stop counting at INT32_MAX.
QORVAN_API int32_t QorvanUnitNesting(int32_t AIndex);

/// 1 while the module is registered (between entry reasons 1 and 0), else 0.
QORVAN_API int32_t QorvanModuleRegistered(void);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif
