/*
 * Turns a double into scientific text with no rounding before the final cut. ref_format settles
 * sign, NaN and infinity, ref_fixed_point writes out every decimal digit of the magnitude, and
 * ref_sci cuts that text to N digits. The big-integer helpers work in limbs of four decimal
 * digits, so a product becomes text without long division. The only shared state is the pair of
 * power tables, built on first use and constant afterwards.
 */
#ifndef QORVAN_TESTS_NUMTEXT_FORMATREFERENCE_HPP
#define QORVAN_TESTS_NUMTEXT_FORMATREFERENCE_HPP

// Exact reference for significant-digit formatting, shared by the unit tests
// and the fuzz target: the double's exact value expanded with big-integer
// arithmetic, then cut and rounded.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace format_reference {

// Little-endian base 10^4 big integers.
using Big = std::vector<std::uint32_t>;

// The factor must stay at or below 429496, so that limb * f + carry fits 32 bits.
inline Big big_mul_small(Big a, std::uint32_t f) {
  std::uint32_t carry = 0;
  for (std::uint32_t& limb : a) {
    const std::uint32_t t = limb * f + carry;
    limb = t % 10000;
    carry = t / 10000;
  }
  while (carry != 0) {
    a.push_back(carry % 10000);
    carry /= 10000;
  }
  return a;
}

inline Big big_mul(const Big& a, const Big& b) {
  // Columns are summed in 64 bits and carries resolved afterwards; one product is below 10^8, so
  // the sums have ample room.
  std::vector<std::uint64_t> acc(a.size() + b.size() + 1, 0);
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t j = 0; j < b.size(); ++j) acc[i + j] += std::uint64_t{a[i]} * b[j];
  }
  Big out(acc.size());
  std::uint64_t carry = 0;
  for (std::size_t k = 0; k < acc.size(); ++k) {
    carry += acc[k];
    out[k] = static_cast<std::uint32_t>(carry % 10000);
    carry /= 10000;
  }
  while (out.size() > 1 && out.back() == 0) out.pop_back();
  return out;
}

inline std::string big_text(const Big& a) {
  std::string s(4 * a.size(), '0');
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::uint32_t limb = a[i];
    for (std::size_t k = 0; k < 4; ++k, limb /= 10) {
      s[s.size() - 1 - 4 * i - k] = static_cast<char>('0' + limb % 10);
    }
  }
  // For zero the search finds nothing, and the minimum keeps one "0". The limbs {34, 12} give
  // "00120034", hence "120034".
  return s.substr(std::min(s.find_first_not_of('0'), s.size() - 1));
}

// The index is the exponent. Finite doubles need at most 2^971 and 5^1074, both within the tables.
inline const std::vector<Big>& ref_powers(std::uint32_t ABase) {
  static const std::vector<Big> pow2 = [] {
    std::vector<Big> t{Big{1}};
    for (int k = 1; k <= 1100; ++k) t.push_back(big_mul_small(t.back(), 2));
    return t;
  }();
  static const std::vector<Big> pow5 = [] {
    std::vector<Big> t{Big{1}};
    for (int k = 1; k <= 1100; ++k) t.push_back(big_mul_small(t.back(), 5));
    return t;
  }();
  return ABase == 2 ? pow2 : pow5;
}

// The fixed-point text of a finite double (no sign): integer digits, ".",
// fraction digits of width max(1, 53 - E) (normal), 1075 (subnormal) or 53
// (zero).
inline std::string ref_fixed_point(double AValue) {
  const auto bits = std::bit_cast<std::uint64_t>(AValue);
  const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0 && fraction == 0) return "0." + std::string(53, '0');
  const std::uint64_t m = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
  const int big_e = biased == 0 ? -1022 : biased - 1023;
  const int e = big_e - 52;
  const std::size_t width = biased == 0 ? 1075 : static_cast<std::size_t>(std::max(1, 53 - big_e));
  Big mb;
  for (std::uint64_t r = m; r != 0; r /= 10000) mb.push_back(static_cast<std::uint32_t>(r % 10000));
  // For negative e, m x 2^e equals m x 5^-e / 10^-e, so multiplying by a power of five gives the
  // exact digits and only the point remains to be placed. For 2.5, e is -51 and the product is 25
  // x 10^50, cut 51 places from the right.
  std::string digits = big_text(big_mul(mb, ref_powers(e >= 0 ? 2 : 5)[static_cast<std::size_t>(std::abs(e))]));
  if (e >= 0) return digits + "." + std::string(width, '0');
  const auto places = static_cast<std::size_t>(-e);
  // Leaves at least one digit, "0", before the point; ref_sci relies on that to recognise values
  // below one.
  if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
  std::string int_part = digits.substr(0, digits.size() - places);
  std::string frac = digits.substr(digits.size() - places);
  if (frac.size() >= width) throw std::logic_error("reference: fraction digits exceed their width");
  frac.append(width - frac.size(), '0');
  return int_part + "." + frac;
}

// The cutting and rounding rule, written out directly on the text.
inline std::string ref_sci(const std::string& S, int N) {
  std::size_t first = S.find_first_not_of("0.");
  if (first == std::string::npos) return "0.0E0";
  const std::size_t dot = S.find('.');
  // "0.00123" has its first nonzero digit at index 4, giving -3; "250.0" has its point at index 3,
  // giving 2.
  long x = S.substr(0, dot) == "0" ? 1 - static_cast<long>(first) : static_cast<long>(dot) - 1;
  std::string all;
  all.reserve(S.size());
  for (std::size_t i = first; i < S.size(); ++i) {
    if (S[i] != '.') all.push_back(S[i]);
  }
  std::string kept;
  if (N <= 0) {
    kept = all;
  } else if (static_cast<std::size_t>(N) >= all.size()) {
    kept = all + std::string(static_cast<std::size_t>(N) - all.size(), '0');
  } else {
    kept = all.substr(0, static_cast<std::size_t>(N));
    // The digits are exact, so the first dropped one decides alone, and ties go away from zero.
    if (all[static_cast<std::size_t>(N)] >= '5') {
      std::size_t i = kept.size();
      while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
      // All kept digits were nines: 9.96 with N = 2 goes from "99" to "00", then "10" with the
      // exponent raised, giving "1.0E1".
      if (i == 0) {
        kept = "1" + kept.substr(0, kept.size() - 1);
        ++x;
      } else {
        ++kept[i - 1];
      }
    }
  }
  return kept.substr(0, 1) + "." + kept.substr(1) + "E" + std::to_string(x);
}

inline std::string ref_format(double AValue, int N) {
  const auto bits = std::bit_cast<std::uint64_t>(AValue);
  if (std::isnan(AValue)) return "NAN";
  // Read from the sign bit, so negative zero gives "-0.0E0".
  const std::string sign = (bits >> 63) != 0 ? "-" : "";
  if (std::isinf(AValue)) return sign + "INF";
  return sign + ref_sci(ref_fixed_point(std::fabs(AValue)), N);
}

}  // namespace format_reference

#endif
