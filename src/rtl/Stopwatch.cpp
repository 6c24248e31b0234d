/*
 * Measures elapsed steady-clock time in one atomic 64-bit word. The lowest bit is the running
 * flag; the bits above it hold the accumulated nanoseconds while stopped, or a start time shifted
 * back by them while running. One load therefore gives a reader a matching flag and value.
 */
#include "qorvan/rtl/Stopwatch.hpp"

namespace qorvan::rtl {

namespace {

// Steady-clock nanoseconds fit 62 bits for about 146 years of uptime, so
// value * 2 never overflows; the multiplication is done in unsigned
// arithmetic anyway to keep negative values defined.
constexpr std::int64_t encode(std::int64_t AValue, bool ARunning) noexcept {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(AValue) << 1) | (ARunning ? 1 : 0);
}
// The right shift drops the flag and keeps the sign: -3 while running is stored as -5, and -5 >> 1
// is -3.
constexpr std::int64_t value_of(std::int64_t AState) noexcept { return AState >> 1; }
constexpr bool running(std::int64_t AState) noexcept { return (AState & 1) != 0; }

}  // namespace

std::int64_t TStopwatch::GetTimeStamp() noexcept {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

TStopwatch TStopwatch::StartNew() noexcept {
  TStopwatch s;
  s.Start();
  return s;
}

void TStopwatch::Start() noexcept {
  const std::int64_t state = FState.load(std::memory_order_acquire);
  if (running(state)) return;
  // Stopped with 300 accumulated and started at 1000, this stores 700, so a reading at 1200 gives
  // 500.
  FState.store(encode(GetTimeStamp() - value_of(state), true), std::memory_order_release);
}

void TStopwatch::Stop() noexcept {
  const std::int64_t state = FState.load(std::memory_order_acquire);
  if (!running(state)) return;
  FState.store(encode(GetTimeStamp() - value_of(state), false), std::memory_order_release);
}

void TStopwatch::Reset() noexcept { FState.store(0, std::memory_order_release); }

void TStopwatch::Restart() noexcept {
  // A single store, so no reader sees a stopped state in between.
  FState.store(encode(GetTimeStamp(), true), std::memory_order_release);
}

bool TStopwatch::IsRunning() const noexcept {
  return running(FState.load(std::memory_order_acquire));
}

std::int64_t TStopwatch::ElapsedTicks() const noexcept {
  const std::int64_t state = FState.load(std::memory_order_acquire);
  return running(state) ? GetTimeStamp() - value_of(state) : value_of(state);
}

std::int64_t TStopwatch::ElapsedMilliseconds() const noexcept {
  return ElapsedTicks() / (Frequency / 1000);
}

}  // namespace qorvan::rtl
