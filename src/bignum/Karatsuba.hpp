#ifndef QORVAN_SRC_BIGNUM_KARATSUBA_HPP
#define QORVAN_SRC_BIGNUM_KARATSUBA_HPP

// Sums of products by Karatsuba's split, between the schoolbook and the
// transforms.

#include <cstddef>
#include <span>

#include "bignum/Limbs.hpp"

namespace qorvan::bignum_internal {

/// One product of a karatsuba_sum: its two operands.
struct Factors {
  const Limbs* A;
  const Limbs* B;
};

/// The sum of the products AProducts (a product with an empty operand adds
/// nothing). Each splits in halves while its shorter operand is longer
/// than ABaseLimbs (and than a 1024th of its longer one), down to
/// schoolbook products; an operand at least twice as long as the other is
/// cut into pieces of the shorter length first.
[[nodiscard]] Limbs karatsuba_sum(std::span<const Factors> AProducts, std::size_t ABaseLimbs);

}  // namespace qorvan::bignum_internal

#endif
