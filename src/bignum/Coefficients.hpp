#ifndef QORVAN_SRC_BIGNUM_COEFFICIENTS_HPP
#define QORVAN_SRC_BIGNUM_COEFFICIENTS_HPP

// Limbs packed into transform coefficients, and a product's coefficients,
// known modulo the two primes, joined back into limbs by the Chinese
// remainder theorem.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bignum/Limbs.hpp"

namespace qorvan::bignum_internal {

/// Transform coefficients, least significant first.
using Coeffs = std::vector<std::uint64_t>;

/// A coefficient of a product (or of a sum of two) of m-coefficient
/// operands is below 2 m K^2 for the coefficient base K and must stay
/// below p1 p2 ~ 2.13 10^37: 16 digits per coefficient (nine per sixteen
/// limbs) hold for m < 1.06 10^5, so up to kMaxDenseLimbs limbs; 15 digits
/// (three per five limbs) for m <= 10^7, so up to kMaxWideLimbs limbs;
/// beyond that one limb each (any length memory can hold).
inline constexpr std::size_t kMaxDenseLimbs = 160000;
inline constexpr std::size_t kMaxWideLimbs = 16000000;
static_assert(kMaxDenseLimbs * 9 / 16 + 1 <= 100000);
static_assert(kMaxWideLimbs * 3 / 5 + 1 <= 10000000);

/// Decimal digits per coefficient (16, 15 or 9) for operands of at most
/// ALongest limbs, 16 up to ADenseUpTo limbs, 15 up to AWideUpTo.
[[nodiscard]] constexpr int coefficient_digits(std::size_t ALongest, std::size_t ADenseUpTo,
                                               std::size_t AWideUpTo) noexcept {
  return ALongest <= ADenseUpTo ? 16 : ALongest <= AWideUpTo ? 15 : 9;
}

/// An upper bound of to_coeffs(A, ADigits).size() from A's length alone.
[[nodiscard]] constexpr std::size_t coefficient_bound(std::size_t ALimbs, int ADigits) noexcept {
  return ADigits == 16 ? (ALimbs * 9 + 15) / 16 : ADigits == 15 ? (ALimbs * 3 + 4) / 5 : ALimbs;
}

/// A's digits in coefficients of ADigits (16, 15 or 9) digits, no leading
/// zero coefficients.
[[nodiscard]] Coeffs to_coeffs(const Limbs& A, int ADigits);

/// The ALength coefficients of ADigits digits whose residues modulo the
/// two primes are R1 and R2 (fully reduced), carried into limbs.
[[nodiscard]] Limbs join(const std::vector<std::uint64_t>& R1, const std::vector<std::uint64_t>& R2,
                         std::size_t ALength, int ADigits);

}  // namespace qorvan::bignum_internal

#endif
