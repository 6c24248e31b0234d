/*
 * Checks the list utilities and the binary searches of qorvan::Container with GoogleTest. A search
 * takes a value and a start index and is expected to return the index where its probing ends, or
 * -1 when it runs off the end of the list. Small tables fix the boundary cases by hand, while two
 * bulk tests compare results with reference_search, which replays the midpoints with plain
 * predicates. On unsorted lists or lists holding NaN, agreement therefore depends on probing the
 * same positions, not just on finding a correct bound. Two derived lists show that the order comes
 * from the virtual EqualLarger and Larger. The generators have fixed seeds, so a failing round can
 * be run again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "qorvan/Container.hpp"

namespace {

using qorvan::Container::TDoubleListExt;
using qorvan::Container::TIntListExt;
using qorvan::Container::TListExt;
using qorvan::Container::TListUtils;
using IntList = qorvan::rtl::TList<std::int32_t>;
namespace rtl = qorvan::rtl;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
// Comparisons such as >= and > are false when either side is NaN, so a NaN item sends a search to
// the right and a NaN value runs it off the end.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The searches as stated, written plainly: probe floor((lo + hi) / 2) through
// the list's checked access.
template <typename T, typename Pred>
std::int32_t reference_search(const rtl::TList<T>& AList, std::int32_t Start, Pred APred) {
  // The bounds are 64-bit so that lo + hi cannot overflow, even with Start near the top of the
  // 32-bit range.
  std::int64_t lo = Start;
  // An empty list gives hi = -1, so with Start 0 the loop is skipped and the result is -1.
  std::int64_t hi = AList.Count() - 1;
  // Once moved, lo sits just after an item that failed the predicate and hi just before one that
  // passed. This holds for unsorted lists too, which is why the result is defined by the probes
  // there. For {1, 3, 3, 5} with x >= 3 from 0, probe 1 passes and sets hi to 0, probe 0 fails and
  // sets lo to 1, and the result is 1.
  while (lo <= hi) {
    const std::int64_t mid = (lo + hi) / 2;
    if (APred(AList[static_cast<std::int32_t>(mid)])) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  // lo ends past the last index when no probe passed, or when Start was already at or beyond
  // Count; both cases become -1.
  return lo > AList.Count() - 1 ? -1 : static_cast<std::int32_t>(lo);
}

TEST(TListUtils, Factories) {
  // Zero must still yield a list object that can be dereferenced, with Count() equal to 0.
  for (const std::int32_t count : {0, 1, 3, 1000}) {
    SCOPED_TRACE(count);
    const auto order = TListUtils::CreateOrderList(count);
    const auto flags = TListUtils::CreateFalseList(count);
    // The counts use ASSERT because the loop below indexes both lists up to count; a short list
    // has to end the test here.
    ASSERT_EQ(order->Count(), count);
    ASSERT_EQ(flags->Count(), count);
    for (std::int32_t i = 0; i < count; ++i) {
      EXPECT_EQ((*order)[i], i);
      EXPECT_FALSE((*flags)[i]);
    }
  }
  EXPECT_EQ(TListUtils::CreateOrderList(3)->Vector(), (std::vector<std::int32_t>{0, 1, 2}));
}

TEST(TListUtils, NegativeCountRaisesTheListError) {
  // The two values cover the nearest negative count and the most negative one, which has no
  // positive counterpart in 32 bits.
  for (const std::int32_t count : {-1, kMin}) {
    try {
      (void)TListUtils::CreateOrderList(count);
      // Reached only when nothing was thrown. The try block is used here because EXPECT_THROW
      // checks the type but gives no access to the message.
      ADD_FAILURE() << "CreateOrderList(" << count << ") returned";
    } catch (const rtl::EArgumentOutOfRangeException& e) {
      EXPECT_EQ(e.Message(), "Argument out of range");
    }
    EXPECT_THROW((void)TListUtils::CreateFalseList(count), rtl::EArgumentOutOfRangeException);
  }
}

TEST(TListUtils, EqualsTable) {
  const IntList empty;
  const IntList a{1, 2}, b{1, 3}, c{1, 2, 3}, a2{1, 2}, ext{kMin, kMax}, ext2{kMin, kMax};
  // The lists are held by pointer so that a row can pass null for either side. Two nulls count as
  // equal, but null and an empty list do not.
  struct Case { const IntList* L; const IntList* R; bool Want; const char* Why; };
  const Case cases[] = {
      {nullptr, nullptr, true, "two nulls"},
      {nullptr, &empty, false, "null and empty"},
      {&empty, nullptr, false, "empty and null"},
      {&empty, &empty, true, "the same empty list"},
      {&a, &b, false, "last item differs"},
      {&a, &c, false, "counts differ"},
      {&c, &a, false, "counts differ, longer first"},
      {&a, &a2, true, "equal items, distinct lists"},
      {&ext, &ext2, true, "extreme values"},
      {&ext, &a, false, "extreme against small"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Why);
    EXPECT_EQ(TListUtils::Equals(k.L, k.R), k.Want);
  }
}

TEST(TIntListExt, SearchTable) {
  const TIntListExt list{1, 3, 3, 5};
  const TIntListExt empty;
  // These items need a direct comparison: an order decided by subtraction would compute 0 - kMin,
  // which does not fit in 32 bits.
  const TIntListExt extremes{kMin, 0, kMax};
  // EqLarger and Larger are the expected indices of the first item >= Value and the first item >
  // Value, counted from the beginning of the list and not from Start; -1 means none.
  struct Case { const TIntListExt* L; std::int32_t Value, Start, EqLarger, Larger; const char* Why; };
  // In the first row, Larger for 3 probes index 1 (3, fails), 2 (3, fails) and 3 (5, passes),
  // giving 3. EqLarger gives 1, so the difference of 2 is the number of times 3 occurs.
  const Case cases[] = {
      {&list, 3, 0, 1, 3, "lower and upper bound of a repeated value"},
      {&list, 6, 0, -1, -1, "past every item"},
      {&list, 0, 0, 0, 0, "before every item"},
      {&list, 1, 2, 2, 2, "the search starts at Start"},
      {&list, 1, 4, -1, -1, "Start = Count"},
      {&list, 1, 5, -1, -1, "Start past Count"},
      {&list, 1, kMax, -1, -1, "Start at the top of the range"},
      {&list, 5, 0, 3, -1, "the last item equals the value"},
      {&list, 5, 3, 3, -1, "one item left"},
      {&empty, 0, 0, -1, -1, "empty list"},
      {&extremes, kMin, 0, 0, 1, "minimum value"},
      {&extremes, kMax, 0, 2, -1, "maximum value"},
      {&extremes, -1, 0, 1, 1, "between extremes"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Why);
    EXPECT_EQ(k.L->FirstEqualLarger(k.Value, k.Start), k.EqLarger);
    EXPECT_EQ(k.L->FirstLarger(k.Value, k.Start), k.Larger);
  }
}

TEST(TDoubleListExt, SearchTable) {
  const TDoubleListExt list{0.5, 1.0};
  const TDoubleListExt zeros{-0.0, 0.0, kInf};
  const TDoubleListExt with_nan{1.0, kNaN, 3.0};
  struct Case { const TDoubleListExt* L; double Value; std::int32_t Start, EqLarger, Larger; const char* Why; };
  // 1.0 - 1e-16 rounds to the largest double below 1.0, so that row fails if the comparison allows
  // any tolerance. The zero rows rely on -0.0 == 0.0: both items pass >= and neither passes >,
  // which moves the strict search on to infinity at index 2.
  const Case cases[] = {
      {&list, 1.0, 0, 1, -1, "no tolerance: 1.0 is not larger than 1.0"},
      {&list, 0.75, 0, 1, 1, "between items"},
      {&list, 1.0 - 1e-16, 0, 1, 1, "just below an item"},
      {&list, kNaN, 0, -1, -1, "NaN value: every comparison false"},
      {&list, -kInf, 0, 0, 0, "minus infinity"},
      {&zeros, 0.0, 0, 0, 2, "-0.0 and 0.0 are equal"},
      {&zeros, kInf, 0, 2, -1, "infinity equals infinity"},
      // Probe 1 reads NaN (false), probe 2 reads 3.0.
      {&with_nan, 2.0, 0, 2, 2, "a NaN item is never larger"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Why);
    EXPECT_EQ(k.L->FirstEqualLarger(k.Value, k.Start), k.EqLarger);
    EXPECT_EQ(k.L->FirstLarger(k.Value, k.Start), k.Larger);
  }
}

TEST(TListExt, NegativeStartRaises) {
  const TIntListExt list{1, 3, 3, 5};
  const TIntListExt empty;
  const TDoubleListExt doubles{0.5};
  // A negative start must be rejected before the search begins, since checked item access alone
  // would not notice it. From -1 on four items the first midpoint is (-1 + 3) / 2 = 1, and with
  // value 6 the probes carry on to 2 and 3.
  for (const std::int32_t start : {-1, -4, kMin}) {
    SCOPED_TRACE(start);
    try {
      (void)list.FirstEqualLarger(6, start);  // would never probe a negative index
      ADD_FAILURE() << "no exception";
    } catch (const rtl::EArgumentOutOfRangeException& e) {
      EXPECT_EQ(e.Message(), "Argument out of range");
    }
    EXPECT_THROW((void)list.FirstLarger(0, start), rtl::EArgumentOutOfRangeException);
    // The start is checked even when the list is empty, so this raises and does not return -1.
    EXPECT_THROW((void)empty.FirstEqualLarger(0, start), rtl::EArgumentOutOfRangeException);
    EXPECT_THROW((void)doubles.FirstLarger(0.0, start), rtl::EArgumentOutOfRangeException);
  }
}

TEST(TListExt, BaseComparisonsAreAbstract) {
  // The base template can be instantiated and filled; only a comparison made during a search
  // raises. Start 0 on a non-empty list guarantees at least one probe.
  const TListExt<std::int32_t> ints{1, 2};
  const TListExt<double> doubles{1.0};
  try {
    (void)ints.FirstEqualLarger(1, 0);
    ADD_FAILURE() << "no exception";
  } catch (const rtl::EAbstractError& e) {
    EXPECT_EQ(e.Message(), "Abstract Error");
  }
  EXPECT_THROW((void)ints.FirstLarger(1, 0), rtl::EAbstractError);
  EXPECT_THROW((void)doubles.FirstEqualLarger(1.0, 0), rtl::EAbstractError);
  EXPECT_THROW((void)doubles.FirstLarger(1.0, 0), rtl::EAbstractError);
  // No probe, no comparison: nothing abstract is called.
  EXPECT_EQ(ints.FirstEqualLarger(1, 2), -1);
  EXPECT_EQ(TListExt<double>().FirstLarger(1.0, 0), -1);
}

// A derived order (descending) and a class derived from TIntListExt that
// counts its calls: the searches must go through their overrides.
class TDescendingList : public TListExt<std::int32_t> {
 public:
  using TListExt<std::int32_t>::TListExt;

 protected:
  // Reversing the operator keeps the predicate false and then true along a descending list, which
  // a binary search needs. For 7 in {9, 7, 7, 2} it reads false, true, true, true, so the result
  // is 1.
  bool EqualLarger(std::int32_t AItem, std::int32_t AValue) const override { return AItem <= AValue; }
  // The strict form must leave out equal items: for 7 only the 2 at index 3 passes. For 1 nothing
  // passes, and the result is -1.
  bool Larger(std::int32_t AItem, std::int32_t AValue) const override { return AItem < AValue; }
};

// Counts the calls to EqualLarger and passes each one on to TIntListExt, so results stay the same
// while the number of probes becomes visible. Larger is left alone, so strict searches do not
// change the count.
class TCountingIntList : public TIntListExt {
 public:
  using TIntListExt::TIntListExt;
  // Mutable because EqualLarger is const and is called on const lists.
  mutable int Calls = 0;

 protected:
  bool EqualLarger(std::int32_t AItem, std::int32_t AValue) const override {
    ++Calls;
    return TIntListExt::EqualLarger(AItem, AValue);
  }
};

TEST(TListExt, DerivedClassesDefineTheOrder) {
  const TDescendingList desc{9, 7, 7, 2};
  EXPECT_EQ(desc.FirstEqualLarger(7, 0), 1);
  EXPECT_EQ(desc.FirstLarger(7, 0), 3);
  EXPECT_EQ(desc.FirstLarger(1, 0), -1);

  const TCountingIntList counting{1, 3, 3, 5};
  EXPECT_EQ(counting.FirstEqualLarger(3, 0), 1);
  EXPECT_EQ(counting.Calls, 2);  // probes at 1 and 0
  EXPECT_EQ(counting.FirstLarger(3, 0), 3);  // Larger is not overridden
  EXPECT_EQ(counting.Calls, 2);
}

TEST(TListExt, OracleAgainstStdBoundsAndTheProbeSequence) {
  std::mt19937 gen(8);
  for (int round = 0; round < 400; ++round) {
    const int count = static_cast<int>(gen() % 40);
    std::uniform_int_distribution<std::int32_t> value(-5, 5);
    TIntListExt ints;
    TDoubleListExt doubles;
    TCountingIntList slow;  // the virtual path, for comparison with the inlined one
    for (int i = 0; i < count; ++i) {
      const std::int32_t v = value(gen);
      ints.Add(v);
      // The top value 5 becomes NaN and the others are halved. Halving is exact in binary, so the
      // doubles compare with v * 0.5 just as the integers compare with v.
      doubles.Add(v == 5 ? kNaN : v * 0.5);
      slow.Add(v);
    }
    const bool sorted = round % 2 == 0;
    // Even rounds are sorted and odd rounds are not. The doubles stay in insertion order in both,
    // so their expected results come from reference_search alone.
    if (sorted) {
      ints.Sort();
      slow.Sort();
    }
    // The starts run to count + 1 to include an empty range at Count and a start beyond it; both
    // must give -1.
    for (std::int32_t start = 0; start <= count + 1; ++start) {
      // Items lie in -5..5, so -6 and 6 add a value below all of them and one above all of them.
      for (std::int32_t v = -6; v <= 6; ++v) {
        SCOPED_TRACE(::testing::Message() << "round " << round << " start " << start << " v " << v);
        const auto ge = [v](std::int32_t x) { return x >= v; };
        const auto gt = [v](std::int32_t x) { return x > v; };
        const std::int32_t want_ge = reference_search(ints, start, ge);
        const std::int32_t want_gt = reference_search(ints, start, gt);
        EXPECT_EQ(ints.FirstEqualLarger(v, start), want_ge);
        EXPECT_EQ(ints.FirstLarger(v, start), want_gt);
        EXPECT_EQ(slow.FirstEqualLarger(v, start), want_ge);
        const double dv = v * 0.5;
        EXPECT_EQ(doubles.FirstEqualLarger(dv, start),
                  reference_search(doubles, start, [dv](double x) { return x >= dv; }));
        EXPECT_EQ(doubles.FirstLarger(dv, start),
                  reference_search(doubles, start, [dv](double x) { return x > dv; }));
        // The standard bounds need a sorted range, and begin() + start is a valid iterator only up
        // to count. This checks reference_search itself against an independent result.
        if (sorted && start <= count) {
          const auto from = ints.begin() + start;
          const auto lb = std::lower_bound(from, ints.end(), v);
          const auto ub = std::upper_bound(from, ints.end(), v);
          // Subtracting begin() and not from gives an index into the whole list, as the searches
          // return.
          EXPECT_EQ(want_ge, lb == ints.end() ? -1 : static_cast<std::int32_t>(lb - ints.begin()));
          EXPECT_EQ(want_gt, ub == ints.end() ? -1 : static_cast<std::int32_t>(ub - ints.begin()));
        }
      }
    }
  }
}

// Longer lists, where the search prefetches ahead while the range is wide:
// the same probes and results as the plain search on every shape, sorted or
// not, from several starts.
TEST(TListExt, WideRangesMatchTheProbeSequence) {
  enum class Shape { Ascending, Repeats, AllEqual, Descending, Random, NaNs };
  struct Case { Shape S; std::int32_t Count; const char* Why; };
  // The sizes around 2^12 differ in how evenly they split from start 0. With 4095 items, probe
  // 2047 leaves 2047 on either side; with 4096 it leaves 2047 on the left and 2048 on the right.
  const Case cases[] = {
      {Shape::Ascending, 17, "just past the narrow range"},
      {Shape::Ascending, 1025, "strictly ascending, a few wide steps"},
      {Shape::Repeats, 5000, "each value three times, past the far range"},
      {Shape::AllEqual, 20000, "every item the same"},
      {Shape::Descending, 9000, "descending: only the probe sequence decides"},
      {Shape::Random, 30000, "unsorted random items"},
      {Shape::NaNs, 12000, "ascending doubles with NaN items sprinkled in"},
      {Shape::Random, 4095, "2^12 - 1 items: every step halves the range exactly"},
      {Shape::Repeats, 4096, "2^12 items: the step count depends on the outcomes"},
      {Shape::Random, 4097, "2^12 + 1 unsorted items"},
      {Shape::Random, 65537, "doubles just past the size searched with prefetching"},
      {Shape::Repeats, 131073, "ints just past the size searched with prefetching"},
      {Shape::Random, 200000, "unsorted and large: the prefetching loop on random outcomes"},
      {Shape::NaNs, 300000, "large, with NaN items on the prefetching probes' paths"},
  };
  std::mt19937 gen(21);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    TIntListExt ints;
    TDoubleListExt doubles;
    for (std::int32_t i = 0; i < c.Count; ++i) {
      std::int32_t v = 0;
      switch (c.S) {
        case Shape::Ascending: case Shape::NaNs: v = 2 * i; break;
        case Shape::Repeats: v = i / 3; break;
        case Shape::AllEqual: v = 7; break;
        case Shape::Descending: v = c.Count - i; break;
        case Shape::Random: v = static_cast<std::int32_t>(gen() % 1000); break;
      }
      ints.Add(v);
      // Only the doubles receive NaN, at indices 5, 102, 199 and so on; the integers of that shape
      // stay strictly ascending.
      doubles.Add(c.S == Shape::NaNs && i % 97 == 5 ? kNaN : v * 0.5);
    }
    // The fixed values include both ends of the type and 2 * Count + 1, which is above the largest
    // ascending item, 2 * Count - 2. The 40 random ones fall in 0..2 * Count + 1, so for ascending
    // items the odd ones land between neighbours.
    std::vector<std::int32_t> values{kMin, -1, 0, 7, c.Count, 2 * c.Count + 1, kMax};
    for (int k = 0; k < 40; ++k) values.push_back(static_cast<std::int32_t>(gen() % static_cast<std::uint32_t>(2 * c.Count + 2)));
    // Count - 1 leaves a single item to search and Count leaves none.
    for (const std::int32_t start : {0, 1, c.Count / 3, c.Count - 1, c.Count}) {
      for (const std::int32_t v : values) {
        SCOPED_TRACE(::testing::Message() << "start " << start << " v " << v);
        EXPECT_EQ(ints.FirstEqualLarger(v, start),
                  reference_search(ints, start, [v](std::int32_t x) { return x >= v; }));
        EXPECT_EQ(ints.FirstLarger(v, start),
                  reference_search(ints, start, [v](std::int32_t x) { return x > v; }));
        const double dv = v * 0.5;
        EXPECT_EQ(doubles.FirstEqualLarger(dv, start),
                  reference_search(doubles, start, [dv](double x) { return x >= dv; }));
        EXPECT_EQ(doubles.FirstLarger(dv, start),
                  reference_search(doubles, start, [dv](double x) { return x > dv; }));
      }
      EXPECT_EQ(doubles.FirstEqualLarger(kNaN, start), -1) << "a NaN value is never reached";
      EXPECT_EQ(doubles.FirstLarger(kNaN, start), -1);
    }
  }
}

TEST(TListExt, LargeList) {
  // 2^22 items, each value twice: the bounds of every probed value.
  TIntListExt list;
  const std::int32_t half = 1 << 21;
  // Room for all 4194304 items is requested before the loop adds them.
  list.SetCapacity(2 * half);
  for (std::int32_t i = 0; i < half; ++i) {
    list.Add(2 * i);
    list.Add(2 * i);
  }
  // The value 2 * i sits at indices 2 * i and 2 * i + 1, so expected results follow from i: for i
  // = 1, value 2 starts at index 2, and both the first larger item and the first item >= 3 are at
  // index 4. The step of 4099 ends at 2094589, short of the last pair, so index 2 * i + 2 exists
  // for each i tested.
  for (std::int32_t i = 0; i < half; i += 4099) {
    EXPECT_EQ(list.FirstEqualLarger(2 * i, 0), 2 * i);
    EXPECT_EQ(list.FirstLarger(2 * i, 0), 2 * i + 2);
    EXPECT_EQ(list.FirstEqualLarger(2 * i + 1, 0), 2 * i + 2);
  }
  // Nothing follows the last pair, so a strict search for its value gives -1.
  EXPECT_EQ(list.FirstLarger(2 * (half - 1), 0), -1);
  // With one item left and a value below it, the result is the start index itself, not an earlier
  // item that would also pass.
  EXPECT_EQ(list.FirstEqualLarger(kMin, 2 * half - 1), 2 * half - 1);
}

TEST(ContainerUnit, DeclaredClasses) {
  EXPECT_EQ(qorvan::Container::TArrayUtils().ClassName(), "TArrayUtils");
  EXPECT_EQ(qorvan::Container::TCollectionUtils().ClassName(), "TCollectionUtils");
  EXPECT_EQ(qorvan::Container::TDictUtils().ClassName(), "TDictUtils");
  // Catching by the base class reference shows that ELinkedList derives from rtl::Exception and
  // that its message survives the throw.
  try {
    throw qorvan::Container::ELinkedList("linked");
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), "linked");
  }
}

}  // namespace
