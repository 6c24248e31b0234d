// Every allocation of the growing list operations and the list helpers made
// to fail in turn: std::bad_alloc reaches the caller, the list is as before,
// nothing leaks, and the call repeated gives the reference list.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qorvan/Container.hpp"
#include "support/AllocFault.hpp"

namespace {

using qorvan::Container::TDoubleListExt;
using qorvan::Container::TIntListExt;
using qorvan::Container::TListUtils;
using qorvan::test_support::AllocFault;
using qorvan::test_support::SweepAllocations;
namespace rtl = qorvan::rtl;
using IntList = rtl::TList<std::int32_t>;
using Ints = std::vector<std::int32_t>;

// A list of 1..ACount whose capacity is its count, so that growth allocates.
template <class L>
L tight(std::int32_t ACount) {
  // Count and capacity both end at ACount: tight(4) is full at 1, 2, 3, 4, so one more element
  // needs a new buffer.
  L out;
  out.SetCapacity(ACount);
  for (std::int32_t i = 1; i <= ACount; ++i) out.Add(i);
  return out;
}

TEST(ListsAllocSweep, GrowingOperationsLeaveTheListAsItWas) {
  using Op = std::function<void(IntList&)>;
  // Built once outside the sweep. Two of the lambdas below hold it by reference, so it must
  // outlive ops.
  const IntList other = tight<IntList>(5);
  const std::vector<std::pair<std::string, Op>> ops = {
      {"Add", [](IntList& l) { l.Add(99); }},
      {"Insert", [](IntList& l) { l.Insert(1, 99); }},
      {"AddRange", [&other](IntList& l) { l.AddRange(other); }},
      {"AddRange of itself", [](IntList& l) { l.AddRange(l); }},
      {"SetCount", [](IntList& l) { l.SetCount(40); }},
      {"SetCapacity up", [](IntList& l) { l.SetCapacity(40); }},
      {"copy assignment", [&other](IntList& l) { l = other; }},
  };
  for (const auto& entry : ops) {
    const std::string& name = entry.first;
    const auto& op = entry.second;
    SCOPED_TRACE(name);
    // The reference comes from the same operation run undisturbed, so the test shows that a
    // repeated call equals an untroubled one, not that the operation itself is right.
    IntList ref = tight<IntList>(4);
    op(ref);
    // The sweep must return more than 0; an operation that made no allocation would otherwise pass
    // without having been tested.
    EXPECT_GT(SweepAllocations([&](AllocFault& fault) {
                IntList list = tight<IntList>(4);
                // The list is built outside Run, so only the operation itself is the guarded call,
                // and each pass starts from a fresh full list.
                if (!fault.Run([&] { op(list); })) {
                  EXPECT_EQ(list.Vector(), (Ints{1, 2, 3, 4}));
                  op(list);
                }
                EXPECT_EQ(list.Vector(), ref.Vector());
              }),
              0);
  }
}

TEST(ListsAllocSweep, ShrinkingTheCapacityKeepsTheListOnFailure) {
  EXPECT_GT(SweepAllocations([](AllocFault& fault) {
              IntList list = tight<IntList>(4);
              // Slack of six elements first, so that the call under test has to move the four
              // elements to a smaller buffer.
              list.SetCapacity(10);
              if (!fault.Run([&] { list.SetCapacity(4); })) {
                EXPECT_EQ(list.Capacity(), 10);
                list.SetCapacity(4);
              }
              EXPECT_EQ(list.Capacity(), 4);
              EXPECT_EQ(list.Vector(), (Ints{1, 2, 3, 4}));
            }),
            0);
}

TEST(ListsAllocSweep, ObjectListAddFreesTheItemItCouldNotTake) {
  EXPECT_GT(SweepAllocations([](AllocFault& fault) {
              rtl::TObjectList<IntList> lists;
              lists.Add(std::make_unique<IntList>(tight<IntList>(2)));
              auto item = std::make_unique<IntList>(tight<IntList>(3));
              // Kept because item is moved from below. It is compared only when Add succeeded and
              // the list owns the object; after a failure that object is gone, which is why a new
              // one is made.
              IntList* const raw = item.get();
              if (!fault.Run([&] { lists.Add(std::move(item)); })) {
                EXPECT_EQ(lists.Count(), 1);
                lists.Add(std::make_unique<IntList>(tight<IntList>(3)));
              } else {
                EXPECT_EQ(lists[1], raw);
              }
              ASSERT_EQ(lists.Count(), 2);
              EXPECT_EQ(lists[1]->Vector(), (Ints{1, 2, 3}));
            }),
            0);
}

TEST(ListsAllocSweep, Helpers) {
  EXPECT_GT(SweepAllocations([](AllocFault& fault) {
              std::unique_ptr<IntList> order;
              std::unique_ptr<rtl::TList<bool>> flags;
              // Both helpers share one Run: a failure in the second leaves order already set, and
              // the repeat replaces both.
              if (!fault.Run([&] {
                    order = TListUtils::CreateOrderList(50);
                    flags = TListUtils::CreateFalseList(70);
                  })) {
                order = TListUtils::CreateOrderList(50);
                flags = TListUtils::CreateFalseList(70);
              }
              ASSERT_EQ(order->Count(), 50);
              EXPECT_EQ((*order)[49], 49);
              EXPECT_EQ(flags->Count(), 70);
              EXPECT_TRUE(TListUtils::Equals(order.get(), order.get()));
            }),
            0);
  // The sorted searches allocate nothing, on either path.
  const TIntListExt ints = tight<TIntListExt>(300);
  TDoubleListExt doubles;
  // Element i is 0.5 * i, so 20.0 lies at index 40 and the first larger value, 20.5, at index 41.
  for (std::int32_t i = 0; i < 300; ++i) doubles.Add(0.5 * i);
  EXPECT_EQ(SweepAllocations([&](AllocFault& fault) {
              std::int32_t a = 0, b = 0, c = 0;
              EXPECT_TRUE(fault.Run([&] {
                a = ints.FirstLarger(150, 0);
                b = ints.FirstEqualLarger(150, 10);
                c = doubles.FirstLarger(20.0, 0);
              }));
              // Element i of ints is i + 1: 150 lies at index 149, and the first value above it,
              // 151, at index 150.
              EXPECT_EQ(a, 150);
              EXPECT_EQ(b, 149);
              EXPECT_EQ(c, 41);
            }),
            0);
}

}  // namespace
