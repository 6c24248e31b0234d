#ifndef QORVAN_SRC_BIGNUM_LENGTHPLAN_HPP
#define QORVAN_SRC_BIGNUM_LENGTHPLAN_HPP

// The transform length for a product, and the recovery of the
// coefficients that a length shorter than the product wraps around.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "bignum/Coefficients.hpp"
#include "bignum/Transform.hpp"

namespace qorvan::bignum_internal {

/// The smallest power of two at or above ACoefficients (1 for 0).
[[nodiscard]] std::size_t transform_size(std::size_t ACoefficients) noexcept;

/// The relative cost of a transform of ASize values.
[[nodiscard]] std::size_t transform_cost(std::size_t ASize) noexcept;

/// The cheapest transform length for a product of ALength coefficients: a
/// power of two or three times one, possibly shorter than the product when
/// recovering the wrapped coefficients costs less than the longer transform.
[[nodiscard]] std::size_t plan_length(std::size_t ALength) noexcept;

/// One product of two coefficient lists.
struct CoeffProduct {
  const Coeffs* A;
  const Coeffs* B;
};

/// AResidues holds the cyclic sum of AProducts (its length the transform
/// length n) modulo prime APrime; extends it to the linear sum of ALength
/// coefficients (nothing to do when ALength <= n). The wrapped coefficients
/// k < ALength - n hold c_k + c_(k+n), and c_k for those k is the same sum
/// of products over the operands' low parts alone: one short product.
void recover_wrapped(Transforms& ATransforms, std::vector<std::uint64_t>& AResidues,
                     std::span<const CoeffProduct> AProducts, std::size_t ALength, int APrime);

}  // namespace qorvan::bignum_internal

#endif
