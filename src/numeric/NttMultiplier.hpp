#ifndef QORVAN_SRC_NUMERIC_NTTMULTIPLIER_HPP
#define QORVAN_SRC_NUMERIC_NTTMULTIPLIER_HPP

// Natural numbers in base 10^9 and their fast multiplication, the arithmetic
// under CalcPi. Decimal limbs make the final digits a plain read-out.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "rtl/internal/WideMul.hpp"

namespace qorvan::detail {

/// One limb holds nine decimal digits.
inline constexpr std::uint32_t kLimbBase = 1000000000;

/// A natural number, least significant limb first, every limb below
/// kLimbBase, no leading zero limbs (zero is empty).
using Limbs = std::vector<std::uint32_t>;

/// A 128-bit value as two 64-bit halves (products of mul_64x64).
using Wide = rtl_internal::Uint128;

/// Drops leading zero limbs.
void trim(Limbs& A) noexcept;
/// A * AFactor for AFactor < 2^32.
[[nodiscard]] Limbs mul_small(const Limbs& A, std::uint32_t AFactor);
/// A + B.
[[nodiscard]] Limbs add(const Limbs& A, const Limbs& B);
/// A - B; requires A >= B (a smaller A raises std::logic_error).
[[nodiscard]] Limbs sub(const Limbs& A, const Limbs& B);
/// -1, 0, +1 as A <, =, > B.
[[nodiscard]] int compare(const Limbs& A, const Limbs& B) noexcept;
/// Schoolbook product, O(|A| |B|): the base case and the reference.
[[nodiscard]] Limbs mul_schoolbook(const Limbs& A, const Limbs& B);

/// Products by number-theoretic transforms modulo two primes below 2^62
/// (with 3 * 2^40 dividing p - 1), joined by the Chinese remainder theorem.
/// Each transform coefficient holds 16 digits while a coefficient of a
/// product (or of a sum of two), below 2 m 10^32 for m coefficients, stays
/// below p1 p2 ~ 2^124 (m < 10^5), then 15 digits (2 m 10^30, m <= 10^7),
/// beyond that one limb each (any length memory can hold). Transform
/// lengths are powers of two or three times one. The root tables grow with
/// the largest transform used and are kept for the next product, so one
/// multiplier serves a whole computation (not shared between threads).
class NttMultiplier {
 public:
  /// Operands of at most this many limbs (on the shorter side) are
  /// multiplied by schoolbook, up to the second bound by Karatsuba, beyond
  /// it by transforms, with 16-digit coefficients up to the dense bound and
  /// 15-digit ones up to the wide bound (both on the longest operand), one
  /// limb per coefficient above it. Above a transform length of
  /// kLeanMergeFrom, merge and mul_add run their products one by one, which
  /// bounds the working memory at three transform buffers. Tests pass small
  /// bounds to drive every path on small operands.
  static constexpr std::size_t kSchoolbookLimbs = 96;
  static constexpr std::size_t kKaratsubaLimbs = 360;
  static constexpr std::size_t kWideUpToLimbs = 16000000;
  static constexpr std::size_t kLeanMergeFrom = std::size_t{1} << 20;
  static constexpr std::size_t kDenseUpToLimbs = 160000;
  explicit NttMultiplier(std::size_t ASchoolbookLimbs = kSchoolbookLimbs,
                         std::size_t AKaratsubaLimbs = kKaratsubaLimbs,
                         std::size_t AWideUpToLimbs = kWideUpToLimbs,
                         std::size_t ALeanMergeFrom = kLeanMergeFrom,
                         std::size_t ADenseUpToLimbs = kDenseUpToLimbs)
      : FSchoolbookLimbs(ASchoolbookLimbs),
        FKaratsubaLimbs(AKaratsubaLimbs),
        FWideUpToLimbs(std::min(AWideUpToLimbs, kWideUpToLimbs)),
        FDenseUpToLimbs(std::min({ADenseUpToLimbs, kDenseUpToLimbs, FWideUpToLimbs})),
        FLeanMergeFrom(ALeanMergeFrom) {}

  /// A * B.
  [[nodiscard]] Limbs mul(const Limbs& A, const Limbs& B);
  /// A * B + C * D, sharing the transforms of operands that are the same
  /// object.
  [[nodiscard]] Limbs mul_add(const Limbs& A, const Limbs& B, const Limbs& C, const Limbs& D);
  /// The three products of one binary-splitting merge:
  /// AP = P1 * P2 (skipped when ANeedP is false), AQ = Q1 * Q2,
  /// AT = T1 * Q2 + P1 * T2.
  void merge(const Limbs& P1, const Limbs& Q1, const Limbs& T1, const Limbs& P2,
             const Limbs& Q2, const Limbs& T2, bool ANeedP, Limbs& AP, Limbs& AQ, Limbs& AT);

 private:
  struct Term {
    const std::vector<std::uint64_t>* A;
    const std::vector<std::uint64_t>* B;
  };
  Limbs karatsuba(const Limbs& A, const Limbs& B);
  std::size_t plan(std::size_t ALength, std::size_t& AWrap);
  void unwrap(std::vector<std::uint64_t>& AResidues, std::span<const Term> ATerms, std::size_t ALength,
              int APrime);
  void ensure_roots(std::size_t ASize);
  void forward(const std::vector<std::uint64_t>& A, std::size_t ASize, int APrime,
               std::vector<std::uint64_t>& AOut) const;
  void inverse(std::vector<std::uint64_t>& A, int APrime) const;
  static Limbs join(const std::vector<std::uint64_t>& R1, const std::vector<std::uint64_t>& R2,
                    std::size_t ALength, int ADigits);
  /// Decimal digits per transform coefficient for operands of at most
  /// ALongest limbs: 16, 15 or 9 (one limb).
  int coefficient_digits(std::size_t ALongest) const noexcept {
    return ALongest <= FDenseUpToLimbs ? 16 : ALongest <= FWideUpToLimbs ? 15 : 9;
  }

  std::size_t FSchoolbookLimbs;
  std::size_t FKaratsubaLimbs;
  std::size_t FWideUpToLimbs;
  std::size_t FDenseUpToLimbs;
  std::size_t FLeanMergeFrom;
  std::size_t FRootSize = 0;
  std::vector<std::uint64_t> FRoots[2];
};

}  // namespace qorvan::detail

#endif
