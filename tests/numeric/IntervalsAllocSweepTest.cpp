// Every allocation of the interval-set operations made to fail in turn:
// std::bad_alloc reaches the caller, both operands are as before, nothing
// leaks, and the operation repeated gives the reference set.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "qorvan/CADUtils.hpp"
#include "support/AllocFault.hpp"

namespace {

using qorvan::CADUtils::TIntervals;
using qorvan::test_support::AllocFault;
using qorvan::test_support::SweepAllocations;

TIntervals make(std::vector<double> AValues) {
  TIntervals out;
  out.Values = std::move(AValues);
  return out;
}

TEST(IntervalsAllocSweep, OperationsLeaveTheirOperandsAsTheyWere) {
  const TIntervals a = make({0, 2, 4, 6, 8, 10, 12, 14});
  const TIntervals b = make({1, 5, 7, 9, 11, 20});
  using Op = std::function<TIntervals(const TIntervals&, const TIntervals&)>;
  const std::vector<std::pair<std::string, Op>> ops = {
      {"or", TIntervals::op_LogicalOr},
      {"and", TIntervals::op_LogicalAnd},
      {"subtract", [](const TIntervals& l, const TIntervals& r) {
         return TIntervals::op_Subtraction(l, r);
       }},
      {"subtract from itself", [](const TIntervals& l, const TIntervals&) {
         return TIntervals::op_Subtraction(l, l);
       }},
      {"copy", [](const TIntervals& l, const TIntervals&) { return l; }},
  };
  for (const auto& entry : ops) {
    const std::string& name = entry.first;
    const auto& op = entry.second;
    SCOPED_TRACE(name);
    const TIntervals ref = op(a, b);
    SweepAllocations([&](AllocFault& fault) {
      TIntervals left = a, right = b, got = make({-1, -1});
      if (!fault.Run([&] { got = op(left, right); })) {
        EXPECT_EQ(got, make({-1, -1}));
        got = op(left, right);
      }
      EXPECT_EQ(left, a);
      EXPECT_EQ(right, b);
      EXPECT_EQ(got, ref);
    });
  }
  // A non-empty result is new storage: at least one failure point.
  EXPECT_GT(SweepAllocations([&](AllocFault& fault) {
              TIntervals got;
              if (!fault.Run([&] { got = a | b; })) got = a | b;
              EXPECT_EQ(got, TIntervals::op_LogicalOr(a, b));
            }),
            0);
}

}  // namespace
