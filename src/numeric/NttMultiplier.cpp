// Base-10^9 naturals and their products by number-theoretic transforms.
#include "numeric/NttMultiplier.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace qorvan::detail {

namespace {

using u64 = std::uint64_t;

using rtl_internal::mul_64x64;
using rtl_internal::mul_64x64_portable;

// A prime modulus with its Montgomery constants (R = 2^64).
struct Prime {
  u64 p;
  u64 pinv;  // p^-1 mod 2^64
  u64 r2;    // R^2 mod p
  u64 one;   // R mod p
  u64 g;     // a generator of the multiplicative group
};

constexpr u64 mont_mul_c(u64 A, u64 B, u64 P, u64 PInv) noexcept {
  const Wide t = mul_64x64_portable(A, B);
  const u64 m = t.Lo * PInv;
  const u64 mp = mul_64x64_portable(m, P).Hi;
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

// 4194240 * 2^40 + 1 and 4194180 * 2^40 + 1 (both prime; 11 and 19
// generate). 3 * 2^40 divides p - 1 for both, so transforms of length
// 3 * 2^k exist beside the powers of two.
constexpr Prime kPrimes[2] = {make_prime(0x3fffc00000000001u, 11), make_prime(0x3fff840000000001u, 19)};
static_assert((kPrimes[0].p - 1) % (3 * (u64{1} << 40)) == 0 && (kPrimes[1].p - 1) % (3 * (u64{1} << 40)) == 0);
static_assert(kPrimes[1].p < kPrimes[0].p && kPrimes[0].p < 2 * kPrimes[1].p);  // join reduces r1 mod p2 once

inline u64 mont_mul(u64 A, u64 B, const Prime& P) noexcept {
  const Wide t = mul_64x64(A, B);
  const u64 m = t.Lo * P.pinv;
  const u64 mp = mul_64x64(m, P.p).Hi;
  // Masks rather than branches: the comparisons are data-dependent and
  // would mispredict half the time.
  return t.Hi - mp + (P.p & (u64{0} - static_cast<u64>(t.Hi < mp)));
}

// Montgomery product without the final correction: for A B < p 2^64 the
// result lies in (0, 2p). The transforms keep their values in [0, 2p) or
// [0, 4p) (4p < 2^64) and reduce only where a bound would be exceeded.
inline u64 mont_lazy(u64 A, u64 B, u64 P, u64 PInv) noexcept {
  const Wide t = mul_64x64(A, B);
  return t.Hi - mul_64x64(t.Lo * PInv, P).Hi + P;
}

// A - 2p if that is not negative (A < 4p).
inline u64 reduce2(u64 A, u64 P2) noexcept { return std::min(A, A - P2); }

inline u64 add_mod(u64 A, u64 B, const Prime& P) noexcept {
  const u64 s = A + B - P.p;
  return s + (P.p & (u64{0} - (s >> 63)));
}

inline u64 sub_mod(u64 A, u64 B, const Prime& P) noexcept {
  const u64 d = A - B;
  return d + (P.p & (u64{0} - static_cast<u64>(A < B)));
}

u64 mont_pow(u64 ABase, u64 AExp, const Prime& P) noexcept {
  u64 result = P.one;
  while (AExp != 0) {
    if ((AExp & 1) != 0) result = mont_mul(result, ABase, P);
    ABase = mont_mul(ABase, ABase, P);
    AExp >>= 1;
  }
  return result;
}

inline u64 to_mont(u64 A, const Prime& P) noexcept { return mont_mul(A, P.r2, P); }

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

// Transform coefficients hold 16 decimal digits (nine per sixteen limbs)
// while the coefficient bound 2 m (10^16)^2 < p1 p2 ~ 2.13 10^37 holds for
// the operands' m coefficients, m < 1.06 10^5, so up to kDenseUpToLimbs
// limbs; beyond that 15 digits (three per five limbs), m <= 10^7, up to
// kWideUpToLimbs limbs; beyond that one limb each.
static_assert(NttMultiplier::kDenseUpToLimbs * 9 / 16 + 1 <= 100000);
static_assert(NttMultiplier::kWideUpToLimbs * 3 / 5 + 1 <= 10000000);

using Coeffs = std::vector<u64>;

constexpr u64 kPow10[10] = {1,        10,        100,        1000,        10000,
                            100000,   1000000,   10000000,   100000000,   1000000000};

// Eight limbs (72 digits) as nine base-10^8 digits: digit k starts at
// decimal digit 8 k, inside limb k - 1 at offset 9 - k (k >= 1).
template <std::size_t K>
inline u64 octet(const u64* ALimbs) noexcept {
  if constexpr (K == 0) {
    return ALimbs[0] % kPow10[8];
  } else if constexpr (K == 8) {
    return ALimbs[7] / kPow10[1];
  } else {
    constexpr std::size_t off = 9 - K;  // digits of limb K - 1 below the start
    return ALimbs[K - 1] / kPow10[off] + ALimbs[K] % kPow10[off - 1] * kPow10[9 - off];
  }
}

// Nine base-10^8 digits as eight limbs: limb i starts at digit 9 i, inside
// base-10^8 digit i at offset i.
template <std::size_t I>
inline std::uint32_t limb_of(const u64* AOctets) noexcept {
  return static_cast<std::uint32_t>(AOctets[I] / kPow10[I] + AOctets[I + 1] % kPow10[I + 1] * kPow10[8 - I]);
}

template <std::size_t... K>
inline void octets_of(const u64* ALimbs, u64* AOut, std::index_sequence<K...>) noexcept {
  ((AOut[K] = octet<K>(ALimbs)), ...);
}

template <std::size_t... I>
inline void limbs_of(const u64* AOctets, std::uint32_t* AOut, std::index_sequence<I...>) noexcept {
  ((AOut[I] = limb_of<I>(AOctets)), ...);
}

Coeffs to_coeffs(const Limbs& A, int ADigits) {
  if (ADigits == 9) return Coeffs(A.begin(), A.end());
  Coeffs c;
  if (ADigits == 16) {
    // 16 limbs = 144 digits = 18 octets = 9 coefficients.
    c.reserve(A.size() * 9 / 16 + 10);
    for (std::size_t i = 0; i < A.size(); i += 16) {
      u64 l[16] = {};
      for (std::size_t k = 0; k < 16 && i + k < A.size(); ++k) l[k] = A[i + k];
      u64 o[18];
      octets_of(l, o, std::make_index_sequence<9>{});
      octets_of(l + 8, o + 9, std::make_index_sequence<9>{});
      for (std::size_t k = 0; k < 18; k += 2) c.push_back(o[k] + o[k + 1] * kPow10[8]);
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

// AChunks: digits below 10^ADigits.
Limbs from_coeffs(const Coeffs& AChunks, int ADigits) {
  Limbs r;
  if (ADigits == 9) {
    r.assign(AChunks.begin(), AChunks.end());
  } else if (ADigits == 16) {
    r.reserve(AChunks.size() * 16 / 9 + 16);
    for (std::size_t i = 0; i < AChunks.size(); i += 9) {
      u64 o[18];
      for (std::size_t k = 0; k < 9; ++k) {
        const u64 c = i + k < AChunks.size() ? AChunks[i + k] : 0;
        o[2 * k] = c % kPow10[8];
        o[2 * k + 1] = c / kPow10[8];
      }
      std::uint32_t l[16];
      limbs_of(o, l, std::make_index_sequence<8>{});
      limbs_of(o + 9, l + 8, std::make_index_sequence<8>{});
      r.insert(r.end(), l, l + 16);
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

// Transforms of 3 M values start at this M.
constexpr std::size_t kMinRadix3 = 16;

std::size_t transform_size(std::size_t ACoefficients) noexcept {
  std::size_t n = 1;
  while (n < ACoefficients) n <<= 1;
  return n;
}


}  // namespace

void trim(Limbs& A) noexcept {
  while (!A.empty() && A.back() == 0) A.pop_back();
}

Limbs mul_small(const Limbs& A, std::uint32_t AFactor) {
  Limbs r;
  if (AFactor == 0 || A.empty()) return r;
  r.reserve(A.size() + 2);
  u64 carry = 0;
  for (const std::uint32_t limb : A) {
    const u64 t = u64{limb} * AFactor + carry;
    r.push_back(static_cast<std::uint32_t>(t % kLimbBase));
    carry = t / kLimbBase;
  }
  while (carry != 0) {
    r.push_back(static_cast<std::uint32_t>(carry % kLimbBase));
    carry /= kLimbBase;
  }
  return r;
}

Limbs add(const Limbs& A, const Limbs& B) {
  const Limbs& longer = A.size() >= B.size() ? A : B;
  const Limbs& shorter = A.size() >= B.size() ? B : A;
  Limbs r(longer.size() + 1);
  std::uint32_t carry = 0;
  for (std::size_t i = 0; i < longer.size(); ++i) {
    std::uint32_t s = longer[i] + carry + (i < shorter.size() ? shorter[i] : 0);
    carry = s >= kLimbBase ? 1 : 0;
    if (carry != 0) s -= kLimbBase;
    r[i] = s;
  }
  r[longer.size()] = carry;
  trim(r);
  return r;
}

int compare(const Limbs& A, const Limbs& B) noexcept {
  if (A.size() != B.size()) return A.size() < B.size() ? -1 : 1;
  for (std::size_t i = A.size(); i-- > 0;) {
    if (A[i] != B[i]) return A[i] < B[i] ? -1 : 1;
  }
  return 0;
}

Limbs sub(const Limbs& A, const Limbs& B) {
  if (compare(A, B) < 0) throw std::logic_error("sub: negative difference");
  Limbs r(A.size());
  std::uint32_t borrow = 0;
  for (std::size_t i = 0; i < A.size(); ++i) {
    const std::uint32_t take = (i < B.size() ? B[i] : 0) + borrow;
    borrow = A[i] < take ? 1 : 0;
    r[i] = borrow != 0 ? A[i] + kLimbBase - take : A[i] - take;
  }
  trim(r);
  return r;
}

// Products are summed in 64-bit columns and carried every 16 rows: sixteen
// products of limbs below 10^9 plus a carried limb stay below 2^64, and the
// inner loop is a plain multiply-add the compiler can vectorise (measured
// 15-20% faster with two rows per pass than with one).
Limbs mul_schoolbook(const Limbs& A, const Limbs& B) {
  if (A.empty() || B.empty()) return {};
  const Limbs& outer = A.size() <= B.size() ? A : B;
  const Limbs& inner = A.size() <= B.size() ? B : A;
  const std::size_t length = A.size() + B.size();
  // Short products (most of the series' leaves) keep their columns on the
  // stack.
  constexpr std::size_t kStackColumns = 48;
  u64 stack_columns[kStackColumns];
  std::vector<u64> heap_columns;
  u64* acc = stack_columns;
  if (length > kStackColumns) {
    heap_columns.resize(length);
    acc = heap_columns.data();
  }
  std::fill(acc, acc + length, u64{0});
  constexpr std::size_t kRowsPerCarry = 16;
  const std::uint32_t* b = inner.data();
  const std::size_t nb = inner.size();
  for (std::size_t i0 = 0; i0 < outer.size(); i0 += kRowsPerCarry) {
    const std::size_t i1 = std::min(outer.size(), i0 + kRowsPerCarry);
    // Rows two at a time: column i + j gains a_i b[j] + a_(i+1) b[j - 1],
    // one load and store of the column for two products.
    std::size_t i = i0;
    for (; i + 1 < i1; i += 2) {
      const u64 a0 = outer[i];
      const u64 a1 = outer[i + 1];
      u64* row = acc + i;
      row[0] += a0 * b[0];
      for (std::size_t j = 1; j < nb; ++j) row[j] += a0 * b[j] + a1 * b[j - 1];
      row[nb] += a1 * b[nb - 1];
    }
    for (; i < i1; ++i) {
      const u64 a = outer[i];
      u64* row = acc + i;
      for (std::size_t j = 0; j < nb; ++j) row[j] += a * b[j];
    }
    u64 carry = 0;
    for (std::size_t k = i0; k < length; ++k) {
      const u64 t = acc[k] + carry;
      acc[k] = t % kLimbBase;
      carry = t / kLimbBase;
      if (carry == 0 && k >= i1 + nb) break;
    }
  }
  Limbs r(length);
  for (std::size_t k = 0; k < length; ++k) r[k] = static_cast<std::uint32_t>(acc[k]);
  trim(r);
  return r;
}

// rt[len + j] = w^j for a primitive (2 len)-th root w, in Montgomery form,
// for every len = 1, 2, 4, ... below the table size: one table serves every
// transform length up to it.
void NttMultiplier::ensure_roots(std::size_t ASize) {
  if (ASize <= FRootSize) return;
  for (int k = 0; k < 2; ++k) {
    const Prime& pr = kPrimes[k];
    std::vector<u64>& rt = FRoots[k];
    rt.resize(ASize);
    const u64 g = to_mont(pr.g, pr);
    for (std::size_t len = std::max<std::size_t>(1, FRootSize); 2 * len <= ASize; len <<= 1) {
      const u64 w = mont_pow(g, (pr.p - 1) / (2 * len), pr);
      rt[len] = pr.one;
      for (std::size_t j = 1; j < len; ++j) rt[len + j] = mont_mul(rt[len + j - 1], w, pr);
    }
  }
  FRootSize = ASize;
}

namespace {

// Blocks up to this many values are transformed stage after stage while
// they sit in the cache; larger ones take one two-stage pass and recurse
// into their quarters.
constexpr std::size_t kCacheBlock = std::size_t{1} << 13;

struct Stages {
  const u64* rt;
  u64 p;
  u64 pinv;
};

// Forward stages len and len / 2 on the blocks of 4q = 2 len values in
// [a, a + ASize).
void dif_pass(u64* a, std::size_t ASize, std::size_t ALen, const Stages& S) {
  const u64 p2 = 2 * S.p;
  const std::size_t q = ALen / 2;
  const u64* w1 = S.rt + ALen;  // stage len: w^j and w^(j + q)
  const u64* w2 = S.rt + q;     // stage q: w^j
  for (std::size_t i = 0; i < ASize; i += 4 * q) {
    u64* x = a + i;
    for (std::size_t j = 0; j < q; ++j) {
      const u64 x0 = x[j];
      const u64 x1 = x[j + q];
      const u64 x2 = x[j + 2 * q];
      const u64 x3 = x[j + 3 * q];
      const u64 y0 = reduce2(x0 + x2, p2);
      const u64 y2 = mont_lazy(x0 + p2 - x2, w1[j], S.p, S.pinv);
      const u64 y1 = reduce2(x1 + x3, p2);
      const u64 y3 = mont_lazy(x1 + p2 - x3, w1[j + q], S.p, S.pinv);
      x[j] = reduce2(y0 + y1, p2);
      x[j + q] = mont_lazy(y0 + p2 - y1, w2[j], S.p, S.pinv);
      x[j + 2 * q] = reduce2(y2 + y3, p2);
      x[j + 3 * q] = mont_lazy(y2 + p2 - y3, w2[j], S.p, S.pinv);
    }
  }
}

// Every forward stage inside one block of ASize values (stages ASize / 2
// down to 1).
void dif_block(u64* a, std::size_t ASize, const Stages& S) {
  if (ASize > kCacheBlock) {
    dif_pass(a, ASize, ASize / 2, S);
    for (std::size_t k = 0; k < 4; ++k) dif_block(a + k * (ASize / 4), ASize / 4, S);
    return;
  }
  std::size_t len = ASize / 2;
  for (; len >= 2; len >>= 2) dif_pass(a, ASize, len, S);
  if (len == 1) {
    const u64 p2 = 2 * S.p;
    for (std::size_t i = 0; i < ASize; i += 2) {
      const u64 u = a[i];
      const u64 v = a[i + 1];
      a[i] = reduce2(u + v, p2);
      a[i + 1] = reduce2(u + p2 - v, p2);  // w^0 = 1
    }
  }
}

// Inverse stages q and 2q on the blocks of 4q values, with
// w^-j = -w^(2 len - j) for the stage of half-length len.
void dit_pass(u64* a, std::size_t ASize, std::size_t AQ, const Stages& S) {
  const u64 p2 = 2 * S.p;
  const std::size_t q = AQ;
  const u64* rt = S.rt;
  for (std::size_t i = 0; i < ASize; i += 4 * q) {
    u64* x = a + i;
    {  // j = 0: the roots of the first stage are 1
      const u64 u0 = reduce2(x[0], p2);
      const u64 v0 = reduce2(x[q], p2);
      const u64 u1 = reduce2(x[2 * q], p2);
      const u64 v1 = reduce2(x[3 * q], p2);
      const u64 y0 = reduce2(u0 + v0, p2);
      const u64 y1 = u0 + p2 - v0;
      const u64 y2 = reduce2(u1 + v1, p2);
      const u64 y3 = u1 + p2 - v1;
      const u64 t = mont_lazy(y3, rt[3 * q], S.p, S.pinv);  // w^-q = -w^(3q)
      const u64 r1 = reduce2(y1, p2);
      x[0] = y0 + y2;
      x[2 * q] = y0 + p2 - y2;
      x[q] = r1 + p2 - t;
      x[3 * q] = r1 + t;
    }
    for (std::size_t j = 1; j < q; ++j) {
      const u64 u0 = reduce2(x[j], p2);
      const u64 t0 = mont_lazy(x[j + q], rt[2 * q - j], S.p, S.pinv);
      const u64 u1 = reduce2(x[j + 2 * q], p2);
      const u64 t1 = mont_lazy(x[j + 3 * q], rt[2 * q - j], S.p, S.pinv);
      const u64 y0 = reduce2(u0 + p2 - t0, p2);
      const u64 y1 = u0 + t0;
      const u64 y2 = u1 + p2 - t1;
      const u64 y3 = u1 + t1;
      const u64 s0 = mont_lazy(y2, rt[4 * q - j], S.p, S.pinv);
      const u64 s1 = mont_lazy(y3, rt[3 * q - j], S.p, S.pinv);
      const u64 r1 = reduce2(y1, p2);
      x[j] = y0 + p2 - s0;
      x[j + 2 * q] = y0 + s0;
      x[j + q] = r1 + p2 - s1;
      x[j + 3 * q] = r1 + s1;
    }
  }
}

// Every inverse stage inside one block of ASize values (1 up to ASize / 2);
// values in [0, 4p) between stages.
void dit_block(u64* a, std::size_t ASize, const Stages& S) {
  if (ASize > kCacheBlock) {
    for (std::size_t k = 0; k < 4; ++k) dit_block(a + k * (ASize / 4), ASize / 4, S);
    dit_pass(a, ASize, ASize / 4, S);
    return;
  }
  std::size_t len = 1;
  for (; 4 * len <= ASize; len <<= 2) dit_pass(a, ASize, len, S);
  if (len < ASize) {  // one stage left: len = ASize / 2
    const u64 p2 = 2 * S.p;
    u64* x = a;
    u64* y = a + len;
    const u64 u0 = reduce2(x[0], p2);
    const u64 v0 = reduce2(y[0], p2);
    x[0] = u0 + v0;
    y[0] = u0 + p2 - v0;
    for (std::size_t j = 1; j < len; ++j) {
      const u64 u = reduce2(x[j], p2);
      const u64 t = mont_lazy(y[j], S.rt[2 * len - j], S.p, S.pinv);
      x[j] = u + p2 - t;
      y[j] = u + t;
    }
  }
}

bool is_power_of_two(std::size_t AValue) noexcept { return (AValue & (AValue - 1)) == 0; }

// A primitive (3 AM)-th root of unity W in Montgomery form (AM a power of
// two up to 2^40).
u64 root_3m(std::size_t AM, const Prime& P) noexcept {
  return mont_pow(to_mont(P.g, P), (P.p - 1) / (3 * static_cast<u64>(AM)), P);
}

// The first stage of a transform of length 3 AM with W = root_3m: block r
// of AM values becomes W^(j r) sum_m x[j + m AM] w^(m r), w = W^AM a cube
// root of unity, so the blocks' own transforms (root W^3) give the values at
// W^(3 k + r). With w^2 = -1 - w one product by w serves both odd outputs.
// Values in [0, p) in, [0, 2p) out (lazy products, as in the radix-2
// stages); the twiddles W^j, W^2j follow by one product each and stay in
// (0, 2p).
void radix3_forward(u64* a, std::size_t AM, const Prime& P) noexcept {
  const u64 w = root_3m(AM, P);
  const u64 w2 = mont_mul(w, w, P);
  const u64 cube = mont_pow(w, AM, P);
  const u64 p = P.p;
  const u64 p2 = 2 * p;
  u64 t1 = P.one;
  u64 t2 = P.one;
  u64* x = a;
  u64* y = a + AM;
  u64* z = a + 2 * AM;
  for (std::size_t j = 0; j < AM; ++j) {
    const u64 x0 = x[j];
    const u64 x1 = y[j];
    const u64 x2 = z[j];
    const u64 u = mont_lazy(x1 + p - x2, cube, p, P.pinv);                 // (0, 2p)
    x[j] = reduce2(x0 + x1 + x2, p2);                                      // below 3p in
    y[j] = mont_lazy(reduce2(x0 + p - x2 + u, p2), t1, p, P.pinv);         // below 4p in
    z[j] = mont_lazy(reduce2(x0 + 3 * p - x1 - u, p2), t2, p, P.pinv);     // in (0, 4p)
    t1 = mont_lazy(t1, w, p, P.pinv);
    t2 = mont_lazy(t2, w2, p, P.pinv);
  }
}

// The last stage of the inverse: with Y_r the blocks' (unscaled) inverse
// transforms, x[j + m AM] = (3 AM)^-1 sum_r w^(-m r) W^(-j r) Y_r[j]. The
// scale (which also undoes the R^-1 of the pointwise Montgomery products)
// rides on the twiddles. Values in [0, 4p) in, fully reduced out.
void radix3_inverse(u64* a, std::size_t AM, const Prime& P) noexcept {
  const u64 w = root_3m(AM, P);
  const u64 w_inv = mont_pow(w, 3 * static_cast<u64>(AM) - 1, P);
  const u64 w_inv2 = mont_mul(w_inv, w_inv, P);
  const u64 cube_inv = mont_pow(w_inv, AM, P);
  u64 log_m = 0;
  while ((std::size_t{1} << log_m) < AM) ++log_m;
  const u64 inv_3 = mont_pow(to_mont(3, P), P.p - 2, P);
  const u64 inv_n = mont_mul(mont_pow(to_mont((P.p + 1) / 2, P), log_m, P), inv_3, P);  // n^-1 R
  const u64 scale = mont_mul(inv_n, P.r2, P);                                             // n^-1 R^2
  u64 t1 = scale;
  u64 t2 = scale;
  u64* x = a;
  u64* y = a + AM;
  u64* z = a + 2 * AM;
  for (std::size_t j = 0; j < AM; ++j) {
    const u64 z0 = mont_mul(x[j], scale, P);
    const u64 z1 = mont_mul(y[j], t1, P);
    const u64 z2 = mont_mul(z[j], t2, P);
    const u64 u = mont_mul(sub_mod(z1, z2, P), cube_inv, P);
    x[j] = add_mod(add_mod(z0, z1, P), z2, P);
    y[j] = add_mod(sub_mod(z0, z2, P), u, P);
    z[j] = sub_mod(sub_mod(z0, z1, P), u, P);
    t1 = mont_mul(t1, w_inv, P);
    t2 = mont_mul(t2, w_inv2, P);
  }
}

// The relative cost of a transform of ASize values: n log2 n for a power of
// two, 3 M (log2 M + 3) for 3 M, the radix-3 stage weighing about three
// radix-2 stages.
std::size_t transform_cost(std::size_t ASize) noexcept {
  const auto log2 = [](std::size_t AValue) {
    std::size_t l = 0;
    while ((std::size_t{1} << l) < AValue) ++l;
    return l;
  };
  return is_power_of_two(ASize) ? ASize * log2(ASize) : ASize * (log2(ASize / 3) + 3);
}

}  // namespace

// Decimation in frequency: natural order in, bit-reversed order out, values
// in [0, 2p). The data stay in plain form (the roots carry the Montgomery
// factor).
void NttMultiplier::forward(const std::vector<u64>& A, std::size_t ASize, int APrime,
                            std::vector<u64>& AOut) const {
  const Prime& pr = kPrimes[APrime];
  const Stages stages{FRoots[APrime].data(), pr.p, pr.pinv};
  AOut.assign(ASize, 0);
  if (A.size() <= ASize) {
    std::copy(A.begin(), A.end(), AOut.begin());
  } else {  // a cyclic transform: coefficients i and i + ASize fall together
    for (std::size_t i = 0; i < A.size(); ++i) AOut[i % ASize] = add_mod(AOut[i % ASize], A[i], pr);
  }
  u64* a = AOut.data();
  if (!is_power_of_two(ASize)) {  // 3 M: one radix-3 stage, then three blocks of M
    const std::size_t m = ASize / 3;
    radix3_forward(a, m, pr);
    for (std::size_t k = 0; k < 3; ++k) dif_block(a + k * m, m, stages);
    return;
  }
  const std::size_t half = ASize / 2;
  if (half >= 1 && A.size() <= half) {
    // The upper half is zero: the first stage only multiplies.
    for (std::size_t j = 1; j < A.size(); ++j) {
      a[j + half] = mont_lazy(a[j], stages.rt[half + j], pr.p, pr.pinv);
    }
    if (!A.empty()) a[half] = a[0];
    dif_block(a, half, stages);
    dif_block(a + half, half, stages);
  } else {
    dif_block(a, ASize, stages);
  }
}

// Decimation in time from bit-reversed order, then the scale n^-1 (times
// R, which undoes the R^-1 of the pointwise Montgomery products), reducing
// fully.
void NttMultiplier::inverse(std::vector<u64>& A, int APrime) const {
  const Prime& pr = kPrimes[APrime];
  const std::size_t n = A.size();
  u64* a = A.data();
  if (!is_power_of_two(n)) {
    const std::size_t m = n / 3;
    for (std::size_t k = 0; k < 3; ++k) dit_block(a + k * m, m, Stages{FRoots[APrime].data(), pr.p, pr.pinv});
    radix3_inverse(a, m, pr);
    return;
  }
  dit_block(a, n, Stages{FRoots[APrime].data(), pr.p, pr.pinv});
  u64 log_n = 0;
  while ((std::size_t{1} << log_n) < n) ++log_n;
  const u64 inv_n = mont_pow(to_mont((pr.p + 1) / 2, pr), log_n, pr);  // n^-1 R
  const u64 scale = mont_mul(inv_n, pr.r2, pr);                          // n^-1 R^2
  for (std::size_t i = 0; i < n; ++i) a[i] = mont_mul(a[i], scale, pr);
}

// x = r1 + p1 * ((r2 - r1) p1^-1 mod p2) per coefficient, carried in the
// coefficient base.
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

  // Adds the digits of x into C[0], C[1], C[2].
  static void add_into(u64 AU, u64 AR1, u64* C) noexcept {
    const u64 u1 = AU / K;  // u < p2, so u1 <= p2 / K
    const u64 u0 = AU - u1 * K;
    const u64 v1 = u0 / 100000000;  // u0 = v1 10^8 + v0, v1 < 10^Hi
    const u64 v0 = u0 - v1 * 100000000;
    const u64 mid = v1 * kB0 + v0 * kB1;  // < 2 K, at 10^8
    const u64 mid_hi = mid / kHi;
    const u64 low = v0 * kB0 + (mid - mid_hi * kHi) * 100000000 + AR1;  // < 4.7 10^18
    const u64 carry0 = low / K;
    const u64 next = u1 * kB + u0 * kA + v1 * kB1 * (K / (kHi * kHi)) + mid_hi + carry0;  // < 9.3 10^18
    const u64 carry1 = next / K;
    C[0] += low - carry0 * K;
    C[1] += next - carry1 * K;
    C[2] += u1 * kA + carry1;
  }
};

template <u64 K, u64 Hi>
Limbs join_split(const std::vector<u64>& R1, const std::vector<u64>& R2, std::size_t ALength, u64 AInv,
                 int ADigits) {
  const Prime& p2 = kPrimes[1];
  Coeffs c(ALength + 2, 0);
  for (std::size_t i = 0; i < ALength; ++i) {
    const u64 r1 = R1[i];
    const u64 r1_mod_p2 = r1 >= p2.p ? r1 - p2.p : r1;
    const u64 u = mont_mul(sub_mod(R2[i], r1_mod_p2, p2), AInv, p2);
    Split<K, Hi>::add_into(u, r1, c.data() + i);
  }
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

Limbs NttMultiplier::join(const std::vector<u64>& R1, const std::vector<u64>& R2,
                          std::size_t ALength, int ADigits) {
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
    const Wide x = mul_64x64(p1.p, u);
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

namespace {

// R += A * 10^(9 AShift); R is long enough to hold the sum.
void add_into(Limbs& R, const Limbs& A, std::size_t AShift) {
  std::uint32_t carry = 0;
  std::size_t i = 0;
  for (; i < A.size() || carry != 0; ++i) {
    std::uint32_t s = R[AShift + i] + carry + (i < A.size() ? A[i] : 0);
    carry = s >= kLimbBase ? 1 : 0;
    R[AShift + i] = carry != 0 ? s - kLimbBase : s;
  }
}

// R -= A in place for R >= A (a smaller R raises std::logic_error, as sub).
void sub_from(Limbs& R, const Limbs& A) {
  if (A.size() > R.size()) throw std::logic_error("sub: negative difference");
  std::uint32_t borrow = 0;
  for (std::size_t i = 0; i < A.size() || (borrow != 0 && i < R.size()); ++i) {
    const std::uint32_t take = (i < A.size() ? A[i] : 0) + borrow;
    borrow = R[i] < take ? 1 : 0;
    R[i] = borrow != 0 ? R[i] + kLimbBase - take : R[i] - take;
  }
  if (borrow != 0) throw std::logic_error("sub: negative difference");
  trim(R);
}

Limbs low_part(const Limbs& A, std::size_t ALimbs) {
  Limbs r(A.begin(), A.begin() + static_cast<std::ptrdiff_t>(std::min(ALimbs, A.size())));
  trim(r);
  return r;
}

Limbs high_part(const Limbs& A, std::size_t ALimbs) {
  if (A.size() <= ALimbs) return {};
  return Limbs(A.begin() + static_cast<std::ptrdiff_t>(ALimbs), A.end());
}

}  // namespace

// (a1 X + a0)(b1 X + b0) = a1 b1 X^2 + ((a0 + a1)(b0 + b1) - a0 b0 - a1 b1) X + a0 b0.
Limbs NttMultiplier::karatsuba(const Limbs& A, const Limbs& B) {
  const std::size_t h = (std::max(A.size(), B.size()) + 1) / 2;
  const Limbs a0 = low_part(A, h);
  const Limbs a1 = high_part(A, h);
  const Limbs b0 = low_part(B, h);
  const Limbs b1 = high_part(B, h);
  const Limbs z0 = mul(a0, b0);
  const Limbs z2 = mul(a1, b1);
  Limbs z1 = mul(add(a0, a1), add(b0, b1));
  sub_from(z1, z0);
  sub_from(z1, z2);
  Limbs r(A.size() + B.size() + 1, 0);
  add_into(r, z0, 0);
  add_into(r, z1, h);
  add_into(r, z2, 2 * h);
  trim(r);
  return r;
}

Limbs NttMultiplier::mul(const Limbs& A, const Limbs& B) {
  if (A.empty() || B.empty()) return {};
  const std::size_t shorter = std::min(A.size(), B.size());
  if (shorter <= FSchoolbookLimbs) return mul_schoolbook(A, B);
  // Karatsuba while both halves of the split are non-empty.
  if (shorter <= FKaratsubaLimbs && 2 * shorter > std::max(A.size(), B.size()) + 1) {
    return karatsuba(A, B);
  }
  const int digits = coefficient_digits(std::max(A.size(), B.size()));
  const Coeffs ca = to_coeffs(A, digits);
  const Coeffs cb = &A == &B ? Coeffs{} : to_coeffs(B, digits);
  const Coeffs& cb_ref = &A == &B ? ca : cb;
  const std::size_t length = ca.size() + cb_ref.size() - 1;
  std::size_t wrap = 0;
  const std::size_t n = plan(length, wrap);
  std::vector<u64> res[2];
  std::vector<u64> fb;
  for (int k = 0; k < 2; ++k) {
    const Prime& pr = kPrimes[k];
    forward(ca, n, k, res[k]);
    if (&A == &B) {
      for (u64& x : res[k]) x = mont_mul(x, x, pr);
    } else {
      forward(cb_ref, n, k, fb);
      for (std::size_t i = 0; i < n; ++i) res[k][i] = mont_mul(res[k][i], fb[i], pr);
    }
    inverse(res[k], k);
    const Term terms[1] = {{&ca, &cb_ref}};
    unwrap(res[k], terms, length, k);
  }
  return join(res[0], res[1], length, digits);
}

// A transform length for a product of ALength coefficients: the cheapest
// of the power of two N at or above it, 3 N / 4 (a radix-3 stage over
// powers of two) and N / 2, the last two possibly shorter than the product.
// Then the few coefficients beyond the length (AWrap of them) wrap onto
// the lowest ones and are recovered from a short product of the operands'
// low parts (allowed when its transform is at most a quarter as long),
// all weighed by transform_cost.
std::size_t NttMultiplier::plan(std::size_t ALength, std::size_t& AWrap) {
  const auto cost = transform_cost;
  const std::size_t full = transform_size(ALength);
  std::size_t n = full;
  std::size_t best = cost(full);
  AWrap = 0;
  const std::size_t candidates[2] = {full / 4 * 3, full / 2};
  for (const std::size_t c : candidates) {
    if (c < 64 || (!is_power_of_two(c) && c / 3 < kMinRadix3)) continue;
    std::size_t total = cost(c);
    if (ALength > c) {
      const std::size_t low = transform_size(2 * (ALength - c) - 1);
      if (4 * low > c) continue;
      total += cost(low);
    }
    if (total < best) {
      best = total;
      n = c;
      AWrap = ALength > c ? ALength - c : 0;
    }
  }
  ensure_roots(is_power_of_two(n) ? n : n / 3);
  return n;
}

// AResidues holds the cyclic sum of products (length n) modulo prime APrime;
// extends it to the linear one of ALength coefficients. The wrapped
// coefficients k < ALength - n hold c_k + c_(k+n); c_k for those k is the
// same sum of products over the operands' low parts alone.
void NttMultiplier::unwrap(std::vector<u64>& AResidues, std::span<const Term> ATerms,
                           std::size_t ALength, int APrime) {
  const std::size_t n = AResidues.size();
  if (ALength <= n) return;
  const Prime& pr = kPrimes[APrime];
  const std::size_t e = ALength - n;
  const std::size_t m = transform_size(2 * e - 1);
  ensure_roots(m);
  const auto low = [e](const Coeffs* AOperand) {
    return Coeffs(AOperand->begin(), AOperand->begin() + static_cast<std::ptrdiff_t>(std::min(e, AOperand->size())));
  };
  std::vector<u64> sum(m, 0), fa, fb;
  for (const Term& term : ATerms) {
    forward(low(term.A), m, APrime, fa);
    forward(low(term.B), m, APrime, fb);
    for (std::size_t i = 0; i < m; ++i) sum[i] = add_mod(sum[i], mont_mul(fa[i], fb[i], pr), pr);
  }
  inverse(sum, APrime);
  AResidues.resize(ALength);
  for (std::size_t i = 0; i < e; ++i) {
    AResidues[n + i] = sub_mod(AResidues[i], sum[i], pr);
    AResidues[i] = sum[i];
  }
}

Limbs NttMultiplier::mul_add(const Limbs& A, const Limbs& B, const Limbs& C, const Limbs& D) {
  if (A.empty() || B.empty()) return mul(C, D);
  if (C.empty() || D.empty()) return mul(A, B);
  if (std::min({A.size(), B.size(), C.size(), D.size()}) <= FSchoolbookLimbs) {
    return add(mul(A, B), mul(C, D));
  }
  const int digits = coefficient_digits(std::max({A.size(), B.size(), C.size(), D.size()}));
  const Coeffs ca = to_coeffs(A, digits);
  const Coeffs cb = to_coeffs(B, digits);
  const Coeffs cc = to_coeffs(C, digits);
  const Coeffs cd = to_coeffs(D, digits);
  const std::size_t length = std::max(ca.size() + cb.size(), cc.size() + cd.size()) - 1;
  if (transform_size(length) > FLeanMergeFrom) return add(mul(A, B), mul(C, D));
  std::size_t wrap = 0;
  const std::size_t n = plan(length, wrap);
  std::vector<u64> res[2];
  std::vector<u64> fb, fc, fd;
  const Term terms[2] = {{&ca, &cb}, {&cc, &cd}};
  for (int k = 0; k < 2; ++k) {
    const Prime& pr = kPrimes[k];
    forward(ca, n, k, res[k]);
    forward(cb, n, k, fb);
    forward(cc, n, k, fc);
    forward(cd, n, k, fd);
    for (std::size_t i = 0; i < n; ++i) {
      res[k][i] = add_mod(mont_mul(res[k][i], fb[i], pr), mont_mul(fc[i], fd[i], pr), pr);
    }
    inverse(res[k], k);
    unwrap(res[k], terms, length, k);
  }
  return join(res[0], res[1], length, digits);
}

void NttMultiplier::merge(const Limbs& P1, const Limbs& Q1, const Limbs& T1, const Limbs& P2,
                          const Limbs& Q2, const Limbs& T2, bool ANeedP, Limbs& AP, Limbs& AQ,
                          Limbs& AT) {
  const std::size_t smallest = std::min({P1.size(), Q1.size(), T1.size(), P2.size(), Q2.size(), T2.size()});
  const int digits =
      coefficient_digits(std::max({P1.size(), Q1.size(), T1.size(), P2.size(), Q2.size(), T2.size()}));
  const auto chunks = [digits](const Limbs& A) {  // an upper bound
    return digits == 16 ? (A.size() * 9 + 15) / 16 : digits == 15 ? (A.size() * 3 + 4) / 5 : A.size();
  };
  const std::size_t longest = std::max({chunks(T1) + chunks(Q2), chunks(P1) + chunks(T2),
                                        chunks(Q1) + chunks(Q2), ANeedP ? chunks(P1) + chunks(P2) : 0});
  if (smallest <= FSchoolbookLimbs || transform_size(longest) > FLeanMergeFrom) {
    AT = mul_add(T1, Q2, P1, T2);
    AQ = mul(Q1, Q2);
    AP = ANeedP ? mul(P1, P2) : Limbs{};
    return;
  }
  const Coeffs cq2 = to_coeffs(Q2, digits);
  const Coeffs cp1 = to_coeffs(P1, digits);
  const Coeffs ct1 = to_coeffs(T1, digits);
  const Coeffs ct2 = to_coeffs(T2, digits);
  const Coeffs cq1 = to_coeffs(Q1, digits);
  const Coeffs cp2 = ANeedP ? to_coeffs(P2, digits) : Coeffs{};
  const std::size_t t_length = std::max(ct1.size() + cq2.size(), cp1.size() + ct2.size()) - 1;
  const std::size_t q_length = cq1.size() + cq2.size() - 1;
  const std::size_t p_length = ANeedP ? cp1.size() + cp2.size() - 1 : 0;
  std::size_t wrap = 0;
  const std::size_t n = plan(std::max({t_length, q_length, p_length}), wrap);
  // P is usually about half as long as Q and T: its own shorter transform
  // (three transforms of P's length) beats sharing P1's (two of n) when
  // that is cheaper by the transform cost model.
  std::size_t p_wrap = 0;
  const std::size_t n_p = ANeedP ? plan(p_length, p_wrap) : n;
  const bool p_apart = n_p < n && 3 * transform_cost(n_p) < 2 * transform_cost(n);
  const Term t_terms[2] = {{&ct1, &cq2}, {&cp1, &ct2}};
  const Term q_terms[1] = {{&cq1, &cq2}};
  const Term p_terms[1] = {{&cp1, &cp2}};
  std::vector<u64> rp[2], rq[2], rt[2];
  std::vector<u64> fq2, fp1, ft2;
  for (int k = 0; k < 2; ++k) {
    const Prime& pr = kPrimes[k];
    forward(cq2, n, k, fq2);
    forward(cp1, n, k, fp1);
    forward(ct1, n, k, rt[k]);
    forward(ct2, n, k, ft2);
    for (std::size_t i = 0; i < n; ++i) {
      rt[k][i] = add_mod(mont_mul(rt[k][i], fq2[i], pr), mont_mul(fp1[i], ft2[i], pr), pr);
    }
    inverse(rt[k], k);
    forward(cq1, n, k, rq[k]);
    for (std::size_t i = 0; i < n; ++i) rq[k][i] = mont_mul(rq[k][i], fq2[i], pr);
    inverse(rq[k], k);
    if (ANeedP) {
      if (p_apart) {
        forward(cp1, n_p, k, fp1);
        forward(cp2, n_p, k, rp[k]);
      } else {
        forward(cp2, n, k, rp[k]);
      }
      for (std::size_t i = 0; i < rp[k].size(); ++i) rp[k][i] = mont_mul(rp[k][i], fp1[i], pr);
      inverse(rp[k], k);
    }
    unwrap(rt[k], t_terms, t_length, k);
    unwrap(rq[k], q_terms, q_length, k);
    if (ANeedP) unwrap(rp[k], p_terms, p_length, k);
  }
  AT = join(rt[0], rt[1], t_length, digits);
  AQ = join(rq[0], rq[1], q_length, digits);
  AP = ANeedP ? join(rp[0], rp[1], p_length, digits) : Limbs{};
}

}  // namespace qorvan::detail
