/*
 * Checks the list statistics of TMathUtils, its bounded random numbers and the generator in rtl
 * beneath them. The statistics tests fix what exact equality can show: integer sums that wrap,
 * left-to-right addition of doubles, the handling of NaN, and which functions accept an empty
 * list. The generator keeps one process-wide state, so the tests that need a known sequence set
 * the seed first and compare replays of it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "ParamError.hpp"
#include "qorvan/CADUtils.hpp"

namespace {

using qorvan::CADUtils::EParamError;
using qorvan::CADUtils::TMathUtils;
using qorvan::rtl::TList;
namespace messages = qorvan::messages;
namespace rtl = qorvan::rtl;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

using numeric_test::expect_param_error;

TEST(ListStatistics, IntegerLists) {
  const TList<std::int32_t> ints{3, -1, 7, 7};
  EXPECT_EQ(TMathUtils::Max(ints), 7);
  EXPECT_EQ(TMathUtils::Min(ints), -1);
  EXPECT_EQ(TMathUtils::Sum(ints), 16);
  EXPECT_EQ(TMathUtils::Mean(ints), 4.0);

  // Mean divides the already wrapped sum: 2147483647 + 1 becomes -2^31, and half of that is
  // -1073741824. The same items in a 64-bit list give the true mean.
  const TList<std::int32_t> wraps{2147483647, 1};
  EXPECT_EQ(TMathUtils::Sum(wraps), INT32_MIN) << "32-bit sum wraps";
  EXPECT_EQ(TMathUtils::Mean(wraps), -1073741824.0);
  const TList<std::int64_t> wide{2147483647, 1};
  EXPECT_EQ(TMathUtils::Sum(wide), 2147483648);
  EXPECT_EQ(TMathUtils::Mean(wide), 1073741824.0);
  // INT64_MAX + 1 wraps to the minimum and adding -5 wraps back, so the total equals INT64_MAX - 4
  // although an intermediate sum overflowed.
  const TList<std::int64_t> wide_wraps{INT64_MAX, 1, -5};
  EXPECT_EQ(TMathUtils::Sum(wide_wraps), INT64_MAX - 4) << "64-bit sum wraps, then comes back";
  EXPECT_EQ(TMathUtils::Max(wide_wraps), INT64_MAX);
  EXPECT_EQ(TMathUtils::Min(wide_wraps), -5);
  // A single INT32_MIN shows that Max starts from the first item; starting from 0 would return 0.
  const TList<std::int32_t> one{INT32_MIN};
  EXPECT_EQ(TMathUtils::Max(one), INT32_MIN);
  EXPECT_EQ(TMathUtils::Mean(one), -2147483648.0);
}

TEST(ListStatistics, DoubleLists) {
  // Doubles near 1e16 are 2 apart, so 1e16 + 1 is a tie that rounds back to 1e16 and the 1 is
  // lost. It survives only when the large items cancel first, as in the third sum, so reordered or
  // compensated addition would fail here.
  EXPECT_EQ(TMathUtils::Sum(TList<double>{1e16, 1, -1e16}), 0.0) << "left-to-right addition";
  EXPECT_EQ(TMathUtils::Sum(TList<double>{1, -1e16, 1e16}), 0.0);
  EXPECT_EQ(TMathUtils::Sum(TList<double>{1e16, -1e16, 1}), 1.0);
  EXPECT_EQ(TMathUtils::Mean(TList<double>{1, 2, 4}), 7.0 / 3.0);
  EXPECT_EQ(TMathUtils::Max(TList<double>{1, 5, 3}), 5.0);
  EXPECT_EQ(TMathUtils::Min(TList<double>{1, 5, -3}), -3.0);
  // The running value is rtl::Max's first argument: a NaN item takes over,
  // and the next item replaces it.
  EXPECT_TRUE(std::isnan(TMathUtils::Max(TList<double>{1, kNaN})));
  // The larger 1 is forgotten: NaN replaces it, then 0 replaces NaN. The result therefore depends
  // on where a NaN stands in the list.
  EXPECT_EQ(TMathUtils::Max(TList<double>{1, kNaN, 0}), 0.0);
  EXPECT_EQ(TMathUtils::Min(TList<double>{kNaN, 2}), 2.0);
}

TEST(ListStatistics, EmptyLists) {
  // An empty sum is a plain zero, but an empty list has no largest, smallest or mean value, so
  // those three raise, each with its own message.
  EXPECT_EQ(TMathUtils::Sum(TList<std::int32_t>{}), 0);
  EXPECT_EQ(TMathUtils::Sum(TList<std::int64_t>{}), 0);
  EXPECT_EQ(TMathUtils::Sum(TList<double>{}), 0.0);
  expect_param_error([] { (void)TMathUtils::Max(TList<std::int32_t>{}); }, messages::MaxEmpty);
  expect_param_error([] { (void)TMathUtils::Max(TList<std::int64_t>{}); }, messages::MaxEmpty);
  expect_param_error([] { (void)TMathUtils::Max(TList<double>{}); }, messages::MaxEmpty);
  expect_param_error([] { (void)TMathUtils::Min(TList<std::int32_t>{}); }, messages::MinEmpty);
  expect_param_error([] { (void)TMathUtils::Min(TList<std::int64_t>{}); }, messages::MinEmpty);
  expect_param_error([] { (void)TMathUtils::Min(TList<double>{}); }, messages::MinEmpty);
  expect_param_error([] { (void)TMathUtils::Mean(TList<std::int32_t>{}); }, messages::MeanEmpty);
  expect_param_error([] { (void)TMathUtils::Mean(TList<std::int64_t>{}); }, messages::MeanEmpty);
  expect_param_error([] { (void)TMathUtils::Mean(TList<double>{}); }, messages::MeanEmpty);
  EXPECT_EQ(std::string(messages::MaxEmpty), "[Error] TMathUtils.Max: 数据项数为0");
}

TEST(Cov, Values) {
  const TList<double> xs{1, 2, 3};
  const TList<double> ys{2, 4, 6};
  // The sum of products of deviations is divided by the count less one: (-1)(-2) + 0 + (1)(2) = 4,
  // over 2, gives 2.
  EXPECT_EQ(TMathUtils::Cov(xs, ys, 2, 4), 2.0);
  // With one item the divisor would be 0. The result is 0 even though the given means leave a
  // product of 4 * 6 = 24.
  EXPECT_EQ(TMathUtils::Cov(TList<double>{5}, TList<double>{7}, 1, 1), 0.0);
  EXPECT_EQ(TMathUtils::Cov(TList<double>{}, TList<double>{}, 1, 1), 0.0);
  EXPECT_EQ(TMathUtils::Cov(xs, ys, 0, 0), (2.0 + 8.0 + 18.0) / 2.0) << "means are the caller's";
  // (1 - 1)(3 - 1) + (2 - 1)(5 - 1) = 4 over 1. Means recomputed from the lists, 1.5 and 4, would
  // give 1 instead.
  EXPECT_EQ(TMathUtils::Cov(TList<double>{1, 2}, TList<double>{3, 5}, 1, 1), 4.0)
      << "neither mean is the true one, nor zero";
}

// The handlers are nested so that the inner one would swallow an EParamError; the exception has to
// get past it and reach the handler for the base class. The dynamic_cast then rules out the wider
// EBaseUtilsError family as well.
TEST(Cov, DifferentCountsRaiseTheBaseException) {
  bool caught_base = false;
  try {
    try {
      (void)TMathUtils::Cov(TList<double>{1, 2, 3}, TList<double>{1, 2}, 0, 0);
    } catch (const EParamError&) {
      ADD_FAILURE() << "an EParamError handler must not catch it";
    }
  } catch (const rtl::Exception& e) {
    caught_base = true;
    EXPECT_EQ(std::string(e.what()), "[Error] TMathUtils.Cov: 元素数量不同");
    EXPECT_EQ(dynamic_cast<const qorvan::CADUtils::EBaseUtilsError*>(&e), nullptr);
  }
  EXPECT_TRUE(caught_base);
}

TEST(RandomDouble, Bounds) {
  EXPECT_EQ(TMathUtils::RandomDouble(5, 5), 5.0);
  expect_param_error([] { (void)TMathUtils::RandomDouble(1, 0); }, messages::RandomMinAboveMax);
  EXPECT_EQ(std::string(messages::RandomMinAboveMax), "随机数最小值>最大值");
  // No double lies between 1.0 and hi, so a draw has to round to one of the two ends and can't
  // fall outside them.
  const double hi = std::nextafter(1.0, 2.0);
  for (int i = 0; i < 2000; ++i) {
    const double a = TMathUtils::RandomDouble(0.1, 0.3);
    ASSERT_GE(a, 0.1);
    ASSERT_LE(a, 0.3);
    const double b = TMathUtils::RandomDouble(1.0, hi);
    ASSERT_TRUE(b == 1.0 || b == hi);
    // The width of this range, 2e308, is more than a double can hold. The draw must still not
    // exceed the upper end, and a NaN would fail the comparison too.
    const double c = TMathUtils::RandomDouble(-1e308, 1e308);
    ASSERT_LE(c, 1e308);
  }
  // A NaN bound is not reported as minimum above maximum, because that comparison is false for
  // NaN.
  EXPECT_TRUE(std::isnan(TMathUtils::RandomDouble(0, kNaN)));
  EXPECT_EQ(TMathUtils::RandomDouble(kNaN, 3), 3.0) << "NaN arithmetic gives End_";
}

TEST(Random, SeedingRepeatsTheSequence) {
  // The state is shared by the whole process, so it is saved here and put back at the end for
  // later tests.
  const std::uint64_t saved = rtl::RandSeed();
  rtl::SetRandSeed(42);
  std::vector<double> first;
  for (int i = 0; i < 100; ++i) first.push_back(rtl::Random());
  // Reading the seed after 100 draws captures the position in the sequence; setting it again later
  // must reproduce draw 101.
  const std::uint64_t mid = rtl::RandSeed();
  const double next = rtl::Random();
  rtl::SetRandSeed(42);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(rtl::Random(), first[static_cast<std::size_t>(i)]);
  rtl::SetRandSeed(mid);
  EXPECT_EQ(rtl::Random(), next) << "RandSeed continues the sequence";
  for (const double r : first) {
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
  }
  // The default seed's sequence is fixed: SplitMix64 from state 0.
  rtl::SetRandSeed(rtl::kDefaultRandSeed);
  // The top 53 of the 64 output bits, scaled by 2^-53, fill a double's precision exactly and keep
  // the result below 1.
  EXPECT_EQ(rtl::Random(), static_cast<double>(0xE220A8397B1DCDAFull >> 11) * 0x1.0p-53);
  rtl::Randomize();
  EXPECT_NE(rtl::RandSeed(), rtl::kDefaultRandSeed);
  rtl::SetRandSeed(saved);
}

TEST(Random, ConcurrentDrawsShareOneSequence) {
  // Threads drawing at once get exactly the values of the single-threaded
  // sequence, each once: every draw advances the state atomically.
  constexpr int kThreads = 4;
  constexpr int kDraws = 5000;
  rtl::SetRandSeed(7);
  std::vector<double> want;
  for (int i = 0; i < kThreads * kDraws; ++i) want.push_back(rtl::Random());
  rtl::SetRandSeed(7);
  // Sized before the threads start, so the outer vector never moves while they run. Each thread
  // appends only to its own inner vector and needs no lock.
  std::vector<std::vector<double>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it while the thread runs.
    threads.emplace_back([&got, t] {
      for (int i = 0; i < kDraws; ++i) got[static_cast<std::size_t>(t)].push_back(rtl::Random());
    });
  }
  for (std::thread& th : threads) th.join();
  std::vector<double> all;
  for (const auto& g : got) all.insert(all.end(), g.begin(), g.end());
  // How the threads interleave is not fixed, so both sides are sorted before comparing. A lost
  // state update would show up as one value twice and another missing.
  std::sort(all.begin(), all.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(all, want);
}

}  // namespace
