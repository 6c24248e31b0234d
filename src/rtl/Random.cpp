/*
 * A process-wide pseudo-random generator: a draw atomically advances one shared 64-bit counter by
 * a fixed step and scrambles the result, so setting the same seed replays the same sequence.
 */
#include "qorvan/rtl/Random.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>

namespace qorvan::rtl {

namespace {

// Constant-initialised, trivially destructible: no start-up or shut-down
// order to worry about.
constinit std::atomic<std::uint64_t> g_rand_state{kDefaultRandSeed};

constexpr std::uint64_t kGamma = 0x9E3779B97F4A7C15ull;

constexpr std::uint64_t mix(std::uint64_t z) noexcept {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint64_t next() noexcept {
  // fetch_add returns the old state; adding kGamma again mixes the value just stored.
  return mix(g_rand_state.fetch_add(kGamma, std::memory_order_relaxed) + kGamma);
}

}  // namespace

// Keeps the top 53 bits, which a double holds exactly, so the result lies in [0, 1) and is at most
// 1 - 2^-53.
double Random() noexcept { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

void SetRandSeed(std::uint64_t ASeed) noexcept {
  g_rand_state.store(ASeed, std::memory_order_relaxed);
}

std::uint64_t RandSeed() noexcept { return g_rand_state.load(std::memory_order_relaxed); }

void Randomize() noexcept {
  const auto wall = static_cast<std::uint64_t>(
      std::chrono::system_clock::now().time_since_epoch().count());
  const auto mono = static_cast<std::uint64_t>(
      std::chrono::steady_clock::now().time_since_epoch().count());
  SetRandSeed(mix(wall) ^ mono);
}

}  // namespace qorvan::rtl
