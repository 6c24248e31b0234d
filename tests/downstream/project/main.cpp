// Built outside the library's tree against the installed package. It calls
// the library, and catches an EParamError that the library raises (thrown
// inside libqorvan.so / qorvan.dll, caught here by its exact class).
#include <cstdint>
#include <cstdio>
#include <string>

#include "qorvan/CADUtils.hpp"
#include "qorvan/Package.hpp"

int main() {
  using qorvan::CADUtils::TMathUtils;
  Initialize();
  const bool ok = TMathUtils::CompareFloat(1.0, 2.0, 1.0) == -1 &&
                  TMathUtils::FloatEquals(1.0, 2.0, 1.0) &&
                  qorvan::CADUtils::TDoubleFormatter::Pow2() != nullptr;
  bool caught = false;
  try {
    const qorvan::rtl::TList<std::int32_t> empty;
    static_cast<void>(TMathUtils::Max(empty));
  } catch (const qorvan::CADUtils::EParamError& e) {
    caught = e.Message() == qorvan::messages::MaxEmpty &&
             std::string(e.what()) == qorvan::messages::MaxEmpty;
  }
  Finalize();
  std::printf("downstream: %s\n", ok && caught ? "ok" : "FAILED");
  return ok && caught ? 0 : 1;
}
