// A host that loads qorvan at run time the way a CAD application does:
// dlopen, module entry (attach), Initialize, work, Finalize, module entry
// (detach), dlclose. Usage: qorvan_host <libqorvan.so> <work module>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "qorvan/Package.hpp"

namespace {

template <typename Fn>
Fn lookup(void* AHandle, const char* AName) {
  void* const sym = dlsym(AHandle, AName);
  if (sym == nullptr) {
    std::printf("FAILED: %s not exported\n", AName);
    std::exit(1);
  }
  return reinterpret_cast<Fn>(sym);
}

void print_nesting(int32_t (*ANesting)(int32_t), const QorvanPackageInfo* AInfo) {
  std::printf("  nesting:");
  for (int32_t i = 0; i < AInfo->EntryCount; ++i) {
    std::printf(" %s=%d", AInfo->EntryNames[i], ANesting(i));
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <libqorvan.so> <work module>\n", argv[0]);
    return 2;
  }
  void* const lib = dlopen(argv[1], RTLD_NOW | RTLD_GLOBAL);
  if (lib == nullptr) {
    std::printf("FAILED: dlopen: %s\n", dlerror());
    return 1;
  }
  std::printf("host: loaded %s\n", argv[1]);

  const auto entry = lookup<int32_t (*)(void*, int32_t)>(lib, "QorvanModuleEntry");
  const auto initialize = lookup<void (*)()>(lib, "Initialize");
  const auto finalize = lookup<void (*)()>(lib, "Finalize");
  const auto table_of = lookup<const QorvanPackageUnitTable* (*)()>(lib, "GetPackageInfoTable");
  const auto info_of = lookup<const QorvanPackageInfo* (*)()>(lib, "GetPackageInfo");
  const auto nesting = lookup<int32_t (*)(int32_t)>(lib, "QorvanUnitNesting");

  std::printf("host: module entry(attach) = %d\n", entry(lib, QORVAN_PROCESS_ATTACH));
  const QorvanPackageInfo* info = info_of();
  std::printf("host: requires");
  for (int32_t i = 0; i < info->RequiresCount; ++i) std::printf(" %s", info->Requires[i]);
  std::printf("; contains");
  for (int32_t i = 0; i < info->ContainsCount; ++i) std::printf(" %s", info->Contains[i]);
  std::printf("\n");
  const QorvanPackageUnitTable* table = table_of();
  std::printf("host: unit table with %d entries at %p\n", table->UnitCount,
              static_cast<const void*>(table));

  initialize();
  std::printf("host: Initialize (start-up in table order)\n");
  print_nesting(nesting, info);

  void* const work = dlopen(argv[2], RTLD_NOW);
  if (work == nullptr) {
    std::printf("FAILED: dlopen work module: %s\n", dlerror());
    return 1;
  }
  const auto run = lookup<int (*)()>(work, "qorvan_host_work");
  const int failures = run();
  dlclose(work);

  initialize();
  std::printf("host: Initialize again (nested: no work)\n");
  print_nesting(nesting, info);
  finalize();
  std::printf("host: Finalize (still nested: tables kept)\n");
  print_nesting(nesting, info);
  finalize();
  std::printf("host: Finalize (shut-down in reverse order: tables freed)\n");
  print_nesting(nesting, info);

  std::printf("host: module entry(detach) = %d\n", entry(lib, QORVAN_PROCESS_DETACH));
  if (table_of() != table) std::printf("FAILED: unit table moved\n");
  dlclose(lib);
  const bool unloaded = dlopen(argv[1], RTLD_NOW | RTLD_NOLOAD) == nullptr;
  std::printf("host: unloaded: %s\n", unloaded ? "yes" : "no (still referenced)");
  if (!unloaded) std::printf("FAILED: libqorvan.so stayed loaded after dlclose\n");
  if (failures != 0) {
    std::printf("FAILED: %d checks in the work module\n", failures);
    return 1;
  }
  std::printf("host: done\n");
  return 0;
}
