// Every allocation of the formatter's first construction (which fills the
// power tables) and of its formatting made to fail in turn: std::bad_alloc
// reaches the caller, the tables are left empty or complete, nothing leaks,
// and the call repeated gives the reference text.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qorvan/CADUtils.hpp"
#include "qorvan/Package.hpp"
#include "support/AllocFault.hpp"

namespace {

using qorvan::CADUtils::TDoubleFormatter;
using qorvan::test_support::AllocFault;
using qorvan::test_support::SweepAllocations;

TEST(FormatterAllocSweep, FirstConstructionFillsTheTablesOrLeavesThemEmpty) {
  const std::int64_t points = SweepAllocations([](AllocFault& fault) {
    Initialize();
    ASSERT_EQ(TDoubleFormatter::Pow2()->Count(), 0);
    std::optional<TDoubleFormatter> formatter;
    if (!fault.Run([&] { formatter.emplace(); })) {
      EXPECT_EQ(TDoubleFormatter::Pow2()->Count(), 0);
      EXPECT_EQ(TDoubleFormatter::Pow5()->Count(), 0);
      formatter.emplace();
    }
    EXPECT_EQ(TDoubleFormatter::Pow2()->Count(), 1025);
    EXPECT_EQ(TDoubleFormatter::Pow5()->Count(), 1077);
    EXPECT_EQ(formatter->FormatDoubleBySignificantDigits(0.1, 20), "1.0000000000000000555E-1");
    formatter.reset();
    Finalize();
  }, 100000, 7);
  EXPECT_GT(points, 2000);
}

TEST(FormatterAllocSweep, Formatting) {
  Initialize();
  const TDoubleFormatter formatter;
  struct Case {
    double value;
    std::int32_t digits;
  };
  // Short and long texts, padding, the full expansion (N <= 0).
  const std::vector<Case> cases = {
      {123.456, 4}, {-0.0, 3}, {1e300, 40}, {4.9406564584124654e-324, 0}, {2.5, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string ref = formatter.FormatDoubleBySignificantDigits(c.value, c.digits);
    // Texts beyond the string's inline room allocate at least once.
    const std::int64_t points = SweepAllocations([&](AllocFault& fault) {
                std::string got;
                if (!fault.Run([&] {
                      got = formatter.FormatDoubleBySignificantDigits(c.value, c.digits);
                    })) {
                  got = formatter.FormatDoubleBySignificantDigits(c.value, c.digits);
                }
                EXPECT_EQ(got, ref);
              });
    if (ref.size() > 15) {
      EXPECT_GT(points, 0);
    }
  }
  Finalize();
}

}  // namespace
