// Built outside the library's tree against the installed package.
#include <cstdint>
#include <cstdio>

#include "qorvan/CADUtils.hpp"
#include "qorvan/Package.hpp"

int main() {
  using qorvan::CADUtils::TMathUtils;
  Initialize();
  const bool ok = TMathUtils::CompareFloat(1.0, 2.0, 1.0) == -1 &&
                  TMathUtils::FloatEquals(1.0, 2.0, 1.0) &&
                  qorvan::CADUtils::TDoubleFormatter::Pow2() != nullptr;
  int caught = 0;
  try {
    throw qorvan::CADUtils::EParamError(qorvan::messages::MaxEmpty);
  } catch (const qorvan::rtl::Exception& e) {
    caught = e.Message() == qorvan::messages::MaxEmpty;
  }
  // Raised inside the library, caught here by its exported class.
  try {
    (void)TMathUtils::Max(qorvan::rtl::TList<std::int32_t>());
    caught = 0;
  } catch (const qorvan::CADUtils::EParamError& e) {
    caught = caught && e.Message() == qorvan::messages::MaxEmpty;
  }
  Finalize();
  std::printf("downstream: %s\n", ok && caught ? "ok" : "FAILED");
  return ok && caught ? 0 : 1;
}
