#include "qorvan/timing/EventTimer.hpp"

#include <utility>

namespace qorvan::CADUtils {

namespace {
constexpr std::uint32_t kPollMs = 50;
}  // namespace

// The stopwatch starts before the thread exists, so the thread's start-up
// counts toward the countdown. The millisecond count is kept in 64 bits:
// StopTime x 1000 never wraps.
TEventTimer::TEventTimer(std::uint32_t StopTime, TClassProc StopEvent)
    : FTimer(rtl::TStopwatch::Create()),
      FStopTime(std::uint64_t{StopTime} * 1000),
      FStopEvent(std::move(StopEvent)) {
  FTimer.Start();
  Start();
}

TEventTimer::~TEventTimer() {
  FExtStop.store(true, std::memory_order_release);
  Terminate();
  WaitFor();
}

void TEventTimer::Execute() {
  for (;;) {
    if (FExtStop.load(std::memory_order_acquire)) break;
    if (static_cast<std::uint64_t>(FTimer.ElapsedMilliseconds()) >= FStopTime) break;
    Sleep(kPollMs);
  }
  FTimer.Stop();
  if (FStopEvent && !FExtStop.load(std::memory_order_acquire)) FStopEvent();
}

}  // namespace qorvan::CADUtils
