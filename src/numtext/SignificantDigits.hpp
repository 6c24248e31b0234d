#ifndef QORVAN_SRC_NUMTEXT_SIGNIFICANTDIGITS_HPP
#define QORVAN_SRC_NUMTEXT_SIGNIFICANTDIGITS_HPP

// Up to 17 significant digits of a double without its full decimal
// expansion: the value times a 128-bit approximation of a power of ten, and
// the exact path only where that product's error could change the rounding.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qorvan::numtext_internal {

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
/// 2^60, so that the integer part of the 192-bit product sits in its top
/// word with at least 3 fraction bits beside it.
inline constexpr std::int32_t kMaxShortDigits = 17;

/// floor(k log10 2) for |k| <= 2620, in integer arithmetic.
constexpr std::int32_t floor_log10_pow2(std::int32_t k) noexcept {
  // 315653 / 2^20 exceeds log10 2 by 1e-7, too little to reach the next
  // integer in this range; the shift of a negative product rounds towards
  // minus infinity (arithmetic shift, defined since C++20).
  return (k * 315653) >> 20;
}

/// The 8 decimal digits of AValue < 10^8 (leading zeros included) to
/// AOut[0..7], two per multiplication.
void write8(std::uint32_t AValue, char* AOut) noexcept;

/// Whether Am x 2^Ae >= (AD + 1/2) x 10^At, exactly (Am nonzero, AD < 10^18,
/// 1 <= At <= 27): the rounding decision for values of 10^At and more.
[[nodiscard]] bool reaches_half(std::uint64_t Am, std::int32_t Ae, std::uint64_t AD,
                                std::int32_t At) noexcept;

/// AN significant digits of Am x 2^Ae and the decimal exponent.
struct ShortDigits {
  std::uint64_t Digits;  ///< in [10^(AN-1), 10^AN)
  std::int32_t Exponent;
};

/// The AN significant digits (1 <= AN <= kMaxShortDigits) of Am x 2^Ae (Am
/// nonzero, at most 53 bits), rounded half up from the exact value. False
/// (AOut untouched) when the rounding lies within the product's error bound
/// and only the exact expansion can decide.
[[nodiscard]] bool short_digits(const TenPowers& ATen, std::uint64_t Am, std::int32_t Ae,
                                std::int32_t AN, ShortDigits& AOut) noexcept;
/// Room write_short_text needs: the longest text ("-", 17 digits, ".",
/// "E-324") and the slack its fixed-size copies write beyond it.
inline constexpr std::size_t kShortBuffer = 48;
/// Writes "-d.dddE-x" (sign when ANegative, AN digits, "E", the exponent)
/// to AOut (kShortBuffer characters of room); returns the text's length.
[[nodiscard]] std::size_t write_short_text(bool ANegative, const ShortDigits& ADigits,
                                           std::int32_t AN, char* AOut) noexcept;
/// short_digits and write_short_text into AOut (kShortBuffer characters of
/// room): the length, or 0 when short_digits cannot decide.
[[nodiscard]] std::size_t format_short(const TenPowers& ATen, bool ANegative, std::uint64_t Am,
                                       std::int32_t Ae, std::int32_t AN, char* AOut) noexcept;

}  // namespace qorvan::numtext_internal

#endif
