// Every allocation of Initialize made to fail in turn: Initialize raises
// std::bad_alloc with nothing counted as started and no formatter tables,
// nothing leaks, and a later Initialize succeeds with the module working.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "qorvan/CADUtils.hpp"
#include "qorvan/Package.hpp"
#include "support/AllocFault.hpp"

namespace {

using qorvan::CADUtils::TDoubleFormatter;
using qorvan::test_support::AllocFault;
using qorvan::test_support::SweepAllocations;

constexpr std::int32_t kEntries = 8;

bool idle() {
  for (std::int32_t i = 0; i < kEntries; ++i) {
    if (QorvanUnitNesting(i) != 0) return false;
  }
  return TDoubleFormatter::Pow2() == nullptr && TDoubleFormatter::Pow5() == nullptr;
}

TEST(FrameAllocSweep, FailedFirstInitializeLeavesTheModuleIdle) {
  ASSERT_TRUE(idle());
  const std::int64_t points = SweepAllocations([](AllocFault& fault) {
    if (!fault.Run([] { Initialize(); })) {
      EXPECT_TRUE(idle());
      Finalize();  // nothing pending: no effect
      EXPECT_TRUE(idle());
      Initialize();
    }
    for (std::int32_t i = 0; i < kEntries - 1; ++i) EXPECT_EQ(QorvanUnitNesting(i), -1) << i;
    ASSERT_NE(TDoubleFormatter::Pow2(), nullptr);
    {
      const TDoubleFormatter formatter;
      EXPECT_EQ(formatter.FormatDoubleBySignificantDigits(123.456, 4), "1.235E2");
      EXPECT_EQ(TDoubleFormatter::Pow2()->Count(), 1025);
    }
    Finalize();
    EXPECT_TRUE(idle());
  });
  EXPECT_GT(points, 0);
}

// A nested Initialize does nothing, so it cannot fail.
TEST(FrameAllocSweep, NestedInitializeAllocatesNothing) {
  Initialize();
  EXPECT_EQ(SweepAllocations([](AllocFault& fault) {
              EXPECT_TRUE(fault.Run([] { Initialize(); }));
              Finalize();
            }),
            0);
  Finalize();
  EXPECT_TRUE(idle());
}

}  // namespace
