// The host's work module: code compiled against qorvan's headers, loaded
// after the library has been initialised. It calls the exported classes and
// reports what it saw; the return value counts failed checks.
#include <cstdio>
#include <string>

#include "qorvan/CADUtils.hpp"

namespace {

int g_failures = 0;

void check(bool AOk, const std::string& AWhat) {
  std::printf("  %-58s %s\n", AWhat.c_str(), AOk ? "ok" : "FAILED");
  if (!AOk) ++g_failures;
}

void tolerance_comparisons() {
  using qorvan::CADUtils::TMathUtils;
  std::printf("work: tolerance comparisons\n");
  check(TMathUtils::CompareFloat(1.0, 2.0, 1.0) == -1, "CompareFloat(1, 2, 1) = -1");
  check(TMathUtils::CompareFloat(1.5, 1.0, 1.0) == 0, "CompareFloat(1.5, 1, 1) = 0");
  check(TMathUtils::FloatEquals(1.0, 2.0, 1.0), "FloatEquals(1, 2, 1) (closed band)");
  check(TMathUtils::RelativeCompare(100, 101, 0, 0.01) == 0, "RelativeCompare(100, 101, 0, 0.01) = 0");
  check(TMathUtils::IsInteger(2.9999, 0.001), "IsInteger(2.9999, 0.001)");
}

void formatter_tables() {
  using qorvan::CADUtils::TDoubleFormatter;
  std::printf("work: formatter tables after Initialize\n");
  check(TDoubleFormatter::Pow2() != nullptr && TDoubleFormatter::Pow5() != nullptr,
        "Pow2 and Pow5 exist");
}

void errors() {
  std::printf("work: exceptions across the module boundary\n");
  try {
    throw qorvan::CADUtils::EParamError(qorvan::messages::MeanEmpty);
  } catch (const qorvan::CADUtils::EBaseUtilsError& e) {
    check(std::string(e.what()) == qorvan::messages::MeanEmpty,
          std::string("caught EParamError: ") + e.what());
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int qorvan_host_work() {
  tolerance_comparisons();
  formatter_tables();
  errors();
  return g_failures;
}
