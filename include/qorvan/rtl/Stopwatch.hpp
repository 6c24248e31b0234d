#ifndef QORVAN_RTL_STOPWATCH_HPP
#define QORVAN_RTL_STOPWATCH_HPP

#include <atomic>
#include <chrono>
#include <cstdint>

#include "qorvan/export.h"

namespace qorvan::rtl {

/// Monotonic stopwatch over std::chrono::steady_clock, a value that copies.
/// Its whole state is one atomic word, so one thread may start and stop it
/// while others read it (or copy it) without a data race and without a
/// torn reading. Starting and stopping from several threads at once is not
/// meaningful (the last writer wins).
class QORVAN_API TStopwatch {
 public:
  /// Ticks per second of ElapsedTicks (nanoseconds).
  static constexpr std::int64_t Frequency = 1'000'000'000;

  /// A new stopwatch: stopped, at zero.
  TStopwatch() noexcept = default;
  /// A copy of AOther's state (running or stopped, and its elapsed time), read atomically.
  TStopwatch(const TStopwatch& AOther) noexcept : FState(AOther.FState.load(std::memory_order_acquire)) {}
  /// Takes AOther's state, read atomically.
  TStopwatch& operator=(const TStopwatch& AOther) noexcept {
    FState.store(AOther.FState.load(std::memory_order_acquire), std::memory_order_release);
    return *this;
  }
  ~TStopwatch() = default;

  /// A new stopwatch, stopped at zero.
  [[nodiscard]] static TStopwatch Create() noexcept { return TStopwatch(); }
  /// A new stopwatch, started.
  [[nodiscard]] static TStopwatch StartNew() noexcept;

  /// Starts or resumes counting; no effect while running.
  void Start() noexcept;
  /// Stops counting, keeping the elapsed time; no effect while stopped.
  void Stop() noexcept;
  /// Stops and sets the elapsed time to zero.
  void Reset() noexcept;
  /// Reset, then Start.
  void Restart() noexcept;

  /// True while counting.
  [[nodiscard]] bool IsRunning() const noexcept;
  /// Elapsed time in ticks (Frequency per second).
  [[nodiscard]] std::int64_t ElapsedTicks() const noexcept;
  /// Elapsed time in whole milliseconds (rounded down).
  [[nodiscard]] std::int64_t ElapsedMilliseconds() const noexcept;
  /// Elapsed time as a duration.
  [[nodiscard]] std::chrono::nanoseconds Elapsed() const noexcept {
    return std::chrono::nanoseconds(ElapsedTicks());
  }

  /// The current reading of the monotonic clock, in ticks.
  [[nodiscard]] static std::int64_t GetTimeStamp() noexcept;

 private:
  // Bit 0: running. Bits 1..63 (arithmetic): while stopped, the elapsed
  // ticks; while running, the clock reading at which a stopwatch started
  // from zero would show the current elapsed time (start minus time
  // already counted).
  std::atomic<std::int64_t> FState{0};
};

}  // namespace qorvan::rtl

#endif
