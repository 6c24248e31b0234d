#ifndef QORVAN_SRC_BIGNUM_LIMBS_HPP
#define QORVAN_SRC_BIGNUM_LIMBS_HPP

// Natural numbers in base 10^9 and their plain arithmetic. Decimal limbs
// make a number's digits a plain read-out, which is what CalcPi and the
// double formatter want.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "rtl/internal/WideMul.hpp"

namespace qorvan::bignum_internal {

/// One limb holds nine decimal digits.
inline constexpr std::uint32_t kLimbBase = 1000000000;

/// A natural number, least significant limb first, every limb below
/// kLimbBase, no leading zero limbs (zero is empty).
using Limbs = std::vector<std::uint32_t>;

/// A 128-bit value as two 64-bit halves (products of mul_64x64).
using Wide = rtl_internal::Uint128;

/// Drops leading zero limbs.
void trim(Limbs& A) noexcept;
/// -1, 0, +1 as A <, =, > B.
[[nodiscard]] int compare(const Limbs& A, const Limbs& B) noexcept;
/// A + B.
[[nodiscard]] Limbs add(const Limbs& A, const Limbs& B);
/// A - B; requires A >= B (asserted).
[[nodiscard]] Limbs sub(const Limbs& A, const Limbs& B);
/// A * AFactor for AFactor < 2^32.
[[nodiscard]] Limbs mul_small(const Limbs& A, std::uint32_t AFactor);
/// A := A * AFactor in place, for AFactor < 2^32 (inline: the formatter's
/// power tables call it once per power).
inline void scale(Limbs& A, std::uint32_t AFactor) {
  if (AFactor == 0) {
    A.clear();
    return;
  }
  std::uint64_t carry = 0;
  for (std::uint32_t& limb : A) {
    const std::uint64_t t = std::uint64_t{limb} * AFactor + carry;
    limb = static_cast<std::uint32_t>(t % kLimbBase);
    carry = t / kLimbBase;
  }
  while (carry != 0) {
    A.push_back(static_cast<std::uint32_t>(carry % kLimbBase));
    carry /= kLimbBase;
  }
}
/// Schoolbook product, O(|A| |B|): the base case of every other path.
[[nodiscard]] Limbs mul_schoolbook(const Limbs& A, const Limbs& B);
/// A * B + C * D by schoolbook, summed in one set of columns.
[[nodiscard]] Limbs mul_add_schoolbook(const Limbs& A, const Limbs& B, const Limbs& C, const Limbs& D);

/// Sets ACols[0, |A| + |B|) to 64-bit columns worth A * B (column k
/// weighted 10^(9k)), each below 2^39: the schoolbook without its final
/// carry, for products summed before one carry pass. A and B non-empty,
/// limbs below 10^9, leading zero limbs allowed; AWide has room for
/// schoolbook_wide_words(longer operand's length) words.
void schoolbook_columns(std::span<const std::uint32_t> A, std::span<const std::uint32_t> B, std::uint64_t* ACols,
                        std::uint64_t* AWide) noexcept;
/// Whether the schoolbook runs in one pass here (the one-pass kernel has a
/// platform form on this processor), which moves the best bounds of the
/// product methods.
[[nodiscard]] bool schoolbook_in_one_pass() noexcept;
/// Scratch words schoolbook_columns needs for a longer operand of up to
/// ALonger limbs: the widened operand with its padding, and the kernel's
/// scratch.
[[nodiscard]] std::size_t schoolbook_wide_words(std::size_t ALonger) noexcept;

/// AValue as limbs.
[[nodiscard]] Limbs from_u64(std::uint64_t AValue);
/// A 128-bit AValue as limbs.
[[nodiscard]] Limbs from_wide(Wide AValue);
/// A's limbs placed AShift limbs up (A * 10^(9 AShift)).
[[nodiscard]] Limbs shifted(const Limbs& A, std::size_t AShift);
/// The lowest ALimbs limbs of A (trimmed), and the limbs above them.
[[nodiscard]] Limbs low_part(const Limbs& A, std::size_t ALimbs);
[[nodiscard]] Limbs high_part(const Limbs& A, std::size_t ALimbs);
/// R += A * 10^(9 AShift); R must be long enough to hold the sum (it is
/// not trimmed).
void add_shifted(Limbs& R, const Limbs& A, std::size_t AShift);
/// R -= A in place; requires R >= A (asserted).
void sub_in_place(Limbs& R, const Limbs& A);

}  // namespace qorvan::bignum_internal

#endif
