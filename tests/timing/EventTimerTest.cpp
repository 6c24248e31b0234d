// TEventTimer. Bounds are generous (a loaded two-core machine): the tests
// assert order and lower bounds, and wait for events with a deadline far
// above what they need.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

#include "qorvan/CADUtils.hpp"

namespace rtl = qorvan::rtl;
using qorvan::CADUtils::TEventTimer;

namespace {

using Clock = std::chrono::steady_clock;

// Polls APredicate until it holds or ten seconds pass.
template <typename P>
bool eventually(P APredicate) {
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (!APredicate()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(TEventTimer, ZeroSecondsFiresOnceOnTheTimerThread) {
  std::atomic<int> calls{0};
  std::atomic<std::thread::id> where{};
  TEventTimer timer(0, [&] {
    where.store(std::this_thread::get_id());
    ++calls;
  });
  ASSERT_TRUE(eventually([&] { return timer.Finished(); }));
  EXPECT_EQ(calls.load(), 1);
  EXPECT_NE(where.load(), std::this_thread::get_id());
  EXPECT_FALSE(timer.Timer().IsRunning());
  EXPECT_EQ(timer.ClassName(), "TEventTimer");
  EXPECT_EQ(timer.FatalException(), nullptr);
}

TEST(TEventTimer, WithoutCallbackItStillStopsTheStopwatch) {
  const TEventTimer timer(0, nullptr);
  ASSERT_TRUE(eventually([&] { return timer.Finished(); }));
  EXPECT_FALSE(timer.Timer().IsRunning());
}

// One second: the callback comes no earlier than the countdown, a
// termination request through the thread base does not stop it, and the
// stopwatch is frozen at no less than 1000 ms afterwards.
TEST(TEventTimer, FiresAfterItsTimeEvenWhenTerminated) {
  std::atomic<int> calls{0};
  std::atomic<std::int64_t> elapsed_at_call{-1};
  const auto start = Clock::now();
  std::unique_ptr<TEventTimer> timer;
  timer = std::make_unique<TEventTimer>(1, [&] {
    ++calls;
  });
  timer->Terminate();
  EXPECT_TRUE(timer->Terminated());
  // Timer() is read here while the timer thread runs and stops it.
  while (calls.load() == 0 && Clock::now() - start < std::chrono::seconds(10)) {
    elapsed_at_call.store(timer->Timer().ElapsedMilliseconds());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(calls.load(), 1) << "the termination request did not cancel the callback";
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1000));
  ASSERT_TRUE(eventually([&] { return timer->Finished(); }));
  const rtl::TStopwatch sw = timer->Timer();
  EXPECT_FALSE(sw.IsRunning());
  EXPECT_GE(sw.ElapsedMilliseconds(), 1000);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(timer->Timer().ElapsedTicks(), sw.ElapsedTicks()) << "no longer grows";
  const auto before = Clock::now();
  timer.reset();  // finished: returns at once
  EXPECT_LT(Clock::now() - before, std::chrono::seconds(5));
  EXPECT_EQ(calls.load(), 1);
}

TEST(TEventTimer, DestroyBeforeTimeSkipsTheCallback) {
  std::atomic<int> calls{0};
  auto timer = std::make_unique<TEventTimer>(3600, [&] { ++calls; });
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_TRUE(timer->Timer().IsRunning());
  EXPECT_FALSE(timer->Finished());
  const auto before = Clock::now();
  timer.reset();
  EXPECT_LT(Clock::now() - before, std::chrono::seconds(5)) << "about one poll, not an hour";
  EXPECT_EQ(calls.load(), 0);
}

// Destroying right after construction races the first poll: whatever
// wins, the callback runs at most once and Destroy waits for it.
TEST(TEventTimer, DestroyRacingTheCallbackCallsAtMostOnce) {
  for (int round = 0; round < 20; ++round) {
    std::atomic<int> calls{0};
    std::atomic<bool> inside{false};
    bool returned_inside = false;
    {
      TEventTimer timer(0, [&] {
        inside.store(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ++calls;
        inside.store(false);
      });
      if (round % 2 == 1) std::this_thread::yield();
    }
    returned_inside = inside.load();
    EXPECT_LE(calls.load(), 1);
    EXPECT_FALSE(returned_inside) << "Destroy returned while the callback ran";
  }
}

TEST(TEventTimer, CountdownsBeyond32BitMillisecondsDoNotWrap) {
  EXPECT_EQ(TEventTimer(4294967, nullptr).StopTimeMs(), 4294967000u);
  EXPECT_EQ(TEventTimer(4294968, nullptr).StopTimeMs(), 4294968000u);
  EXPECT_EQ(TEventTimer(UINT32_MAX, nullptr).StopTimeMs(), 4294967295000u);
  // 115964117 s x 1000 is 8 ms modulo 2^32: a wrapped countdown would fire
  // on the first polls.
  std::atomic<int> calls{0};
  {
    const TEventTimer timer(115964117, [&] { ++calls; });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(timer.Finished());
  }
  EXPECT_EQ(calls.load(), 0);
}

TEST(TEventTimer, ExceptionFromTheCallbackEndsOnlyTheThread) {
  TEventTimer timer(0, [] { throw std::runtime_error("callback failed"); });
  ASSERT_TRUE(eventually([&] { return timer.Finished(); }));
  ASSERT_NE(timer.FatalException(), nullptr);
  EXPECT_EQ(timer.FatalException()->Message(), "callback failed");
  EXPECT_FALSE(timer.Timer().IsRunning());
}

}  // namespace
