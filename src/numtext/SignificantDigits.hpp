#ifndef QORVAN_SRC_NUMTEXT_SIGNIFICANTDIGITS_HPP
#define QORVAN_SRC_NUMTEXT_SIGNIFICANTDIGITS_HPP

// Up to 17 significant digits of a double without its full decimal
// expansion: the value times a 128-bit approximation of a power of ten, and
// the exact path only where that product's error could change the rounding.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qorvan::detail {

/// 10^s for kMinPower <= s <= kMaxPower as Mantissa x 2^Exponent with a
/// 128-bit Mantissa in [2^127, 2^128), rounded down (exact where 10^s has at
/// most 128 significant bits).
class TenPowers {
 public:
  struct Entry {
    std::uint64_t Hi;  ///< upper 64 bits of the mantissa
    std::uint64_t Lo;  ///< lower 64 bits
    std::int32_t Exponent;
    bool Exact;  ///< the mantissa is 10^s x 2^-Exponent itself, not a truncation
  };
  // Every scale the short path asks for: N - 1 - floor(log10 v) for
  // 1 <= N <= kMaxShortDigits and every positive finite double v.
  static constexpr std::int32_t kMinPower = -307;
  static constexpr std::int32_t kMaxPower = 340;

  /// An empty table (Get must not be called on it).
  TenPowers() = default;
  /// The full table, built with exact big-integer arithmetic (microseconds).
  [[nodiscard]] static TenPowers Make();

  /// The entry of 10^s (unchecked: the caller keeps s in range).
  [[nodiscard]] const Entry& Get(std::int32_t s) const noexcept {
    return FEntries[static_cast<std::size_t>(s - kMinPower)];
  }

 private:
  std::vector<Entry> FEntries;
};

/// The largest digit count the short path serves: 10^(N+1) must stay below
/// 2^61 so that the product keeps at least 131 fraction bits.
inline constexpr std::int32_t kMaxShortDigits = 17;
/// Longest text the short path writes: "-", 17 digits, ".", "E-324".
inline constexpr std::size_t kMaxShortText = 1 + kMaxShortDigits + 1 + 5;

/// floor(k log10 2) for |k| <= 2620, in integer arithmetic.
constexpr std::int32_t floor_log10_pow2(std::int32_t k) noexcept {
  // 315653 / 2^20 exceeds log10 2 by 1e-7, too little to reach the next
  // integer in this range; the shift of a negative product rounds towards
  // minus infinity (arithmetic shift, defined since C++20).
  return (k * 315653) >> 20;
}

/// Whether Am x 2^Ae >= (AD + 1/2) x 10^At, exactly (Am nonzero, AD < 10^18,
/// 1 <= At <= 27): the rounding decision for values of 10^At and more.
[[nodiscard]] bool reaches_half(std::uint64_t Am, std::int32_t Ae, std::uint64_t AD,
                                std::int32_t At) noexcept;

/// Writes the scientific text of (-1)^ANegative x Am x 2^Ae (Am nonzero, at
/// most 53 bits) with AN significant digits, 1 <= AN <= kMaxShortDigits,
/// rounded half up from the exact value, to AOut (room for kMaxShortText
/// characters). Returns the length, or 0 when the rounding lies within the
/// product's error bound and only the exact expansion can decide.
[[nodiscard]] std::size_t format_short(const TenPowers& ATen, bool ANegative, std::uint64_t Am,
                                       std::int32_t Ae, std::int32_t AN, char* AOut) noexcept;

}  // namespace qorvan::detail

#endif
