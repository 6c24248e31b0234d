// TThread and TStopwatch, also run under the thread sanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "qorvan/rtl/Rtl.hpp"

namespace rtl = qorvan::rtl;

namespace {

// Runs a body given at construction; joins in its own destructor as every
// derived thread class must.
class TBodyThread : public rtl::TThread {
 public:
  // Only stores the body. The thread begins with Start(), so a test can look at the object before
  // anything runs.
  explicit TBodyThread(std::function<void(TBodyThread&)> ABody) : FBody(std::move(ABody)) {}
  // The join belongs here and not in the base destructor: by then FBody would be destroyed while
  // Execute might still be using it. Terminate() comes first so that a body polling Terminated()
  // leaves its loop; a body that ignores the request blocks this destructor until it returns.
  ~TBodyThread() override {
    Terminate();
    WaitFor();
  }
  TBodyThread(const TBodyThread&) = delete;
  TBodyThread& operator=(const TBodyThread&) = delete;

 protected:
  // Hands the body its own thread object, so it can poll Terminated() or call WaitFor() on itself.
  void Execute() override { FBody(*this); }

 private:
  std::function<void(TBodyThread&)> FBody;
};

TEST(TThread, RunsExecuteOnceOnItsOwnThread) {
  std::atomic<int> runs{0};
  // A plain variable, not an atomic: the test reads it after WaitFor(), which has to order the
  // thread's write before that read.
  std::thread::id seen;
  TBodyThread t([&](TBodyThread&) {
    seen = std::this_thread::get_id();
    ++runs;
  });
  EXPECT_FALSE(t.Finished());
  t.WaitFor();  // not started: returns at once
  t.Start();
  t.WaitFor();
  t.WaitFor();  // already waited for
  EXPECT_TRUE(t.Finished());
  EXPECT_EQ(runs.load(), 1);
  EXPECT_NE(seen, std::this_thread::get_id());
  EXPECT_EQ(t.FatalException(), nullptr);
  try {
    // A finished thread cannot be started again; the refusal is an exception, and runs has already
    // been checked to be 1.
    t.Start();
    ADD_FAILURE() << "started twice";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), rtl::messages::ThreadStartError);
  }
  EXPECT_EQ(t.ClassName(), "TBodyThread");
}

TEST(TThread, TerminateIsOnlyARequest) {
  TBodyThread t([](TBodyThread& self) {
    while (!self.Terminated()) rtl::TThread::Sleep(1);
  });
  t.Start();
  EXPECT_FALSE(t.Terminated());
  t.Terminate();
  EXPECT_TRUE(t.Terminated());
  t.WaitFor();
  EXPECT_TRUE(t.Finished());
}

TEST(TThread, EscapingExceptionIsKeptNotFatal) {
  struct Case {
    std::function<void()> Raise;
    const char* Want;
  };
  // A standard exception and an rtl one keep their own text. A thrown int carries none, so a fixed
  // message stands in for it.
  const Case cases[] = {
      {[] { throw std::runtime_error("boom"); }, "boom"},
      {[] { throw rtl::EConvertError("bad text"); }, "bad text"},
      {[] { throw 42; }, "Unknown exception"},
  };
  for (const Case& c : cases) {
    TBodyThread t([&](TBodyThread&) { c.Raise(); });
    t.Start();
    t.WaitFor();
    EXPECT_TRUE(t.Finished());
    ASSERT_NE(t.FatalException(), nullptr);
    EXPECT_EQ(t.FatalException()->Message(), c.Want);
  }
}

TEST(TThread, WaitForOnItselfRaises) {
  // Declared before t, so it is destroyed after t has joined and the body cannot write to a dead
  // string.
  std::string message;
  TBodyThread t([&](TBodyThread& self) {
    // Caught inside the body, because an escaping exception would end up in FatalException()
    // instead of in message.
    try {
      self.WaitFor();
    } catch (const rtl::Exception& e) {
      message = e.Message();
    }
  });
  t.Start();
  t.WaitFor();
  EXPECT_EQ(message, rtl::messages::ThreadWaitForSelf);
}

