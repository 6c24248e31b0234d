#ifndef QORVAN_TIMING_EVENTTIMER_HPP
#define QORVAN_TIMING_EVENTTIMER_HPP

#include <atomic>
#include <cstdint>
#include <functional>

#include "qorvan/export.h"
#include "qorvan/rtl/Stopwatch.hpp"
#include "qorvan/rtl/Thread.hpp"

namespace qorvan::CADUtils {

/// A parameterless procedure bound to an object; empty means unassigned.
using TClassProc = std::function<void()>;

/// One-shot countdown on a thread of its own. The constructor starts the
/// stopwatch, then the thread; the thread polls every 50 ms (it never
/// spins) and, once StopTime seconds have passed, stops the stopwatch and
/// calls StopEvent on the timer thread, at most once. Destroying the timer
/// stops a running countdown without the callback and waits for the thread
/// (within about one poll); if the callback has already begun, it waits for
/// the callback to return. A termination request through TThread alone
/// (Terminate) neither ends the countdown nor suppresses the callback.
/// The callback must not destroy its own timer. An exception escaping the
/// callback ends the thread and is kept as FatalException.
class QORVAN_API TEventTimer : public rtl::TThread {
 public:
  /// StopTime in seconds; every value counts down its true length
  /// (StopTime x 1000 ms, up to 4 294 967 295 000 ms, with no 32-bit wrap).
  /// Raises only if the system cannot create the thread.
  TEventTimer(std::uint32_t StopTime, TClassProc StopEvent);
  /// Stops the countdown if it still runs and waits for the thread.
  ~TEventTimer() override;

  /// A copy of the stopwatch: running while counting, stopped once the
  /// thread has left its loop. Readable from any thread.
  [[nodiscard]] rtl::TStopwatch Timer() const noexcept { return FTimer; }
  /// The countdown in milliseconds.
  [[nodiscard]] std::uint64_t StopTimeMs() const noexcept { return FStopTime; }

 protected:
  void Execute() override;

 private:
  rtl::TStopwatch FTimer;
  std::uint64_t FStopTime;
  TClassProc FStopEvent;
  std::atomic<bool> FExtStop{false};
};

}  // namespace qorvan::CADUtils

#endif
