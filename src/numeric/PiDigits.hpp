#ifndef QORVAN_SRC_NUMERIC_PIDIGITS_HPP
#define QORVAN_SRC_NUMERIC_PIDIGITS_HPP

#include <cstdint>
#include <vector>

namespace qorvan::numeric_internal {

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

}  // namespace qorvan::numeric_internal

#endif
