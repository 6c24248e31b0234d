// Packing limbs into transform coefficients and the Chinese-remainder join.
#include "bignum/Coefficients.hpp"

#include <algorithm>
#include <utility>

#include "bignum/PrimeField.hpp"
#include "rtl/internal/CrtSplit.hpp"
#include "rtl/internal/DigitPack.hpp"

namespace qorvan::bignum_internal {

namespace {

// Quotient and remainder of a 128-bit value by ADivisor < 2^32, in 32-bit
// steps (each partial value stays below 2^64).
template <u64 ADivisor>
inline u64 divmod_small(Wide& AValue) noexcept {
  const u64 h1 = AValue.Hi >> 32;
  const u64 h0 = AValue.Hi & 0xffffffffu;
  const u64 l1 = AValue.Lo >> 32;
  const u64 l0 = AValue.Lo & 0xffffffffu;
  const u64 q3 = h1 / ADivisor;
  u64 t = ((h1 % ADivisor) << 32) | h0;
  const u64 q2 = t / ADivisor;
  t = ((t % ADivisor) << 32) | l1;
  const u64 q1 = t / ADivisor;
  t = ((t % ADivisor) << 32) | l0;
  const u64 q0 = t / ADivisor;
  AValue = {(q3 << 32) | q2, (q1 << 32) | q0};
  return t % ADivisor;
}

}  // namespace

Coeffs to_coeffs(const Limbs& A, int ADigits) {
  if (ADigits == 9) return Coeffs(A.begin(), A.end());
  Coeffs c;
  if (ADigits == 16) {
    // 16 limbs = 144 digits = 9 coefficients; a last partial group padded
    // with zero limbs.
    const std::size_t whole = A.size() / 16;
    c.resize(9 * (whole + 1));
    rtl_internal::digit_pack16_kernel()(A.data(), c.data(), whole);
    if (A.size() % 16 != 0) {
      std::uint32_t l[16] = {};
      std::copy(A.begin() + static_cast<std::ptrdiff_t>(16 * whole), A.end(), l);
      rtl_internal::digit_pack16_portable(l, c.data() + 9 * whole);
    } else {
      c.resize(9 * whole);
    }
  } else {
    c.reserve(A.size() * 3 / 5 + 3);
    for (std::size_t i = 0; i < A.size(); i += 5) {
      u64 l[5] = {0, 0, 0, 0, 0};
      for (std::size_t k = 0; k < 5 && i + k < A.size(); ++k) l[k] = A[i + k];
      c.push_back(l[0] + (l[1] % 1000000) * 1000000000);
      c.push_back(l[1] / 1000000 + l[2] * 1000 + (l[3] % 1000) * 1000000000000);
      c.push_back(l[3] / 1000 + l[4] * 1000000);
    }
  }
  while (!c.empty() && c.back() == 0) c.pop_back();
  return c;
}

namespace {

// AChunks: digits below 10^ADigits.
Limbs from_coeffs(const Coeffs& AChunks, int ADigits) {
  Limbs r;
  if (ADigits == 9) {
    r.assign(AChunks.begin(), AChunks.end());
  } else if (ADigits == 16) {
    // 9 coefficients = 16 limbs; a last partial group padded with zeros.
    const std::size_t whole = AChunks.size() / 9;
    r.resize(16 * (whole + 1));
    rtl_internal::digit_unpack16_kernel()(AChunks.data(), r.data(), whole);
    if (AChunks.size() % 9 != 0) {
      u64 c[9] = {};
      std::copy(AChunks.begin() + static_cast<std::ptrdiff_t>(9 * whole), AChunks.end(), c);
      rtl_internal::digit_unpack16_portable(c, r.data() + 16 * whole);
    } else {
      r.resize(16 * whole);
    }
  } else {
    r.reserve(AChunks.size() * 5 / 3 + 5);
    for (std::size_t i = 0; i < AChunks.size(); i += 3) {
      const u64 c0 = AChunks[i];
      const u64 c1 = i + 1 < AChunks.size() ? AChunks[i + 1] : 0;
      const u64 c2 = i + 2 < AChunks.size() ? AChunks[i + 2] : 0;
      r.push_back(static_cast<std::uint32_t>(c0 % 1000000000));
      r.push_back(static_cast<std::uint32_t>(c0 / 1000000000 + (c1 % 1000) * 1000000));
      r.push_back(static_cast<std::uint32_t>(c1 / 1000 % 1000000000));
      r.push_back(static_cast<std::uint32_t>(c1 / 1000000000000 + (c2 % 1000000) * 1000));
      r.push_back(static_cast<std::uint32_t>(c2 / 1000000));
    }
  }
  trim(r);
  return r;
}

// x = r1 + p1 * ((r2 - r1) p1^-1 mod p2) per coefficient, its base-K
// digits added into the columns (the kernel of CrtSplit.hpp).
// The base-K split of x = u p1 + r1 for K = 10^15 or 10^16: p1 = A K + B,
// u = u1 K + u0, and the 30- or 32-digit u0 B in halves of 8 digits (the
// upper half of u0 has Hi = 7 or 8 digits). Only 64-bit products.
template <u64 K, u64 Hi>
struct Split {
  static constexpr u64 kA = kPrimes[0].p / K;
  static constexpr u64 kB = kPrimes[0].p % K;
  static constexpr u64 kB1 = kB / 100000000;
  static constexpr u64 kB0 = kB % 100000000;
  static constexpr u64 kHi = Hi == 7 ? 10000000 : 100000000;  // 10^Hi = K / 10^8
  static_assert(kHi * 100000000 == K && kB1 < kHi && kA * K + kB == kPrimes[0].p);
};

template <u64 K, u64 Hi>
Limbs join_split(const std::vector<u64>& R1, const std::vector<u64>& R2, std::size_t ALength, u64 AInv,
                 int ADigits) {
  const Prime& p2 = kPrimes[1];
  using S = Split<K, Hi>;
  const rtl_internal::CrtSplit split{kPrimes[0].p, p2.p, p2.pinv, AInv, K, S::kHi,
                                     S::kA, S::kB, S::kB1, S::kB0, K / (S::kHi * S::kHi)};
  Coeffs c(ALength + 2, 0);
  rtl_internal::crt_split_kernel()(R1.data(), R2.data(), ALength, c.data(), split);
  // A column gains two digits below K and a third below 2.2 10^7, so with
  // the carry it stays below 3 K: carries are 0, 1 or 2.
  u64 carry = 0;
  for (u64& digit : c) {
    u64 t = digit + carry;
    carry = static_cast<u64>(t >= K) + static_cast<u64>(t >= 2 * K);
    t -= carry * K;
    digit = t;
  }
  if (carry != 0) c.push_back(carry);
  return from_coeffs(c, ADigits);
}

}  // namespace

Limbs join(const std::vector<u64>& R1, const std::vector<u64>& R2, std::size_t ALength, int ADigits) {
  const Prime& p1 = kPrimes[0];
  const Prime& p2 = kPrimes[1];
  // p1^-1 mod p2 in Montgomery form, so that one product gives u p1^-1.
  const u64 inv = mont_pow(to_mont(p1.p - p2.p, p2), p2.p - 2, p2);
  // x = u p1 + r1 < 2^124 as three base-K digits added into their columns
  // (each stays below 3 K) and carried in one pass at the end.
  if (ADigits == 16) return join_split<10000000000000000, 8>(R1, R2, ALength, inv, ADigits);
  if (ADigits == 15) return join_split<1000000000000000, 7>(R1, R2, ALength, inv, ADigits);
  Coeffs c;
  c.reserve(ALength + 4);
  Wide acc{0, 0};
  for (std::size_t i = 0; i < ALength; ++i) {
    const u64 r1 = R1[i];
    const u64 r1_mod_p2 = r1 >= p2.p ? r1 - p2.p : r1;
    const u64 u = mont_mul(sub_mod(R2[i], r1_mod_p2, p2), inv, p2);
    const Wide x = rtl_internal::mul_64x64(p1.p, u);
    const u64 lo = acc.Lo + x.Lo;
    u64 hi = acc.Hi + x.Hi + (lo < acc.Lo ? 1 : 0);
    const u64 lo2 = lo + r1;
    hi += lo2 < lo ? 1 : 0;
    acc = {hi, lo2};
    c.push_back(divmod_small<kLimbBase>(acc));
  }
  while (acc.Hi != 0 || acc.Lo != 0) c.push_back(divmod_small<kLimbBase>(acc));
  return from_coeffs(c, 9);
}

}  // namespace qorvan::bignum_internal