// Waiters started after the thread ended may get its old system id; they
// still wait normally instead of being taken for the thread itself.
TEST(TThread, WaitForFromSeveralThreads) {
  for (int round = 0; round < 10; ++round) {
    // Even rounds keep the thread alive for 5 ms so waiters can arrive while it runs; odd rounds
    // let it end at once, so waiters may come afterwards.
    TBodyThread t([round](TBodyThread&) { rtl::TThread::Sleep(round % 2 == 0 ? 5 : 0); });
    t.Start();
    std::vector<std::thread> waiters;
    std::atomic<int> failures{0};
    for (int i = 0; i < 4; ++i) {
      waiters.emplace_back([&] {
        try {
          t.WaitFor();
        } catch (const rtl::Exception&) {
          // Counted and checked later, since an exception leaving a std::thread function would end
          // the whole process.
          ++failures;
        }
      });
    }
    for (std::thread& w : waiters) w.join();
    EXPECT_TRUE(t.Finished());
    EXPECT_EQ(failures.load(), 0);
  }
}

TEST(TStopwatch, StartStopResetAndCopies) {
  rtl::TStopwatch s = rtl::TStopwatch::Create();
  EXPECT_FALSE(s.IsRunning());
  EXPECT_EQ(s.ElapsedTicks(), 0);
  s.Start();
  EXPECT_TRUE(s.IsRunning());
  rtl::TThread::Sleep(5);
  s.Stop();
  const std::int64_t first = s.ElapsedTicks();
  EXPECT_GE(s.ElapsedMilliseconds(), 5);
  // A tick is one nanosecond and the division truncates: 5,700,000 ticks read as 5 ms.
  EXPECT_EQ(s.ElapsedMilliseconds(), first / 1'000'000);
  rtl::TThread::Sleep(2);
  EXPECT_EQ(s.ElapsedTicks(), first) << "stopped: does not grow";
  s.Stop();
  EXPECT_EQ(s.ElapsedTicks(), first) << "second Stop changes nothing";
  s.Start();
  rtl::TThread::Sleep(2);
  s.Stop();
  EXPECT_GT(s.ElapsedTicks(), first) << "resumes from the kept time";
  const rtl::TStopwatch copy = s;
  EXPECT_EQ(copy.ElapsedTicks(), s.ElapsedTicks());
  s.Reset();
  EXPECT_EQ(s.ElapsedTicks(), 0);
  EXPECT_FALSE(s.IsRunning());
  EXPECT_GT(copy.ElapsedTicks(), 0) << "a copy is independent";
  const rtl::TStopwatch started = rtl::TStopwatch::StartNew();
  EXPECT_TRUE(started.IsRunning());
  EXPECT_GE(started.ElapsedTicks(), 0);
}

TEST(TStopwatch, ReadableWhileAnotherThreadStopsIt) {
  rtl::TStopwatch s = rtl::TStopwatch::StartNew();
  std::atomic<bool> stopped{false};
  std::thread writer([&] {
    rtl::TThread::Sleep(10);
    s.Stop();
    stopped.store(true);
  });
  // Readings of the running stopwatch grow; the stopped one keeps the time
  // the writer measured when it stopped it (which may precede a reading
  // taken just before the stop became visible).
  std::int64_t last = 0;
  bool monotonic = true;
  while (!stopped.load()) {
    // IsRunning() and ElapsedTicks() must describe the same moment. Asking s twice could straddle
    // the writer's Stop(), so both questions go to one copy.
    const rtl::TStopwatch snapshot = s;
    if (!snapshot.IsRunning()) continue;
    const std::int64_t now = snapshot.ElapsedTicks();
    if (now < last) monotonic = false;
    last = now;
  }
  writer.join();
  EXPECT_TRUE(monotonic);
  EXPECT_FALSE(s.IsRunning());
  // The writer slept 10 ms between StartNew() and Stop(), which gives the lower bound.
  EXPECT_GE(s.ElapsedMilliseconds(), 10);
  const std::int64_t frozen = s.ElapsedTicks();
  rtl::TThread::Sleep(2);
  EXPECT_EQ(s.ElapsedTicks(), frozen);
}

}  // namespace
