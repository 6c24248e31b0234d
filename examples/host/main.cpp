// A host that loads qorvan at run time the way a CAD application does:
// load, module entry (attach), Initialize, work, Finalize, module entry
// (detach), unload. On Linux it uses dlopen/dlsym/dlclose, on Windows
// LoadLibraryW/GetProcAddress/FreeLibrary, and checks with GetModuleHandleW
// that the module left the process.
// Usage: qorvan_host <libqorvan.so | qorvan.dll> <work module>
#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <string>

#include "qorvan/Package.hpp"

namespace {

#ifdef _WIN32
using Module = HMODULE;

// Converts in two passes: the first call only measures, the second fills. A length of -1 makes
// both count the terminating null, so "abc" gives n = 4 and the last resize trims the string to 3.
// A failed conversion yields an empty string.
std::wstring widen(const char* AText) {
  const int n = MultiByteToWideChar(CP_ACP, 0, AText, -1, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, AText, -1, out.data(), n);
  out.resize(static_cast<std::size_t>(n - 1));
  return out;
}

// Must run straight after the failing call, since a later API call may overwrite the thread's last
// error.
std::string load_error() {
  return "Windows error " + std::to_string(GetLastError());
}

// LoadLibraryW of the full path; the altered search path lets the loader
// find the module's own dependencies (tavrin.dll) in the module's folder.
Module load(const char* APath, bool) {
  return LoadLibraryExW(widen(APath).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

void unload(Module AModule) { FreeLibrary(AModule); }

template <typename Fn>
Fn find_symbol(Module AModule, const char* AName) {
  const FARPROC proc = GetProcAddress(AModule, AName);
  // Through the generic function pointer type, which any function pointer
  // converts to and back from.
  return proc == nullptr ? nullptr : reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(proc));
}

// The loader knows a module by its file name.
bool still_loaded(const char* APath) {
  // Reduces the path to its last component: for C:\x\qorvan.dll the last separator is at index 4,
  // so five characters go and qorvan.dll remains. A path without a separator is used whole.
  // GetModuleHandleW adds no reference, so asking does not keep the module loaded.
  std::wstring name = widen(APath);
  const std::size_t slash = name.find_last_of(L"\\/");
  if (slash != std::wstring::npos) name.erase(0, slash + 1);
  return GetModuleHandleW(name.c_str()) != nullptr;
}
#else
using Module = void*;

std::string load_error() {
  // dlerror clears the pending error as it returns it, so the result is kept and tested rather
  // than fetched twice.
  const char* const text = dlerror();
  return text != nullptr ? text : "unknown error";
}

Module load(const char* APath, bool AGlobal) {
  // RTLD_NOW makes an unresolved symbol fail here instead of at a first call later. RTLD_GLOBAL
  // offers the module's symbols to objects loaded after it; RTLD_LOCAL keeps them private.
  return dlopen(APath, RTLD_NOW | (AGlobal ? RTLD_GLOBAL : RTLD_LOCAL));
}

void unload(Module AModule) { dlclose(AModule); }

template <typename Fn>
Fn find_symbol(Module AModule, const char* AName) {
  // POSIX lets the void* from dlsym be converted to a function pointer, so a single cast is enough
  // here.
  return reinterpret_cast<Fn>(dlsym(AModule, AName));
}

bool still_loaded(const char* APath) {
  // RTLD_NOLOAD yields a handle only if the library is already resident, so the question cannot
  // itself load it again.
  return dlopen(APath, RTLD_NOW | RTLD_NOLOAD) != nullptr;
}
#endif

// Ends the process with status 1 when the symbol is missing, so callers use the result without a
// null check. Fn must match the exported function's real signature, as nothing verifies the cast.
template <typename Fn>
Fn lookup(Module AModule, const char* AName) {
  const Fn sym = find_symbol<Fn>(AModule, AName);
  if (sym == nullptr) {
    std::printf("FAILED: %s not exported\n", AName);
    std::exit(1);
  }
  return sym;
}

// The same index selects the entry's name and its unit's counter, so both must follow one order.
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
  // Loaded globally and before the work module, so that the latter can bind to this library's
  // symbols.
  const Module lib = load(argv[1], true);
  if (lib == nullptr) {
    std::printf("FAILED: loading %s: %s\n", argv[1], load_error().c_str());
    return 1;
  }
  std::printf("host: loaded %s\n", argv[1]);

  // Every export is resolved before the first is called, so a missing one stops the run before the
  // module has been attached.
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

  // Loaded only after Initialize, so its code runs against units already started.
  const Module work = load(argv[2], false);
  if (work == nullptr) {
    std::printf("FAILED: loading work module: %s\n", load_error().c_str());
    return 1;
  }
  const auto run = lookup<int (*)()>(work, "qorvan_host_work");
  const int failures = run();
  // The work module goes first, while the library it works with is still initialized and loaded;
  // its failure count is kept for the end.
  unload(work);

  // This second start is balanced by the first of the two finalize calls below; only the other one
  // brings the shut-down.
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
  // Has to precede unload, after which table_of and the other looked-up pointers no longer point
  // to mapped code.
  if (table_of() != table) std::printf("FAILED: unit table moved\n");
  unload(lib);
  const bool unloaded = !still_loaded(argv[1]);
  std::printf("host: unloaded: %s\n", unloaded ? "yes" : "no (still referenced)");
  if (!unloaded) std::printf("FAILED: %s stayed loaded after unloading\n", argv[1]);
  if (failures != 0) {
    std::printf("FAILED: %d checks in the work module\n", failures);
    return 1;
  }
  std::printf("host: done\n");
  return 0;
}
