// Tolerance comparisons, the formatter's tables and exceptions across the
// module boundary.
#include <string>

#include "Work.hpp"
#include "qorvan/CADUtils.hpp"

namespace host {

// Compares numbers under a tolerance, confirms that the formatter's tables exist, and lets the
// library throw into this module. The last part needs the exception's type to be recognised on
// both sides of the boundary.
void work_frame() {
  using qorvan::CADUtils::TDoubleFormatter;
  using qorvan::CADUtils::TMathUtils;
  section("tolerance comparisons");
  // The difference equals the tolerance of 1 here: CompareFloat still orders the two values,
  // whereas FloatEquals below accepts the same pair as equal.
  check(TMathUtils::CompareFloat(1.0, 2.0, 1.0) == -1, "CompareFloat(1, 2, 1) = -1");
  check(TMathUtils::CompareFloat(1.5, 1.0, 1.0) == 0, "CompareFloat(1.5, 1, 1) = 0");
  check(TMathUtils::FloatEquals(1.0, 2.0, 1.0), "FloatEquals(1, 2, 1) (closed band)");
  check(TMathUtils::RelativeCompare(100, 101, 0, 0.01) == 0,
        "RelativeCompare(100, 101, 0, 0.01) = 0");
  check(TMathUtils::IsInteger(2.9999, 0.001), "IsInteger(2.9999, 0.001)");

  section("formatter tables after Initialize");
  check(TDoubleFormatter::Pow2() != nullptr && TDoubleFormatter::Pow5() != nullptr,
        "Pow2 and Pow5 exist");

  section("exceptions across the module boundary");
  try {
    // Raised inside the library, caught here through its base class.
    const qorvan::rtl::TList<std::int32_t> empty;
    static_cast<void>(TMathUtils::Mean(empty));
    // Reached only when Mean returns normally, so a missing exception counts as a failure.
    check(false, "Mean of an empty list raises");
  } catch (const qorvan::CADUtils::EBaseUtilsError& e) {
    check(std::string(e.what()) == qorvan::messages::MeanEmpty,
          std::string("caught EParamError: ") + e.what());
  }
}

}  // namespace host
