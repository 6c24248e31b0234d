#ifndef QORVAN_SRC_BIGNUM_MULTIPLIER_HPP
#define QORVAN_SRC_BIGNUM_MULTIPLIER_HPP

// Products of base-10^9 naturals: schoolbook for short operands, Karatsuba
// above (over schoolbook, unbalanced operands cut into pieces),
// number-theoretic transforms modulo two primes below 2^62 (joined by the
// Chinese remainder theorem) for long ones, and sums of products whose
// shared operands are transformed once.

#include <cstddef>
#include <span>
#include <vector>

#include "bignum/Coefficients.hpp"
#include "bignum/Limbs.hpp"
#include "bignum/Transform.hpp"

namespace qorvan::bignum_internal {

/// Where the methods take over (sizes in limbs unless said otherwise). The
/// values here were measured with the one-pass schoolbook kernel (see
/// tuned_thresholds). Tests pass small bounds to drive every path on small
/// operands.
struct Thresholds {
  /// Shorter operand at most this long: schoolbook.
  std::size_t SchoolbookLimbs = 384;
  /// Then, shorter operand at most this long: Karatsuba down to schoolbook
  /// products of at most SchoolbookLimbs; transforms beyond.
  std::size_t KaratsubaLimbs = 1200;
  /// 16-digit coefficients while the longest operand is at most this long
  /// (at most kMaxDenseLimbs), 15-digit ones up to WideUpToLimbs (at most
  /// kMaxWideLimbs), one limb per coefficient above.
  std::size_t DenseUpToLimbs = kMaxDenseLimbs;
  std::size_t WideUpToLimbs = kMaxWideLimbs;
  /// Above this transform length, mul_sums computes its sums one by one and
  /// each sum's products one by one, which bounds the working memory at
  /// three transform buffers.
  std::size_t LeanFrom = std::size_t{1} << 20;
  /// mul_sums shares transforms when some product's shorter operand is
  /// longer than this, or than KaratsubaLimbs if that is less (and every
  /// operand is longer than SchoolbookLimbs). Shared transforms beat
  /// Karatsuba before one product's own do: at the series' merges from
  /// about 700 limbs, against 1,200 for a single product.
  std::size_t ShareFromLimbs = 700;
};

/// The bounds for this processor: Thresholds' own where the schoolbook runs
/// in one pass, and those measured with the column kernel otherwise
/// (schoolbook to 240 limbs, Karatsuba to 1,000, sums shared from 600).
[[nodiscard]] Thresholds tuned_thresholds() noexcept;

/// One product of a sum, as two indexes into the operand list.
struct Product {
  std::size_t A;
  std::size_t B;
};
/// A sum of products.
using Sum = std::span<const Product>;

/// The multiplier keeps the transforms' root tables between products, so one
/// object serves a whole computation (not shared between threads).
class Multiplier {
 public:
  explicit Multiplier(const Thresholds& AThresholds = tuned_thresholds());

  /// A * B.
  [[nodiscard]] Limbs mul(const Limbs& A, const Limbs& B);
  /// A * B + C * D.
  [[nodiscard]] Limbs mul_add(const Limbs& A, const Limbs& B, const Limbs& C, const Limbs& D);
  /// Transform once, multiply many: each sum of ASums over AOperands into
  /// AResults (one per sum), in order. Every operand is transformed once at
  /// a length shared by all sums; a sum whose own shorter transform costs
  /// less than sharing takes its own. An operand at most SchoolbookLimbs
  /// long (over all of AOperands, used or not), products all too short to
  /// share (see ShareFromLimbs), or a shared transform
  /// longer than LeanFrom, send each sum to mul_add's path, one by one:
  /// one set of columns for schoolbook or Karatsuba products.
  void mul_sums(std::span<const Limbs* const> AOperands, std::span<const Sum> ASums, std::span<Limbs> AResults);

 private:
  bool shares(std::span<const Limbs* const> AOperands, std::span<const Sum> ASums, bool AUsedOnly,
              int& ADigits) const noexcept;
  void transform_sums(std::span<const Limbs* const> AOperands, std::span<const Sum> ASums, int ADigits,
                      std::span<Limbs> AResults);
  int coefficient_digits_for(std::size_t ALongest) const noexcept {
    return coefficient_digits(ALongest, FThresholds.DenseUpToLimbs, FThresholds.WideUpToLimbs);
  }

  Thresholds FThresholds;
  Transforms FTransforms;
};

}  // namespace qorvan::bignum_internal

#endif
