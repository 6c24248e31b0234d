/* A C host: qorvan/Package.hpp compiled as C (strict C99), driving the
   module entry points of the shared library. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "qorvan/Package.hpp"

static int failures = 0;

static void check(int ok, const char* what) {
  if (!ok) {
    printf("FAILED: %s\n", what);
    ++failures;
  }
}

int main(void) {
  const QorvanPackageUnitTable* table;
  const QorvanPackageInfo* info;
  /* Writing out the pointer type makes the compiler compare the entry point's signature, as seen
     from C, with the one hosts rely on. */
  int32_t (*entry)(void*, int32_t) = &QorvanModuleEntry;
  int32_t i;

  check(entry(NULL, QORVAN_PROCESS_ATTACH) == -1 && QorvanModuleRegistered() == 1, "attach");
  table = GetPackageInfoTable();
  check(table->UnitCount == 8 && table->UnitInfo[7].Init == NULL, "unit table");
  info = GetPackageInfo();
  check(info->EntryCount == table->UnitCount && strcmp(info->EntryNames[0], "TDoubleFormatter") == 0,
        "entry names");
  Initialize();
  /* Counters run downwards, so one pending start-up reads -1. The loop stops at index 6 because
     entry 7 has no routines and stays at 0. */
  for (i = 0; i < 7; ++i) check(QorvanUnitNesting(i) == -1, "started");
  Finalize();
  /* Index -1 lies outside the table and reads 0, the same as an idle unit. */
  check(QorvanUnitNesting(0) == 0 && QorvanUnitNesting(-1) == 0, "stopped");
  check(QorvanModuleEntry(NULL, QORVAN_PROCESS_DETACH) == -1 && QorvanModuleRegistered() == 0,
        "detach");
  printf("C host: %s\n", failures == 0 ? "ok" : "FAILED");
  return failures == 0 ? 0 : 1;
}
