#ifndef QORVAN_RTL_RANDOM_HPP
#define QORVAN_RTL_RANDOM_HPP

#include <cstdint>

#include "qorvan/export.h"

namespace qorvan::rtl {

// The process-wide uniform random generator. It is SplitMix64 (Steele, Lea
// and Flood, "Fast splittable pseudorandom number generators", 2014): a
// 64-bit state that advances by a fixed odd constant on every draw, and a
// mixing function of the new state as the output. The state starts at 0 in
// every process and the library never seeds it; a host that wants another
// sequence calls SetRandSeed or Randomize. All functions are thread-safe and
// lock-free: each draw advances the state atomically, so concurrent callers
// each get a different value of the one sequence.

/// Default state of the generator at process start.
inline constexpr std::uint64_t kDefaultRandSeed = 0;

/// Next value of the sequence, uniform in [0, 1): the top 53 bits of the
/// 64-bit output times 2^-53.
[[nodiscard]] QORVAN_API double Random() noexcept;
/// Sets the state; the same seed repeats the same sequence.
QORVAN_API void SetRandSeed(std::uint64_t ASeed) noexcept;
/// The current state: passing it to SetRandSeed later continues the
/// sequence from this point.
[[nodiscard]] QORVAN_API std::uint64_t RandSeed() noexcept;
/// Seeds the state from the system and steady clocks.
QORVAN_API void Randomize() noexcept;

}  // namespace qorvan::rtl

#endif
