// The consumer's own program named tavrin.
#include <cstdio>

#include "cadtools.hpp"
#include "qorvan/Package.hpp"

int main() {
  Initialize();
  const bool ok = cadtools::compare(1.0, 2.0, 0.5) == -1 && cadtools::text(0.125) == "1.3E-1";
  Finalize();
  std::printf("tavrin: %s\n", ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}
