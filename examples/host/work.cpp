// The host's work module: code compiled against qorvan's headers, loaded
// after the library has been initialised. It calls the exported classes and
// reports what it saw; the return value counts failed checks.
#include <cstdio>
#include <string>

#include "Work.hpp"

namespace host {

int g_failures = 0;

void check(bool AOk, const std::string& AWhat) {
  std::printf("  %-66s %s\n", AWhat.c_str(), AOk ? "ok" : "FAILED");
  if (!AOk) ++g_failures;
}

void section(const std::string& ATitle) { std::printf("work: %s\n", ATitle.c_str()); }

}  // namespace host

#ifdef _WIN32
#define QORVAN_HOST_WORK_API __declspec(dllexport)
#else
#define QORVAN_HOST_WORK_API __attribute__((visibility("default")))
#endif

extern "C" QORVAN_HOST_WORK_API int qorvan_host_work() {
  host::work_frame();
  host::work_lists();
  host::work_knapsack();
  host::work_graphs();
  host::work_numtext();
  host::work_cerr();
  host::work_numeric();
  host::work_trees();
  return host::g_failures;
}
