#ifndef QORVAN_SRC_BIGNUM_DECIMAL_HPP
#define QORVAN_SRC_BIGNUM_DECIMAL_HPP

// Positive decimal floating-point numbers over base-10^9 naturals, with
// Newton's inverse square root.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bignum/Limbs.hpp"
#include "bignum/Multiplier.hpp"

namespace qorvan::bignum_internal {

/// A positive decimal floating-point number M * 10^(9 E) (zero when M is
/// empty).
struct Real {
  Limbs M;
  std::int64_t E = 0;
};

/// A keeps its ALimbs most significant limbs (the rest is cut, not rounded).
void truncate(Real& A, std::size_t ALimbs);
/// A * B, exact.
[[nodiscard]] Real mul(Multiplier& AMul, const Real& A, const Real& B);
/// A + B, or A - B when ASubtract (which requires A >= B), exact.
[[nodiscard]] Real add(const Real& A, const Real& B, bool ASubtract);
/// |1 - A|; ANegative tells whether 1 - A < 0.
[[nodiscard]] Real one_minus(const Real& A, bool& ANegative);

/// The three leading limbs of a non-zero A as a double, and the exponent of
/// the leading one.
[[nodiscard]] double leading(const Real& A, std::int64_t& AExponent);
/// AValue * 10^(9 AExponent) to about 15 digits, for 0 < AValue <= 1 (a
/// starting value of Newton's iteration).
[[nodiscard]] Real from_double(double AValue, std::int64_t AExponent);
/// Precisions of Newton steps towards ALimbs limbs, smallest first; each
/// about doubles the last, and two limbs are more than a from_double
/// starting value's 15 digits give.
[[nodiscard]] std::vector<std::size_t> newton_steps(std::size_t ALimbs);

/// 1 / sqrt(A) for A > 0 to about ALimbs limbs (relative error a few units
/// of 10^(-9 (ALimbs - 1))), by Newton's iteration with doubling precision.
[[nodiscard]] Real inv_sqrt(Multiplier& AMul, const Real& A, std::size_t ALimbs);

}  // namespace qorvan::bignum_internal

#endif
