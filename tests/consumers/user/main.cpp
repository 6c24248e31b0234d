/*
 * Checks both cadtools wrappers between Initialize and Finalize; a wrong result makes the exit
 * code 1.
 */
#include <cstdio>

#include "cadtools.hpp"
#include "qorvan/Package.hpp"

int main() {
  Initialize();
  // The double nearest 9.95 lies just below it, so two digits give 9.9 and not 10.
  const bool ok = cadtools::compare(2.0, 1.0, 0.5) == 1 && cadtools::text(9.95) == "9.9E0";
  Finalize();
  std::printf("cadtools_user: %s\n", ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}
