#ifndef QORVAN_SRC_BIGNUM_PRIMEFIELD_HPP
#define QORVAN_SRC_BIGNUM_PRIMEFIELD_HPP

// The two prime fields of the transforms, in Montgomery form (R = 2^64).
// Everything is inline: these are the inner steps of every transform.

#include <algorithm>
#include <cstdint>

#include "rtl/internal/WideMul.hpp"

namespace qorvan::bignum_internal {

using u64 = std::uint64_t;

/// A prime modulus with its Montgomery constants.
struct Prime {
  u64 p;
  u64 pinv;  ///< p^-1 mod 2^64
  u64 r2;    ///< R^2 mod p
  u64 one;   ///< R mod p
  u64 g;     ///< a generator of the multiplicative group
};

namespace prime_field {

constexpr u64 mont_mul_c(u64 A, u64 B, u64 P, u64 PInv) noexcept {
  const rtl_internal::Uint128 t = rtl_internal::mul_64x64_portable(A, B);
  const u64 m = t.Lo * PInv;
  const u64 mp = rtl_internal::mul_64x64_portable(m, P).Hi;
  return t.Hi < mp ? t.Hi - mp + P : t.Hi - mp;
}

constexpr Prime make_prime(u64 P, u64 G) noexcept {
  u64 inv = P;  // Newton's iteration doubles the correct low bits each step
  for (int i = 0; i < 6; ++i) inv *= 2 - P * inv;
  u64 r = 1;  // 2^128 mod P by doubling
  for (int i = 0; i < 128; ++i) r = (r << 1) >= P ? (r << 1) - P : (r << 1);
  const u64 one = mont_mul_c(1, r, P, inv);
  return {P, inv, r, one, G};
}

}  // namespace prime_field

/// 4194240 * 2^40 + 1 and 4194180 * 2^40 + 1 (both prime; 11 and 19
/// generate). 3 * 2^40 divides p - 1 for both, so transforms of length
/// 3 * 2^k exist beside the powers of two.
inline constexpr Prime kPrimes[2] = {prime_field::make_prime(0x3fffc00000000001u, 11),
                                     prime_field::make_prime(0x3fff840000000001u, 19)};
static_assert((kPrimes[0].p - 1) % (3 * (u64{1} << 40)) == 0 && (kPrimes[1].p - 1) % (3 * (u64{1} << 40)) == 0);
static_assert(kPrimes[1].p < kPrimes[0].p && kPrimes[0].p < 2 * kPrimes[1].p);  // the join reduces r1 mod p2 once

/// A B R^-1 mod p, fully reduced.
inline u64 mont_mul(u64 A, u64 B, const Prime& P) noexcept {
  const rtl_internal::Uint128 t = rtl_internal::mul_64x64(A, B);
  const u64 m = t.Lo * P.pinv;
  const u64 mp = rtl_internal::mul_64x64(m, P.p).Hi;
  // Masks rather than branches: the comparisons are data-dependent and
  // would mispredict half the time.
  return t.Hi - mp + (P.p & (u64{0} - static_cast<u64>(t.Hi < mp)));
}

/// Montgomery product without the final correction: for A B < p 2^64 the
/// result lies in (0, 2p). The transforms keep their values in [0, 2p) or
/// [0, 4p) (4p < 2^64) and reduce only where a bound would be exceeded.
inline u64 mont_lazy(u64 A, u64 B, u64 P, u64 PInv) noexcept {
  const rtl_internal::Uint128 t = rtl_internal::mul_64x64(A, B);
  return t.Hi - rtl_internal::mul_64x64(t.Lo * PInv, P).Hi + P;
}

/// A - 2p if that is not negative (A < 4p).
inline u64 reduce2(u64 A, u64 P2) noexcept { return std::min(A, A - P2); }

inline u64 add_mod(u64 A, u64 B, const Prime& P) noexcept {
  const u64 s = A + B - P.p;
  return s + (P.p & (u64{0} - (s >> 63)));
}

inline u64 sub_mod(u64 A, u64 B, const Prime& P) noexcept {
  const u64 d = A - B;
  return d + (P.p & (u64{0} - static_cast<u64>(A < B)));
}

/// ABase^AExp in Montgomery form (ABase in Montgomery form).
inline u64 mont_pow(u64 ABase, u64 AExp, const Prime& P) noexcept {
  u64 result = P.one;
  while (AExp != 0) {
    if ((AExp & 1) != 0) result = mont_mul(result, ABase, P);
    ABase = mont_mul(ABase, ABase, P);
    AExp >>= 1;
  }
  return result;
}

/// A (below p) in Montgomery form.
inline u64 to_mont(u64 A, const Prime& P) noexcept { return mont_mul(A, P.r2, P); }

}  // namespace qorvan::bignum_internal

#endif
