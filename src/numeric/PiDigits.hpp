#ifndef QORVAN_SRC_NUMERIC_PIDIGITS_HPP
#define QORVAN_SRC_NUMERIC_PIDIGITS_HPP

#include <cstdint>
#include <vector>

namespace qorvan::detail {

/// Below this many groups of four digits (guards included) the spigot's
/// largest work value (about 4e4 times its 14 terms per group) stays below
/// 2^32 and the faster 32-bit division is exact; from here on it works in
/// 64 bits, which hold every count CalcPi accepts many times over.
inline constexpr std::int32_t kPiWideFromGroups = 7000;

/// The first ENOB >= 0 digits of pi (CalcPi's engine). Work values are 64
/// bits from AWideFromGroups groups on; tests pass a small bound to run
/// the wide path on small counts.
std::vector<std::int32_t> pi_digits(std::int32_t ENOB, std::int32_t AWideFromGroups);

}  // namespace qorvan::detail

#endif
