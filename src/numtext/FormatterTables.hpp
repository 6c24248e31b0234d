#ifndef QORVAN_SRC_NUMTEXT_FORMATTERTABLES_HPP
#define QORVAN_SRC_NUMTEXT_FORMATTERTABLES_HPP

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qorvan::numtext_internal {

/// Class start-up of TDoubleFormatter: creates both power tables empty.
void double_formatter_class_create();
/// Class shut-down of TDoubleFormatter: frees both power tables.
void double_formatter_class_destroy();

/// Powers base^0 .. base^n as base-10^9 naturals (bignum_internal's
/// limbs), least significant limb first, all in one block; the formatter
/// multiplies a double's significand by one of them to get its exact
/// decimal digits.
class LimbPowers {
 public:
  LimbPowers() = default;
  LimbPowers(std::uint32_t ABase, std::int32_t AExponent);

  [[nodiscard]] std::int32_t Count() const noexcept {
    return static_cast<std::int32_t>(FStart.size()) - 1;
  }
  /// The limbs of base^k, least significant first, 0 <= k < Count()
  /// (unchecked: callers compute k from a double's exponent, which the
  /// table covers).
  [[nodiscard]] std::span<const std::uint32_t> Power(std::int32_t k) const noexcept {
    const auto at = static_cast<std::size_t>(k);
    return {FLimbs.data() + FStart[at], FStart[at + 1] - FStart[at]};
  }

 private:
  std::vector<std::uint32_t> FLimbs;
  std::vector<std::uint32_t> FStart;
};

}  // namespace qorvan::numtext_internal

#endif
