#ifndef QORVAN_SRC_BIGNUM_TRANSFORM_HPP
#define QORVAN_SRC_BIGNUM_TRANSFORM_HPP

// Number-theoretic transforms modulo the two primes of PrimeField.hpp, of
// lengths 2^k and 3 * 2^k.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bignum/Coefficients.hpp"

namespace qorvan::bignum_internal {

/// True for 0 and the powers of two.
[[nodiscard]] constexpr bool is_power_of_two(std::size_t AValue) noexcept {
  return (AValue & (AValue - 1)) == 0;
}

/// The transforms with their root tables. The tables grow with the largest
/// transform prepared and are kept for the next one, so one object serves a
/// whole computation (not shared between threads).
class Transforms {
 public:
  /// Makes the roots ready for transforms of ASize values (a power of two,
  /// or three times a power of two of at least 16).
  void prepare(std::size_t ASize);
  /// AOut := the transform of length ASize (prepared) of A modulo prime
  /// APrime, by decimation in frequency: bit-reversed order, values in
  /// [0, 2p), in plain form (the roots carry the Montgomery factor). A
  /// longer than ASize gives the cyclic transform (coefficients i and
  /// i + ASize fall together).
  void forward(const Coeffs& A, std::size_t ASize, int APrime, std::vector<std::uint64_t>& AOut) const;
  /// The inverse in place, from the pointwise Montgomery products of two
  /// forward transforms (or sums of such products): A's length is the
  /// transform length, the result fully reduced in plain form.
  void inverse(std::vector<std::uint64_t>& A, int APrime) const;

 private:
  void ensure_roots(std::size_t ASize);

  std::size_t FRootSize = 0;
  std::vector<std::uint64_t> FRoots[2];
};

}  // namespace qorvan::bignum_internal

#endif
