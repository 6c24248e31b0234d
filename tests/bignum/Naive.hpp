/*
 * Builds reference results by plain limb arithmetic and the operands to feed it. Limbs run from
 * least to most significant, and results drop their zero top limbs, so zero is an empty vector and
 * equal values compare equal.
 */
#ifndef QORVAN_TESTS_BIGNUM_NAIVE_HPP
#define QORVAN_TESTS_BIGNUM_NAIVE_HPP

// The oracle of every product test: long multiplication one limb product
// at a time, the carry taken at once; and random operands.

#include <cstdint>
#include <random>
#include <vector>

#include "bignum/Limbs.hpp"

namespace bignum_test {

using qorvan::bignum_internal::kLimbBase;
using qorvan::bignum_internal::Limbs;

inline Limbs naive_product(const Limbs& A, const Limbs& B) {
  std::vector<std::uint64_t> r(A.size() + B.size() + 1, 0);
  for (std::size_t i = 0; i < A.size(); ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < B.size(); ++j) {
      // Cannot overflow: with limbs and carry at most 10^9 - 1, the sum is at most (10^9 - 1)^2 +
      // 2(10^9 - 1) = 10^18 - 1, and the next carry again fits a limb.
      const std::uint64_t t = r[i + j] + std::uint64_t{A[i]} * B[j] + carry;
      r[i + j] = t % kLimbBase;
      carry = t / kLimbBase;
    }
    for (std::size_t k = i + B.size(); carry != 0; ++k) {
      const std::uint64_t t = r[k] + carry;
      r[k] = t % kLimbBase;
      carry = t / kLimbBase;
    }
  }
  Limbs out(r.begin(), r.end());
  while (!out.empty() && out.back() == 0) out.pop_back();
  return out;
}

/// A + B the long way, limb by limb.
inline Limbs naive_sum(const Limbs& A, const Limbs& B) {
  // The extra limb takes the last carry; it is trimmed below if it stays zero.
  Limbs out(std::max(A.size(), B.size()) + 1, 0);
  std::uint32_t carry = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::uint64_t t = std::uint64_t{i < A.size() ? A[i] : 0} + (i < B.size() ? B[i] : 0) + carry;
    out[i] = static_cast<std::uint32_t>(t % kLimbBase);
    carry = static_cast<std::uint32_t>(t / kLimbBase);
  }
  while (!out.empty() && out.back() == 0) out.pop_back();
  return out;
}

inline Limbs random_limbs(std::mt19937_64& AGen, std::size_t ALength) {
  Limbs r(ALength);
  for (std::uint32_t& limb : r) limb = static_cast<std::uint32_t>(AGen() % kLimbBase);
  // A non-zero top limb keeps the length exact and matches the trimmed form.
  if (!r.empty() && r.back() == 0) r.back() = 1;
  return r;
}

enum class Fill { Random, Nines, Sparse };

inline Limbs make_limbs(std::mt19937_64& AGen, std::size_t ALength, Fill AFill) {
  if (AFill == Fill::Nines) return Limbs(ALength, kLimbBase - 1);
  Limbs r = random_limbs(AGen, ALength);
  if (AFill == Fill::Sparse) {  // runs of zero limbs inside
    for (std::size_t i = 0; i + 1 < r.size(); ++i) {
      // Zeroes limbs 0 to 3, 7 to 10 and so on; the loop bound spares the top limb.
      if (i % 7 < 4) r[i] = 0;
    }
  }
  return r;
}

}  // namespace bignum_test

#endif
