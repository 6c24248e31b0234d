// Base-10^9 naturals and their products by number-theoretic transforms.
#include "numeric/NttMultiplier.hpp"

#include <algorithm>
#include <stdexcept>

#if defined(_MSC_VER) && !defined(__clang__) && defined(_M_X64)
#include <intrin.h>
#endif

namespace qorvan::detail {

namespace {

using u64 = std::uint64_t;

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 u128;
#endif

constexpr Wide wide_portable(u64 A, u64 B) noexcept {
  const u64 a_lo = A & 0xffffffffu;
  const u64 a_hi = A >> 32;
  const u64 b_lo = B & 0xffffffffu;
  const u64 b_hi = B >> 32;
  const u64 ll = a_lo * b_lo;
  const u64 lh = a_lo * b_hi;
  const u64 hl = a_hi * b_lo;
  const u64 hh = a_hi * b_hi;
  const u64 mid = (ll >> 32) + (lh & 0xffffffffu) + (hl & 0xffffffffu);
  return {hh + (lh >> 32) + (hl >> 32) + (mid >> 32), (mid << 32) | (ll & 0xffffffffu)};
}

inline Wide wide(u64 A, u64 B) noexcept {
#if defined(__SIZEOF_INT128__)
  const u128 p = static_cast<u128>(A) * B;
  return {static_cast<u64>(p >> 64), static_cast<u64>(p)};
#elif defined(_MSC_VER) && !defined(__clang__) && defined(_M_X64)
  Wide r{};
  r.lo = _umul128(A, B, &r.hi);
  return r;
#else
  return wide_portable(A, B);
#endif
}

}  // namespace

Wide mul_wide(std::uint64_t A, std::uint64_t B) noexcept { return wide(A, B); }
Wide mul_wide_portable(std::uint64_t A, std::uint64_t B) noexcept { return wide_portable(A, B); }

namespace {

// A prime modulus with its Montgomery constants (R = 2^64).
struct Prime {
  u64 p;
  u64 pinv;  // p^-1 mod 2^64
  u64 r2;    // R^2 mod p
  u64 one;   // R mod p
  u64 g;     // a generator of the multiplicative group
};

constexpr u64 mont_mul_c(u64 A, u64 B, u64 P, u64 PInv) noexcept {
  const Wide t = wide_portable(A, B);
  const u64 m = t.lo * PInv;
  const u64 mp = wide_portable(m, P).hi;
  return t.hi < mp ? t.hi - mp + P : t.hi - mp;
}

constexpr Prime make_prime(u64 P, u64 G) noexcept {
  u64 inv = P;  // Newton's iteration doubles the correct low bits each step
  for (int i = 0; i < 6; ++i) inv *= 2 - P * inv;
  u64 r = 1;  // 2^128 mod P by doubling
  for (int i = 0; i < 128; ++i) r = (r << 1) >= P ? (r << 1) - P : (r << 1);
  const u64 one = mont_mul_c(1, r, P, inv);
  return {P, inv, r, one, G};
}

// 4194240 * 2^40 + 1 and 4194238 * 2^40 + 1 (both prime; 11 and 3 generate).
constexpr Prime kPrimes[2] = {make_prime(0x3fffc00000000001u, 11), make_prime(0x3fffbe0000000001u, 3)};

inline u64 mont_mul(u64 A, u64 B, const Prime& P) noexcept {
  const Wide t = wide(A, B);
  const u64 m = t.lo * P.pinv;
  const u64 mp = wide(m, P.p).hi;
  // Masks rather than branches: the comparisons are data-dependent and
  // would mispredict half the time.
  return t.hi - mp + (P.p & (u64{0} - static_cast<u64>(t.hi < mp)));
}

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

// Quotient and remainder of a 128-bit value by 10^9, in 32-bit steps.
inline std::uint32_t divmod_base(Wide& AValue) noexcept {
  constexpr u64 b = kLimbBase;
  const u64 h1 = AValue.hi >> 32;
  const u64 h0 = AValue.hi & 0xffffffffu;
  const u64 l1 = AValue.lo >> 32;
  const u64 l0 = AValue.lo & 0xffffffffu;
  const u64 q3 = h1 / b;
  u64 t = ((h1 % b) << 32) | h0;
  const u64 q2 = t / b;
  t = ((t % b) << 32) | l1;
  const u64 q1 = t / b;
  t = ((t % b) << 32) | l0;
  const u64 q0 = t / b;
  AValue = {(q3 << 32) | q2, (q1 << 32) | q0};
  return static_cast<std::uint32_t>(t % b);
}

std::size_t transform_size(std::size_t ACoefficients) noexcept {
  std::size_t n = 1;
  while (n < ACoefficients) n <<= 1;
  return n;
}

// Above this transform length a merge runs its products one at a time,
// which bounds the working memory at three transform buffers.
constexpr std::size_t kLeanMergeFrom = std::size_t{1} << 20;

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
// inner loop is a plain multiply-add the compiler can vectorise.
Limbs mul_schoolbook(const Limbs& A, const Limbs& B) {
  if (A.empty() || B.empty()) return {};
  const Limbs& outer = A.size() <= B.size() ? A : B;
  const Limbs& inner = A.size() <= B.size() ? B : A;
  const std::size_t length = A.size() + B.size();
  std::vector<u64> acc(length, 0);
  constexpr std::size_t kRowsPerCarry = 16;
  const std::uint32_t* b = inner.data();
  const std::size_t nb = inner.size();
  for (std::size_t i0 = 0; i0 < outer.size(); i0 += kRowsPerCarry) {
    const std::size_t i1 = std::min(outer.size(), i0 + kRowsPerCarry);
    for (std::size_t i = i0; i < i1; ++i) {
      const u64 a = outer[i];
      u64* row = acc.data() + i;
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

// Decimation in frequency: natural order in, bit-reversed order out. The
// data stay in plain form (the roots carry the Montgomery factor).
void NttMultiplier::forward(const Limbs& A, std::size_t ASize, int APrime,
                            std::vector<u64>& AOut) const {
  const Prime& pr = kPrimes[APrime];
  const u64* rt = FRoots[APrime].data();
  AOut.assign(ASize, 0);
  std::copy(A.begin(), A.end(), AOut.begin());
  u64* a = AOut.data();
  std::size_t len = ASize / 2;
  if (len >= 1 && A.size() <= len) {
    // The upper half is zero: the first stage only multiplies.
    for (std::size_t j = 1; j < A.size(); ++j) a[j + len] = mont_mul(a[j], rt[len + j], pr);
    if (!A.empty()) a[len] = a[0];
    len >>= 1;
  }
  for (; len >= 1; len >>= 1) {
    for (std::size_t i = 0; i < ASize; i += 2 * len) {
      const u64 u0 = a[i];
      const u64 v0 = a[i + len];
      a[i] = add_mod(u0, v0, pr);
      a[i + len] = sub_mod(u0, v0, pr);  // w^0 = 1
      for (std::size_t j = 1; j < len; ++j) {
        const u64 u = a[i + j];
        const u64 v = a[i + j + len];
        a[i + j] = add_mod(u, v, pr);
        a[i + j + len] = mont_mul(sub_mod(u, v, pr), rt[len + j], pr);
      }
    }
  }
}

// Decimation in time from bit-reversed order, with w^-j = -w^(2 len - j),
// then the scale n^-1 (times R, which undoes the R^-1 of the pointwise
// Montgomery products).
void NttMultiplier::inverse(std::vector<u64>& A, int APrime) const {
  const Prime& pr = kPrimes[APrime];
  const u64* rt = FRoots[APrime].data();
  const std::size_t n = A.size();
  u64* a = A.data();
  for (std::size_t len = 1; len < n; len <<= 1) {
    for (std::size_t i = 0; i < n; i += 2 * len) {
      const u64 u0 = a[i];
      const u64 v0 = a[i + len];
      a[i] = add_mod(u0, v0, pr);
      a[i + len] = sub_mod(u0, v0, pr);
      for (std::size_t j = 1; j < len; ++j) {
        const u64 u = a[i + j];
        const u64 t = mont_mul(a[i + j + len], rt[2 * len - j], pr);
        a[i + j] = sub_mod(u, t, pr);
        a[i + j + len] = add_mod(u, t, pr);
      }
    }
  }
  u64 log_n = 0;
  while ((std::size_t{1} << log_n) < n) ++log_n;
  const u64 inv_n = mont_pow(to_mont((pr.p + 1) / 2, pr), log_n, pr);  // n^-1 R
  const u64 scale = mont_mul(inv_n, pr.r2, pr);                          // n^-1 R^2
  for (std::size_t i = 0; i < n; ++i) a[i] = mont_mul(a[i], scale, pr);
}

// x = r1 + p1 * ((r2 - r1) p1^-1 mod p2) per coefficient, carried in base
// 10^9.
Limbs NttMultiplier::join(const std::vector<u64>& R1, const std::vector<u64>& R2,
                          std::size_t ALength) {
  const Prime& p1 = kPrimes[0];
  const Prime& p2 = kPrimes[1];
  // p1^-1 mod p2 in Montgomery form, so that one product gives u p1^-1.
  const u64 inv = mont_pow(to_mont(p1.p - p2.p, p2), p2.p - 2, p2);
  Limbs r;
  r.reserve(ALength + 4);
  Wide acc{0, 0};
  for (std::size_t i = 0; i < ALength; ++i) {
    const u64 r1 = R1[i];
    const u64 r1_mod_p2 = r1 >= p2.p ? r1 - p2.p : r1;
    const u64 u = mont_mul(sub_mod(R2[i], r1_mod_p2, p2), inv, p2);
    const Wide x = wide(p1.p, u);
    u64 lo = acc.lo + x.lo;
    u64 hi = acc.hi + x.hi + (lo < acc.lo ? 1 : 0);
    const u64 lo2 = lo + r1;
    hi += lo2 < lo ? 1 : 0;
    acc = {hi, lo2};
    r.push_back(divmod_base(acc));
  }
  while (acc.hi != 0 || acc.lo != 0) r.push_back(divmod_base(acc));
  trim(r);
  return r;
}

Limbs NttMultiplier::mul(const Limbs& A, const Limbs& B) {
  if (A.empty() || B.empty()) return {};
  if (std::min(A.size(), B.size()) <= FSchoolbookLimbs) return mul_schoolbook(A, B);
  const std::size_t length = A.size() + B.size() - 1;
  const std::size_t n = transform_size(length);
  ensure_roots(n);
  std::vector<u64> res[2];
  std::vector<u64> fb;
  for (int k = 0; k < 2; ++k) {
    const Prime& pr = kPrimes[k];
    forward(A, n, k, res[k]);
    if (&A == &B) {
      for (u64& x : res[k]) x = mont_mul(x, x, pr);
    } else {
      forward(B, n, k, fb);
      for (std::size_t i = 0; i < n; ++i) res[k][i] = mont_mul(res[k][i], fb[i], pr);
    }
    inverse(res[k], k);
  }
  return join(res[0], res[1], length);
}

Limbs NttMultiplier::mul_add(const Limbs& A, const Limbs& B, const Limbs& C, const Limbs& D) {
  if (A.empty() || B.empty()) return mul(C, D);
  if (C.empty() || D.empty()) return mul(A, B);
  if (std::min({A.size(), B.size(), C.size(), D.size()}) <= FSchoolbookLimbs) {
    return add(mul(A, B), mul(C, D));
  }
  const std::size_t length = std::max(A.size() + B.size(), C.size() + D.size()) - 1;
  const std::size_t n = transform_size(length);
  if (n > kLeanMergeFrom) return add(mul(A, B), mul(C, D));
  ensure_roots(n);
  std::vector<u64> res[2];
  std::vector<u64> fb, fc, fd;
  for (int k = 0; k < 2; ++k) {
    const Prime& pr = kPrimes[k];
    forward(A, n, k, res[k]);
    forward(B, n, k, fb);
    forward(C, n, k, fc);
    forward(D, n, k, fd);
    for (std::size_t i = 0; i < n; ++i) {
      res[k][i] = add_mod(mont_mul(res[k][i], fb[i], pr), mont_mul(fc[i], fd[i], pr), pr);
    }
    inverse(res[k], k);
  }
  return join(res[0], res[1], length);
}

void NttMultiplier::merge(const Limbs& P1, const Limbs& Q1, const Limbs& T1, const Limbs& P2,
                          const Limbs& Q2, const Limbs& T2, bool ANeedP, Limbs& AP, Limbs& AQ,
                          Limbs& AT) {
  const std::size_t smallest = std::min({P1.size(), Q1.size(), T1.size(), P2.size(), Q2.size(), T2.size()});
  const std::size_t t_length = std::max(T1.size() + Q2.size(), P1.size() + T2.size()) - 1;
  const std::size_t q_length = Q1.size() + Q2.size() - 1;
  const std::size_t p_length = P1.size() + P2.size() - 1;
  const std::size_t n = transform_size(std::max({t_length, q_length, ANeedP ? p_length : 0}));
  if (smallest <= FSchoolbookLimbs || n > kLeanMergeFrom) {
    AT = mul_add(T1, Q2, P1, T2);
    AQ = mul(Q1, Q2);
    AP = ANeedP ? mul(P1, P2) : Limbs{};
    return;
  }
  ensure_roots(n);
  std::vector<u64> rp[2], rq[2], rt[2];
  std::vector<u64> fq2, fp1, ft2;
  for (int k = 0; k < 2; ++k) {
    const Prime& pr = kPrimes[k];
    forward(Q2, n, k, fq2);
    forward(P1, n, k, fp1);
    forward(T1, n, k, rt[k]);
    forward(T2, n, k, ft2);
    for (std::size_t i = 0; i < n; ++i) {
      rt[k][i] = add_mod(mont_mul(rt[k][i], fq2[i], pr), mont_mul(fp1[i], ft2[i], pr), pr);
    }
    inverse(rt[k], k);
    forward(Q1, n, k, rq[k]);
    for (std::size_t i = 0; i < n; ++i) rq[k][i] = mont_mul(rq[k][i], fq2[i], pr);
    inverse(rq[k], k);
    if (ANeedP) {
      forward(P2, n, k, rp[k]);
      for (std::size_t i = 0; i < n; ++i) rp[k][i] = mont_mul(rp[k][i], fp1[i], pr);
      inverse(rp[k], k);
    }
  }
  AT = join(rt[0], rt[1], t_length);
  AQ = join(rq[0], rq[1], q_length);
  AP = ANeedP ? join(rp[0], rp[1], p_length) : Limbs{};
}

}  // namespace qorvan::detail
