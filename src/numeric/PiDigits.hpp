#ifndef QORVAN_SRC_NUMERIC_PIDIGITS_HPP
#define QORVAN_SRC_NUMERIC_PIDIGITS_HPP

#include <cstddef>
#include <cstdint>
#include <vector>

#include "numeric/NttMultiplier.hpp"

namespace qorvan::detail {

/// A positive decimal floating-point number M * 10^(9 E) (zero when M is
/// empty), the working type of CalcPi's Newton iterations.
struct Real {
  Limbs M;
  std::int64_t E = 0;
};

/// A keeps its ALimbs most significant limbs (the rest is cut, not rounded).
void truncate(Real& A, std::size_t ALimbs);
/// A * B, exact.
[[nodiscard]] Real mul(NttMultiplier& AMul, const Real& A, const Real& B);
/// A + B, or A - B when ASubtract (which requires A >= B), exact.
[[nodiscard]] Real add(const Real& A, const Real& B, bool ASubtract);
/// |1 - A|; ANegative tells whether 1 - A < 0.
[[nodiscard]] Real one_minus(const Real& A, bool& ANegative);
/// 1 / A for A > 0 to about ALimbs limbs (relative error a few units of
/// 10^(-9 (ALimbs - 1))), by Newton's iteration with doubling precision.
[[nodiscard]] Real reciprocal(NttMultiplier& AMul, const Real& A, std::size_t ALimbs);
/// 1 / sqrt(A) for A > 0, to the same precision.
[[nodiscard]] Real inv_sqrt(NttMultiplier& AMul, const Real& A, std::size_t ALimbs);

/// Digits behind the wanted ones that must not all be 9 or all be 0 for
/// the truncation to be certain; each retry widens it.
inline constexpr std::int32_t kPiCheckDigits = 9;

/// The first ENOB >= 0 digits of pi (CalcPi's engine): the Chudnovsky
/// series by binary splitting, one Newton inverse square root. The
/// value carries AWindow + 9 digits behind the wanted ones and is exact to
/// far better than the last 9 of them, so the digits are certain unless the
/// first AWindow after them are all 9 or all 0; then it runs again with a
/// wider window. APasses, when given, receives the number of runs.
std::vector<std::int32_t> pi_digits(std::int32_t ENOB, std::int32_t AWindow = kPiCheckDigits,
                                    std::int32_t* APasses = nullptr);

}  // namespace qorvan::detail

#endif
