#ifndef QORVAN_SRC_RTL_INTERNAL_NTTPASS_HPP
#define QORVAN_SRC_RTL_INTERNAL_NTTPASS_HPP

// Two radix-2 stages of a number-theoretic transform modulo a prime
// p < 2^62 in Montgomery form (R = 2^64), in place over blocks of 4q
// values: the forward (decimation in frequency) and the inverse
// (decimation in time) pass of the big-number transforms. Products are
// lazy (results in (0, 2p)), values stay in [0, 4p). The platform form
// (GCC and Clang, AVX2 for its own target, chosen at run time with
// libgcc's cpu model; not MinGW's GCC in unoptimised builds, which does
// not keep the stack 32-byte aligned on Win64, GCC bug 54412) computes
// four j at a time with the same integer steps, so it gives the same
// values as the portable twin, which is plain C++. It needs p = 1 mod 2^32
// and q >= 4 (forward) or q >= 8 (inverse), and passes the rest to the
// twin. Where AVX-512 (F and DQ) runs, an eight-lane form with the same
// integer steps takes every pass over a multiple of 32 values (blocks with
// q below 8 or 16 by transposes of runs of 32) and passes the rest to the
// AVX2 form. With QORVAN_PORTABLE_KERNELS
// defined, only the twin is compiled. QORVAN_NTT_PASS_AVX2 stays defined:
// it says whether the AVX2 and AVX-512 forms exist.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "rtl/internal/WideMul.hpp"

#if !defined(QORVAN_PORTABLE_KERNELS) && (defined(__x86_64__) || defined(_M_X64)) && !defined(_MSC_VER) && \
    (defined(__GNUC__) || defined(__clang__)) && (!defined(__MINGW32__) || defined(__clang__) || defined(__OPTIMIZE__))
#define QORVAN_NTT_PASS_AVX2 1
#include <immintrin.h>
#else
#define QORVAN_NTT_PASS_AVX2 0
#endif

namespace qorvan::rtl_internal {

/// The roots and the prime of a pass: ARoots[len + j] = w^j for the
/// primitive (2 len)-th root w of every stage half-length len, in
/// Montgomery form; APInv = p^-1 mod 2^64.
struct NttStages {
  const std::uint64_t* Roots;
  std::uint64_t P;
  std::uint64_t PInv;
};

namespace ntt_pass {

/// A B R^-1 mod p in (0, 2p), for A B < p 2^64.
inline std::uint64_t mont_lazy(std::uint64_t A, std::uint64_t B, std::uint64_t P, std::uint64_t PInv) noexcept {
  const Uint128 t = mul_64x64(A, B);
  return t.Hi - mul_64x64(t.Lo * PInv, P).Hi + P;
}

/// A - 2p if that is not negative (A < 4p).
inline std::uint64_t reduce2(std::uint64_t A, std::uint64_t P2) noexcept { return std::min(A, A - P2); }

}  // namespace ntt_pass

/// Forward stages len and len / 2 (q = len / 2) on the blocks of 4q values
/// in [a, a + ASize).
inline void ntt_dif_pass_portable(std::uint64_t* a, std::size_t ASize, std::size_t ALen,
                                  const NttStages& S) noexcept {
  using ntt_pass::mont_lazy;
  using ntt_pass::reduce2;
  const std::uint64_t p2 = 2 * S.P;
  const std::size_t q = ALen / 2;
  const std::uint64_t* w1 = S.Roots + ALen;  // stage len: w^j and w^(j + q)
  const std::uint64_t* w2 = S.Roots + q;     // stage q: w^j
  for (std::size_t i = 0; i < ASize; i += 4 * q) {
    std::uint64_t* x = a + i;
    for (std::size_t j = 0; j < q; ++j) {
      const std::uint64_t x0 = x[j];
      const std::uint64_t x1 = x[j + q];
      const std::uint64_t x2 = x[j + 2 * q];
      const std::uint64_t x3 = x[j + 3 * q];
      const std::uint64_t y0 = reduce2(x0 + x2, p2);
      const std::uint64_t y2 = mont_lazy(x0 + p2 - x2, w1[j], S.P, S.PInv);
      const std::uint64_t y1 = reduce2(x1 + x3, p2);
      const std::uint64_t y3 = mont_lazy(x1 + p2 - x3, w1[j + q], S.P, S.PInv);
      x[j] = reduce2(y0 + y1, p2);
      x[j + q] = mont_lazy(y0 + p2 - y1, w2[j], S.P, S.PInv);
      x[j + 2 * q] = reduce2(y2 + y3, p2);
      x[j + 3 * q] = mont_lazy(y2 + p2 - y3, w2[j], S.P, S.PInv);
    }
  }
}

namespace ntt_pass {

/// The inverse pass at j = 0 of the block at x (the first stage's roots
/// are 1).
inline void dit_first(std::uint64_t* x, std::size_t q, const NttStages& S) noexcept {
  const std::uint64_t p2 = 2 * S.P;
  const std::uint64_t u0 = reduce2(x[0], p2);
  const std::uint64_t v0 = reduce2(x[q], p2);
  const std::uint64_t u1 = reduce2(x[2 * q], p2);
  const std::uint64_t v1 = reduce2(x[3 * q], p2);
  const std::uint64_t y0 = reduce2(u0 + v0, p2);
  const std::uint64_t y1 = u0 + p2 - v0;
  const std::uint64_t y2 = reduce2(u1 + v1, p2);
  const std::uint64_t y3 = u1 + p2 - v1;
  const std::uint64_t t = mont_lazy(y3, S.Roots[3 * q], S.P, S.PInv);  // w^-q = -w^(3q)
  const std::uint64_t r1 = reduce2(y1, p2);
  x[0] = y0 + y2;
  x[2 * q] = y0 + p2 - y2;
  x[q] = r1 + p2 - t;
  x[3 * q] = r1 + t;
}

/// The inverse pass at 0 < j < q of the block at x.
inline void dit_one(std::uint64_t* x, std::size_t q, std::size_t j, const NttStages& S) noexcept {
  const std::uint64_t p2 = 2 * S.P;
  const std::uint64_t* rt = S.Roots;
  const std::uint64_t u0 = reduce2(x[j], p2);
  const std::uint64_t t0 = mont_lazy(x[j + q], rt[2 * q - j], S.P, S.PInv);
  const std::uint64_t u1 = reduce2(x[j + 2 * q], p2);
  const std::uint64_t t1 = mont_lazy(x[j + 3 * q], rt[2 * q - j], S.P, S.PInv);
  const std::uint64_t y0 = reduce2(u0 + p2 - t0, p2);
  const std::uint64_t y1 = u0 + t0;
  const std::uint64_t y2 = u1 + p2 - t1;
  const std::uint64_t y3 = u1 + t1;
  const std::uint64_t s0 = mont_lazy(y2, rt[4 * q - j], S.P, S.PInv);
  const std::uint64_t s1 = mont_lazy(y3, rt[3 * q - j], S.P, S.PInv);
  const std::uint64_t r1 = reduce2(y1, p2);
  x[j] = y0 + p2 - s0;
  x[j + 2 * q] = y0 + s0;
  x[j + q] = r1 + p2 - s1;
  x[j + 3 * q] = r1 + s1;
}

}  // namespace ntt_pass

/// Inverse stages q and 2q on the blocks of 4q values, with w^-j =
/// -w^(2 len - j) for the stage of half-length len; values in [0, 4p).
inline void ntt_dit_pass_portable(std::uint64_t* a, std::size_t ASize, std::size_t AQ,
                                  const NttStages& S) noexcept {
  for (std::size_t i = 0; i < ASize; i += 4 * AQ) {
    std::uint64_t* x = a + i;
    ntt_pass::dit_first(x, AQ, S);
    for (std::size_t j = 1; j < AQ; ++j) ntt_pass::dit_one(x, AQ, j, S);
  }
}

/// The last forward stage (half-length 1) on the pairs of [a, a + ASize),
/// values below 2p in and out (the root is 1).
inline void ntt_dif_last_portable(std::uint64_t* a, std::size_t ASize, const NttStages& S) noexcept {
  using ntt_pass::reduce2;
  const std::uint64_t p2 = 2 * S.P;
  for (std::size_t i = 0; i < ASize; i += 2) {
    const std::uint64_t u = a[i];
    const std::uint64_t v = a[i + 1];
    a[i] = reduce2(u + v, p2);
    a[i + 1] = reduce2(u + p2 - v, p2);
  }
}

/// One inverse stage of half-length ALen over the 2 ALen values at a (the
/// last stage of a transform with an odd number of stages), with w^-j =
/// -w^(2 len - j); values in [0, 4p).
inline void ntt_dit_half_portable(std::uint64_t* a, std::size_t ALen, const NttStages& S) noexcept {
  using ntt_pass::mont_lazy;
  using ntt_pass::reduce2;
  const std::uint64_t p2 = 2 * S.P;
  std::uint64_t* x = a;
  std::uint64_t* y = a + ALen;
  const std::uint64_t u0 = reduce2(x[0], p2);
  const std::uint64_t v0 = reduce2(y[0], p2);
  x[0] = u0 + v0;
  y[0] = u0 + p2 - v0;
  for (std::size_t j = 1; j < ALen; ++j) {
    const std::uint64_t u = reduce2(x[j], p2);
    const std::uint64_t t = mont_lazy(y[j], S.Roots[2 * ALen - j], S.P, S.PInv);
    x[j] = u + p2 - t;
    y[j] = u + t;
  }
}

/// Whether the AVX2 passes may be called here (false where they are not
/// compiled).
inline bool ntt_pass_has_avx2() noexcept {
#if QORVAN_NTT_PASS_AVX2
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
#else
  return false;
#endif
}

/// Whether the AVX-512 forms may be called here (false where they are not
/// compiled).
inline bool ntt_pass_has_avx512() noexcept {
#if QORVAN_NTT_PASS_AVX2
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("avx512f") != 0 &&
         __builtin_cpu_supports("avx512dq") != 0;
#else
  return false;
#endif
}

#if QORVAN_NTT_PASS_AVX2

namespace ntt_pass {

/// Four lanes of mont_lazy, from 32 x 32 -> 64-bit products: t = A B in
/// halves, m = t mod 2^64 * p^-1, and the high half of m p from
/// p = p1 2^32 + 1: m p = m1 p1 2^64 + (m0 p1 + m1) 2^32 + m0.
struct Lanes {
  __m256i P, P2, PHi, PInv, PInvHi, Low32;
};

__attribute__((target("avx2"))) inline __m256i mont_lazy4(__m256i A, __m256i B, const Lanes& L) noexcept {
  const __m256i a_hi = _mm256_srli_epi64(A, 32);
  const __m256i b_hi = _mm256_srli_epi64(B, 32);
  const __m256i p00 = _mm256_mul_epu32(A, B);
  const __m256i p01 = _mm256_mul_epu32(A, b_hi);
  const __m256i p10 = _mm256_mul_epu32(a_hi, B);
  const __m256i p11 = _mm256_mul_epu32(a_hi, b_hi);
  const __m256i mid = _mm256_add_epi64(_mm256_add_epi64(_mm256_srli_epi64(p00, 32), _mm256_and_si256(p01, L.Low32)),
                                       _mm256_and_si256(p10, L.Low32));  // < 3 2^32
  const __m256i t_hi =
      _mm256_add_epi64(_mm256_add_epi64(p11, _mm256_srli_epi64(p01, 32)),
                       _mm256_add_epi64(_mm256_srli_epi64(p10, 32), _mm256_srli_epi64(mid, 32)));
  const __m256i t_lo = _mm256_or_si256(_mm256_slli_epi64(mid, 32), _mm256_and_si256(p00, L.Low32));
  const __m256i m = _mm256_add_epi64(
      _mm256_mul_epu32(t_lo, L.PInv),
      _mm256_slli_epi64(_mm256_add_epi64(_mm256_mul_epu32(t_lo, L.PInvHi),
                                         _mm256_mul_epu32(_mm256_srli_epi64(t_lo, 32), L.PInv)),
                        32));
  const __m256i m_hi = _mm256_srli_epi64(m, 32);
  const __m256i u = _mm256_add_epi64(_mm256_mul_epu32(m_hi, L.PHi),
                                     _mm256_srli_epi64(_mm256_add_epi64(_mm256_mul_epu32(m, L.PHi), m_hi), 32));
  return _mm256_add_epi64(_mm256_sub_epi64(t_hi, u), L.P);
}

/// Four lanes of reduce2: A - 2p is negative as a signed value exactly
/// when A < 2p (A < 4p < 2^63 + 2p), and then A stays.
__attribute__((target("avx2"))) inline __m256i reduce2_4(__m256i A, const Lanes& L) noexcept {
  const __m256i d = _mm256_sub_epi64(A, L.P2);
  return _mm256_castpd_si256(
      _mm256_blendv_pd(_mm256_castsi256_pd(d), _mm256_castsi256_pd(A), _mm256_castsi256_pd(d)));
}

__attribute__((target("avx2"))) inline Lanes lanes(const NttStages& S) noexcept {
  return {_mm256_set1_epi64x(static_cast<long long>(S.P)),
          _mm256_set1_epi64x(static_cast<long long>(2 * S.P)),
          _mm256_set1_epi64x(static_cast<long long>(S.P >> 32)),
          _mm256_set1_epi64x(static_cast<long long>(S.PInv)),
          _mm256_set1_epi64x(static_cast<long long>(S.PInv >> 32)),
          _mm256_set1_epi64x(0xffffffffLL)};
}

__attribute__((target("avx2"))) inline __m256i load4(const std::uint64_t* APtr) noexcept {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(APtr));
}

__attribute__((target("avx2"))) inline void store4(std::uint64_t* APtr, __m256i AValue) noexcept {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(APtr), AValue);
}

/// APtr[0..3] in reverse order (APtr[3] in lane 0).
__attribute__((target("avx2"))) inline __m256i load4_reversed(const std::uint64_t* APtr) noexcept {
  return _mm256_permute4x64_epi64(load4(APtr), 0x1b);
}

}  // namespace ntt_pass

/// ntt_dif_pass_portable, four j at a time; call it only where
/// ntt_pass_has_avx2() holds.
__attribute__((target("avx2"))) inline void ntt_dif_pass_avx2(std::uint64_t* a, std::size_t ASize, std::size_t ALen,
                                                              const NttStages& S) noexcept {
  using namespace ntt_pass;
  const std::size_t q = ALen / 2;
  if (q < 4 || (S.P & 0xffffffffu) != 1) {
    ntt_dif_pass_portable(a, ASize, ALen, S);
    return;
  }
  const Lanes L = lanes(S);
  const std::uint64_t* w1 = S.Roots + ALen;
  const std::uint64_t* w2 = S.Roots + q;
  for (std::size_t i = 0; i < ASize; i += 4 * q) {
    std::uint64_t* x = a + i;
    for (std::size_t j = 0; j < q; j += 4) {  // q is a power of two
      const __m256i x0 = load4(x + j);
      const __m256i x1 = load4(x + j + q);
      const __m256i x2 = load4(x + j + 2 * q);
      const __m256i x3 = load4(x + j + 3 * q);
      const __m256i y0 = reduce2_4(_mm256_add_epi64(x0, x2), L);
      const __m256i y2 = mont_lazy4(_mm256_sub_epi64(_mm256_add_epi64(x0, L.P2), x2), load4(w1 + j), L);
      const __m256i y1 = reduce2_4(_mm256_add_epi64(x1, x3), L);
      const __m256i y3 = mont_lazy4(_mm256_sub_epi64(_mm256_add_epi64(x1, L.P2), x3), load4(w1 + j + q), L);
      const __m256i w = load4(w2 + j);
      store4(x + j, reduce2_4(_mm256_add_epi64(y0, y1), L));
      store4(x + j + q, mont_lazy4(_mm256_sub_epi64(_mm256_add_epi64(y0, L.P2), y1), w, L));
      store4(x + j + 2 * q, reduce2_4(_mm256_add_epi64(y2, y3), L));
      store4(x + j + 3 * q, mont_lazy4(_mm256_sub_epi64(_mm256_add_epi64(y2, L.P2), y3), w, L));
    }
  }
}

/// ntt_dit_pass_portable, four j at a time after the first; call it only
/// where ntt_pass_has_avx2() holds.
__attribute__((target("avx2"))) inline void ntt_dit_pass_avx2(std::uint64_t* a, std::size_t ASize, std::size_t AQ,
                                                              const NttStages& S) noexcept {
  using namespace ntt_pass;
  const std::size_t q = AQ;
  if (q < 8 || (S.P & 0xffffffffu) != 1) {
    ntt_dit_pass_portable(a, ASize, AQ, S);
    return;
  }
  const Lanes L = lanes(S);
  const std::uint64_t* rt = S.Roots;
  for (std::size_t i = 0; i < ASize; i += 4 * q) {
    std::uint64_t* x = a + i;
    // j = 0 (roots 1) and 1 .. 3 as in the twin, then four j at a time,
    // the roots of descending index loaded reversed.
    dit_first(x, q, S);
    for (std::size_t j = 1; j < 4; ++j) dit_one(x, q, j, S);
    for (std::size_t j = 4; j < q; j += 4) {
      const __m256i w = load4_reversed(rt + 2 * q - j - 3);
      const __m256i u0 = reduce2_4(load4(x + j), L);
      const __m256i t0 = mont_lazy4(load4(x + j + q), w, L);
      const __m256i u1 = reduce2_4(load4(x + j + 2 * q), L);
      const __m256i t1 = mont_lazy4(load4(x + j + 3 * q), w, L);
      const __m256i y0 = reduce2_4(_mm256_sub_epi64(_mm256_add_epi64(u0, L.P2), t0), L);
      const __m256i y1 = _mm256_add_epi64(u0, t0);
      const __m256i y2 = _mm256_sub_epi64(_mm256_add_epi64(u1, L.P2), t1);
      const __m256i y3 = _mm256_add_epi64(u1, t1);
      const __m256i s0 = mont_lazy4(y2, load4_reversed(rt + 4 * q - j - 3), L);
      const __m256i s1 = mont_lazy4(y3, load4_reversed(rt + 3 * q - j - 3), L);
      const __m256i r1 = reduce2_4(y1, L);
      store4(x + j, _mm256_sub_epi64(_mm256_add_epi64(y0, L.P2), s0));
      store4(x + j + 2 * q, _mm256_add_epi64(y0, s0));
      store4(x + j + q, _mm256_sub_epi64(_mm256_add_epi64(r1, L.P2), s1));
      store4(x + j + 3 * q, _mm256_add_epi64(r1, s1));
    }
  }
}


#define QORVAN_NTT_TARGET_AVX512 __attribute__((target("avx2,avx512f,avx512dq")))

// GCC 12's 512-bit intrinsics pass an undefined vector as the unused merge
// source, which -Wmaybe-uninitialized reports (GCC bug 105593).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace ntt_pass {

/// Eight lanes of mont_lazy: the steps of mont_lazy4, with m = t mod 2^64 *
/// p^-1 in one 64-bit product.
struct Lanes8 {
  __m512i P, P2, PHi, PInv, Low32;
};

QORVAN_NTT_TARGET_AVX512 inline Lanes8 lanes8(std::uint64_t P, std::uint64_t PInv) noexcept {
  return {_mm512_set1_epi64(static_cast<long long>(P)), _mm512_set1_epi64(static_cast<long long>(2 * P)),
          _mm512_set1_epi64(static_cast<long long>(P >> 32)), _mm512_set1_epi64(static_cast<long long>(PInv)),
          _mm512_set1_epi64(0xffffffffLL)};
}

QORVAN_NTT_TARGET_AVX512 inline __m512i mont_lazy8(__m512i A, __m512i B, const Lanes8& L) noexcept {
  // Zero-masked forms over all lanes: GCC 12's unmasked shifts and lane
  // products read an undefined vector, which -Wuninitialized flags in some
  // translation units.
  const auto all = static_cast<__mmask8>(0xFF);
  const __m512i a_hi = _mm512_maskz_srli_epi64(all, A, 32);
  const __m512i b_hi = _mm512_maskz_srli_epi64(all, B, 32);
  const __m512i p00 = _mm512_maskz_mul_epu32(all, A, B);
  const __m512i p01 = _mm512_maskz_mul_epu32(all, A, b_hi);
  const __m512i p10 = _mm512_maskz_mul_epu32(all, a_hi, B);
  const __m512i p11 = _mm512_maskz_mul_epu32(all, a_hi, b_hi);
  const __m512i mid =
      _mm512_add_epi64(_mm512_add_epi64(_mm512_maskz_srli_epi64(all, p00, 32), _mm512_and_si512(p01, L.Low32)),
                       _mm512_and_si512(p10, L.Low32));  // < 3 2^32
  const __m512i t_hi =
      _mm512_add_epi64(_mm512_add_epi64(p11, _mm512_maskz_srli_epi64(all, p01, 32)),
                       _mm512_add_epi64(_mm512_maskz_srli_epi64(all, p10, 32), _mm512_maskz_srli_epi64(all, mid, 32)));
  const __m512i t_lo = _mm512_or_si512(_mm512_maskz_slli_epi64(all, mid, 32), _mm512_and_si512(p00, L.Low32));
  const __m512i m = _mm512_mullo_epi64(t_lo, L.PInv);
  const __m512i m_hi = _mm512_maskz_srli_epi64(all, m, 32);
  const __m512i u = _mm512_add_epi64(
      _mm512_maskz_mul_epu32(all, m_hi, L.PHi),
      _mm512_maskz_srli_epi64(all, _mm512_add_epi64(_mm512_maskz_mul_epu32(all, m, L.PHi), m_hi), 32));
  return _mm512_add_epi64(_mm512_sub_epi64(t_hi, u), L.P);
}

/// Eight lanes of reduce2 (the smaller of A and A - 2p, unsigned).
QORVAN_NTT_TARGET_AVX512 inline __m512i reduce2_8(__m512i A, const Lanes8& L) noexcept {
  return _mm512_min_epu64(A, _mm512_sub_epi64(A, L.P2));
}

QORVAN_NTT_TARGET_AVX512 inline __m512i load8(const std::uint64_t* APtr) noexcept {
  return _mm512_loadu_si512(static_cast<const void*>(APtr));
}

QORVAN_NTT_TARGET_AVX512 inline void store8(std::uint64_t* APtr, __m512i AValue) noexcept {
  _mm512_storeu_si512(static_cast<void*>(APtr), AValue);
}

/// Eight lanes of AN / AD and AN mod AD (in ARem), from the estimate
/// AN * ARecip through doubles (ARecip = 1.0 / AD per lane). Callers keep
/// that estimate within one of the quotient (each states its bounds); one
/// step each way makes it exact.
QORVAN_NTT_TARGET_AVX512 inline __m512i divmod8(__m512i AN, __m512i AD, __m512d ARecip, __m512i& ARem) noexcept {
  __m512i q = _mm512_cvttpd_epu64(_mm512_mul_pd(_mm512_cvtepu64_pd(AN), ARecip));
  __m512i r = _mm512_sub_epi64(AN, _mm512_mullo_epi64(q, AD));
  const __mmask8 over = _mm512_movepi64_mask(r);  // r < 0: q one too large
  q = _mm512_mask_sub_epi64(q, over, q, _mm512_set1_epi64(1));
  r = _mm512_mask_add_epi64(r, over, r, AD);
  const __mmask8 under = _mm512_cmpge_epu64_mask(r, AD);  // q one too small
  q = _mm512_mask_add_epi64(q, under, q, _mm512_set1_epi64(1));
  ARem = _mm512_mask_sub_epi64(r, under, r, AD);
  return q;
}

/// APtr[0..7] in reverse order (APtr[7] in lane 0).
QORVAN_NTT_TARGET_AVX512 inline __m512i load8_reversed(const std::uint64_t* APtr) noexcept {
  return _mm512_permutexvar_epi64(_mm512_set_epi64(0, 1, 2, 3, 4, 5, 6, 7), load8(APtr));
}

/// The four quarters of blocks of 4q values (q = 1, 2, 4 or 8) in a run of
/// 32 values, as vectors whose lane l holds block l / q, j = l mod q:
/// AX[k][l] = APtr[(l / q) 4q + k q + l mod q].
template <std::size_t Q>
QORVAN_NTT_TARGET_AVX512 inline void load_quarters(const std::uint64_t* APtr, __m512i (&AX)[4]) noexcept {
  const __m512i v0 = load8(APtr);
  const __m512i v1 = load8(APtr + 8);
  const __m512i v2 = load8(APtr + 16);
  const __m512i v3 = load8(APtr + 24);
  if constexpr (Q == 8) {
    AX[0] = v0, AX[1] = v1, AX[2] = v2, AX[3] = v3;
  } else if constexpr (Q == 4) {  // the 256-bit halves
    AX[0] = _mm512_shuffle_i64x2(v0, v2, 0x44);
    AX[1] = _mm512_shuffle_i64x2(v0, v2, 0xee);
    AX[2] = _mm512_shuffle_i64x2(v1, v3, 0x44);
    AX[3] = _mm512_shuffle_i64x2(v1, v3, 0xee);
  } else {  // a transpose of 128-bit lanes, then (q = 1) of their halves
    const __m512i t0 = _mm512_shuffle_i64x2(v0, v1, 0x44);
    const __m512i t1 = _mm512_shuffle_i64x2(v0, v1, 0xee);
    const __m512i t2 = _mm512_shuffle_i64x2(v2, v3, 0x44);
    const __m512i t3 = _mm512_shuffle_i64x2(v2, v3, 0xee);
    const __m512i y0 = _mm512_shuffle_i64x2(t0, t2, 0x88);
    const __m512i y1 = _mm512_shuffle_i64x2(t0, t2, 0xdd);
    const __m512i y2 = _mm512_shuffle_i64x2(t1, t3, 0x88);
    const __m512i y3 = _mm512_shuffle_i64x2(t1, t3, 0xdd);
    if constexpr (Q == 2) {
      AX[0] = y0, AX[1] = y1, AX[2] = y2, AX[3] = y3;
    } else {
      static_assert(Q == 1);
      AX[0] = _mm512_unpacklo_epi64(y0, y2);
      AX[1] = _mm512_unpackhi_epi64(y0, y2);
      AX[2] = _mm512_unpacklo_epi64(y1, y3);
      AX[3] = _mm512_unpackhi_epi64(y1, y3);
    }
  }
}

/// The inverse of load_quarters.
template <std::size_t Q>
QORVAN_NTT_TARGET_AVX512 inline void store_quarters(std::uint64_t* APtr, const __m512i (&AX)[4]) noexcept {
  __m512i v0, v1, v2, v3;
  if constexpr (Q == 8) {
    v0 = AX[0], v1 = AX[1], v2 = AX[2], v3 = AX[3];
  } else if constexpr (Q == 4) {
    v0 = _mm512_shuffle_i64x2(AX[0], AX[1], 0x44);
    v2 = _mm512_shuffle_i64x2(AX[0], AX[1], 0xee);
    v1 = _mm512_shuffle_i64x2(AX[2], AX[3], 0x44);
    v3 = _mm512_shuffle_i64x2(AX[2], AX[3], 0xee);
  } else {
    __m512i y0, y1, y2, y3;
    if constexpr (Q == 2) {
      y0 = AX[0], y1 = AX[1], y2 = AX[2], y3 = AX[3];
    } else {
      y0 = _mm512_unpacklo_epi64(AX[0], AX[1]);
      y2 = _mm512_unpackhi_epi64(AX[0], AX[1]);
      y1 = _mm512_unpacklo_epi64(AX[2], AX[3]);
      y3 = _mm512_unpackhi_epi64(AX[2], AX[3]);
    }
    const __m512i t0 = _mm512_shuffle_i64x2(y0, y1, 0x44);
    const __m512i t1 = _mm512_shuffle_i64x2(y0, y1, 0xee);
    const __m512i t2 = _mm512_shuffle_i64x2(y2, y3, 0x44);
    const __m512i t3 = _mm512_shuffle_i64x2(y2, y3, 0xee);
    v0 = _mm512_shuffle_i64x2(t0, t2, 0x88);
    v1 = _mm512_shuffle_i64x2(t0, t2, 0xdd);
    v2 = _mm512_shuffle_i64x2(t1, t3, 0x88);
    v3 = _mm512_shuffle_i64x2(t1, t3, 0xdd);
  }
  store8(APtr, v0);
  store8(APtr + 8, v1);
  store8(APtr + 16, v2);
  store8(APtr + 24, v3);
}

/// Roots per lane of load_quarters' layout: lane l gets ARoots[ABase +
/// ASign (l mod q)] (ASign = +1 or -1); where l mod q = 0 and ASkipFirst,
/// the root 1 (AOne) instead.
template <std::size_t Q>
QORVAN_NTT_TARGET_AVX512 inline __m512i lane_roots(const std::uint64_t* ARoots, std::size_t ABase, int ASign,
                                                   bool ASkipFirst, std::uint64_t AOne) noexcept {
  std::uint64_t w[8];
  for (std::size_t l = 0; l < 8; ++l) {
    const std::size_t j = l % Q;
    w[l] = ASkipFirst && j == 0 ? AOne : ARoots[ASign > 0 ? ABase + j : ABase - j];
  }
  return _mm512_loadu_si512(static_cast<const void*>(w));
}

/// Forward stages 2q and q on runs of 32 values for q = 1, 2 or 4.
template <std::size_t Q>
QORVAN_NTT_TARGET_AVX512 inline void dif_small(std::uint64_t* a, std::size_t ASize, const NttStages& S) noexcept {
  const Lanes8 L = lanes8(S.P, S.PInv);
  const __m512i wa = lane_roots<Q>(S.Roots, 2 * Q, 1, false, 0);  // w1[j]
  const __m512i wb = lane_roots<Q>(S.Roots, 3 * Q, 1, false, 0);  // w1[j + q]
  const __m512i wc = lane_roots<Q>(S.Roots, Q, 1, false, 0);      // w2[j]
  for (std::size_t i = 0; i < ASize; i += 32) {
    __m512i x[4];
    load_quarters<Q>(a + i, x);
    const __m512i y0 = reduce2_8(_mm512_add_epi64(x[0], x[2]), L);
    const __m512i y2 = mont_lazy8(_mm512_sub_epi64(_mm512_add_epi64(x[0], L.P2), x[2]), wa, L);
    const __m512i y1 = reduce2_8(_mm512_add_epi64(x[1], x[3]), L);
    const __m512i y3 = mont_lazy8(_mm512_sub_epi64(_mm512_add_epi64(x[1], L.P2), x[3]), wb, L);
    x[0] = reduce2_8(_mm512_add_epi64(y0, y1), L);
    x[1] = mont_lazy8(_mm512_sub_epi64(_mm512_add_epi64(y0, L.P2), y1), wc, L);
    x[2] = reduce2_8(_mm512_add_epi64(y2, y3), L);
    x[3] = mont_lazy8(_mm512_sub_epi64(_mm512_add_epi64(y2, L.P2), y3), wc, L);
    store_quarters<Q>(a + i, x);
  }
}

/// Eight j of the inverse pass (dit_one's steps; where AFirst has a lane,
/// dit_first's, which multiply by no root there) on the quarters AX, with
/// the roots AWa = rt[2q - j], AWb = rt[4q - j], AWc = rt[3q - j].
QORVAN_NTT_TARGET_AVX512 inline void dit8(__m512i (&AX)[4], __m512i AWa, __m512i AWb, __m512i AWc, __mmask8 AFirst,
                                          const Lanes8& L) noexcept {
  const __m512i u0 = reduce2_8(AX[0], L);
  const __m512i u1 = reduce2_8(AX[2], L);
  // j = 0: t = 2p - x (reduced), so that u - t and u + t are dit_first's sums.
  __m512i t0 = mont_lazy8(AX[1], AWa, L);
  t0 = _mm512_mask_sub_epi64(t0, AFirst, L.P2, reduce2_8(AX[1], L));
  __m512i t1 = mont_lazy8(AX[3], AWa, L);
  t1 = _mm512_mask_sub_epi64(t1, AFirst, L.P2, reduce2_8(AX[3], L));
  const __m512i y0 = reduce2_8(_mm512_sub_epi64(_mm512_add_epi64(u0, L.P2), t0), L);
  const __m512i y1 = _mm512_add_epi64(u0, t0);
  const __m512i y2 = _mm512_sub_epi64(_mm512_add_epi64(u1, L.P2), t1);
  const __m512i y3 = _mm512_add_epi64(u1, t1);
  __m512i s0 = mont_lazy8(y2, AWb, L);
  s0 = _mm512_mask_sub_epi64(s0, AFirst, L.P2, reduce2_8(y2, L));
  const __m512i s1 = mont_lazy8(y3, AWc, L);
  const __m512i r1 = reduce2_8(y1, L);
  AX[0] = _mm512_sub_epi64(_mm512_add_epi64(y0, L.P2), s0);
  AX[2] = _mm512_add_epi64(y0, s0);
  AX[1] = _mm512_sub_epi64(_mm512_add_epi64(r1, L.P2), s1);
  AX[3] = _mm512_add_epi64(r1, s1);
}

/// Inverse stages q and 2q on runs of 32 values for q = 1, 2, 4 or 8.
template <std::size_t Q>
QORVAN_NTT_TARGET_AVX512 inline void dit_small(std::uint64_t* a, std::size_t ASize, const NttStages& S) noexcept {
  const Lanes8 L = lanes8(S.P, S.PInv);
  const std::uint64_t one = S.Roots[1];  // w^0 of every stage
  const __m512i wa = lane_roots<Q>(S.Roots, 2 * Q, -1, true, one);
  const __m512i wb = lane_roots<Q>(S.Roots, 4 * Q, -1, true, one);
  const __m512i wc = lane_roots<Q>(S.Roots, 3 * Q, -1, false, one);
  __mmask8 first = 0;
  for (unsigned l = 0; l < 8; l += Q) first = static_cast<__mmask8>(first | (1u << l));
  for (std::size_t i = 0; i < ASize; i += 32) {
    __m512i x[4];
    load_quarters<Q>(a + i, x);
    dit8(x, wa, wb, wc, first, L);
    store_quarters<Q>(a + i, x);
  }
}


}  // namespace ntt_pass

/// ntt_dif_pass_portable, eight j at a time; call it only where
/// ntt_pass_has_avx512() holds.
QORVAN_NTT_TARGET_AVX512 inline void ntt_dif_pass_avx512(std::uint64_t* a, std::size_t ASize, std::size_t ALen,
                                                         const NttStages& S) noexcept {
  using namespace ntt_pass;
  const std::size_t q = ALen / 2;
  if ((S.P & 0xffffffffu) != 1 || (q < 8 && ASize % 32 != 0)) {
    ntt_dif_pass_avx2(a, ASize, ALen, S);
    return;
  }
  if (q < 8) {
    if (q == 1) dif_small<1>(a, ASize, S);
    if (q == 2) dif_small<2>(a, ASize, S);
    if (q == 4) dif_small<4>(a, ASize, S);
    return;
  }
  const Lanes8 L = lanes8(S.P, S.PInv);
  const std::uint64_t* w1 = S.Roots + ALen;
  const std::uint64_t* w2 = S.Roots + q;
  for (std::size_t i = 0; i < ASize; i += 4 * q) {
    std::uint64_t* x = a + i;
    for (std::size_t j = 0; j < q; j += 8) {  // q is a power of two
      const __m512i x0 = load8(x + j);
      const __m512i x1 = load8(x + j + q);
      const __m512i x2 = load8(x + j + 2 * q);
      const __m512i x3 = load8(x + j + 3 * q);
      const __m512i y0 = reduce2_8(_mm512_add_epi64(x0, x2), L);
      const __m512i y2 = mont_lazy8(_mm512_sub_epi64(_mm512_add_epi64(x0, L.P2), x2), load8(w1 + j), L);
      const __m512i y1 = reduce2_8(_mm512_add_epi64(x1, x3), L);
      const __m512i y3 = mont_lazy8(_mm512_sub_epi64(_mm512_add_epi64(x1, L.P2), x3), load8(w1 + j + q), L);
      const __m512i w = load8(w2 + j);
      store8(x + j, reduce2_8(_mm512_add_epi64(y0, y1), L));
      store8(x + j + q, mont_lazy8(_mm512_sub_epi64(_mm512_add_epi64(y0, L.P2), y1), w, L));
      store8(x + j + 2 * q, reduce2_8(_mm512_add_epi64(y2, y3), L));
      store8(x + j + 3 * q, mont_lazy8(_mm512_sub_epi64(_mm512_add_epi64(y2, L.P2), y3), w, L));
    }
  }
}

/// ntt_dit_pass_portable, eight j at a time after the first; call it only
/// where ntt_pass_has_avx512() holds.
QORVAN_NTT_TARGET_AVX512 inline void ntt_dit_pass_avx512(std::uint64_t* a, std::size_t ASize, std::size_t AQ,
                                                         const NttStages& S) noexcept {
  using namespace ntt_pass;
  const std::size_t q = AQ;
  if ((S.P & 0xffffffffu) != 1 || (q < 16 && ASize % 32 != 0)) {
    ntt_dit_pass_avx2(a, ASize, AQ, S);
    return;
  }
  if (q < 16) {
    if (q == 1) dit_small<1>(a, ASize, S);
    if (q == 2) dit_small<2>(a, ASize, S);
    if (q == 4) dit_small<4>(a, ASize, S);
    if (q == 8) dit_small<8>(a, ASize, S);
    return;
  }
  const Lanes8 L = lanes8(S.P, S.PInv);
  const std::uint64_t* rt = S.Roots;
  // j = 0 .. 7: dit_first's steps in lane 0, whose roots are not read (the
  // masked loads leave rt[4q], possibly past the table, alone).
  const __m512i reverse = _mm512_set_epi64(0, 1, 2, 3, 4, 5, 6, 7);
  const __m512i wa0 = _mm512_permutexvar_epi64(reverse, _mm512_maskz_loadu_epi64(0x7f, rt + 2 * q - 7));
  const __m512i wb0 = _mm512_permutexvar_epi64(reverse, _mm512_maskz_loadu_epi64(0x7f, rt + 4 * q - 7));
  const __m512i wc0 = load8_reversed(rt + 3 * q - 7);
  for (std::size_t i = 0; i < ASize; i += 4 * q) {
    std::uint64_t* x = a + i;
    {
      __m512i v[4] = {load8(x), load8(x + q), load8(x + 2 * q), load8(x + 3 * q)};
      dit8(v, wa0, wb0, wc0, 1, L);
      store8(x, v[0]);
      store8(x + q, v[1]);
      store8(x + 2 * q, v[2]);
      store8(x + 3 * q, v[3]);
    }
    for (std::size_t j = 8; j < q; j += 8) {
      const __m512i w = load8_reversed(rt + 2 * q - j - 7);
      const __m512i u0 = reduce2_8(load8(x + j), L);
      const __m512i t0 = mont_lazy8(load8(x + j + q), w, L);
      const __m512i u1 = reduce2_8(load8(x + j + 2 * q), L);
      const __m512i t1 = mont_lazy8(load8(x + j + 3 * q), w, L);
      const __m512i y0 = reduce2_8(_mm512_sub_epi64(_mm512_add_epi64(u0, L.P2), t0), L);
      const __m512i y1 = _mm512_add_epi64(u0, t0);
      const __m512i y2 = _mm512_sub_epi64(_mm512_add_epi64(u1, L.P2), t1);
      const __m512i y3 = _mm512_add_epi64(u1, t1);
      const __m512i s0 = mont_lazy8(y2, load8_reversed(rt + 4 * q - j - 7), L);
      const __m512i s1 = mont_lazy8(y3, load8_reversed(rt + 3 * q - j - 7), L);
      const __m512i r1 = reduce2_8(y1, L);
      store8(x + j, _mm512_sub_epi64(_mm512_add_epi64(y0, L.P2), s0));
      store8(x + j + 2 * q, _mm512_add_epi64(y0, s0));
      store8(x + j + q, _mm512_sub_epi64(_mm512_add_epi64(r1, L.P2), s1));
      store8(x + j + 3 * q, _mm512_add_epi64(r1, s1));
    }
  }
}

/// ntt_dif_last_portable, sixteen values at a time; call it only where
/// ntt_pass_has_avx512() holds.
QORVAN_NTT_TARGET_AVX512 inline void ntt_dif_last_avx512(std::uint64_t* a, std::size_t ASize,
                                                         const NttStages& S) noexcept {
  using namespace ntt_pass;
  if (ASize % 16 != 0) {
    ntt_dif_last_portable(a, ASize, S);
    return;
  }
  const Lanes8 L = lanes8(S.P, S.PInv);
  const __m512i even = _mm512_set_epi64(14, 12, 10, 8, 6, 4, 2, 0);
  const __m512i odd = _mm512_set_epi64(15, 13, 11, 9, 7, 5, 3, 1);
  const __m512i low = _mm512_set_epi64(11, 3, 10, 2, 9, 1, 8, 0);
  const __m512i high = _mm512_set_epi64(15, 7, 14, 6, 13, 5, 12, 4);
  for (std::size_t i = 0; i < ASize; i += 16) {
    const __m512i v0 = load8(a + i);
    const __m512i v1 = load8(a + i + 8);
    const __m512i u = _mm512_permutex2var_epi64(v0, even, v1);
    const __m512i v = _mm512_permutex2var_epi64(v0, odd, v1);
    const __m512i s = reduce2_8(_mm512_add_epi64(u, v), L);
    const __m512i d = reduce2_8(_mm512_sub_epi64(_mm512_add_epi64(u, L.P2), v), L);
    store8(a + i, _mm512_permutex2var_epi64(s, low, d));
    store8(a + i + 8, _mm512_permutex2var_epi64(s, high, d));
  }
}

/// ntt_dit_half_portable, eight j at a time (dit_first's root-free steps in
/// lane 0); call it only where ntt_pass_has_avx512() holds.
QORVAN_NTT_TARGET_AVX512 inline void ntt_dit_half_avx512(std::uint64_t* a, std::size_t ALen,
                                                         const NttStages& S) noexcept {
  using namespace ntt_pass;
  if (ALen % 8 != 0 || (S.P & 0xffffffffu) != 1) {
    ntt_dit_half_portable(a, ALen, S);
    return;
  }
  const Lanes8 L = lanes8(S.P, S.PInv);
  const std::uint64_t* rt = S.Roots;
  std::uint64_t* x = a;
  std::uint64_t* y = a + ALen;
  const __m512i reverse = _mm512_set_epi64(0, 1, 2, 3, 4, 5, 6, 7);
  for (std::size_t j = 0; j < ALen; j += 8) {
    // rt[2 len - j] for the eight j, reversed; lane 0 of the first eight
    // (rt[2 len], possibly past the table) is not read.
    const __m512i w = j == 0 ? _mm512_permutexvar_epi64(reverse, _mm512_maskz_loadu_epi64(0x7f, rt + 2 * ALen - 7))
                             : load8_reversed(rt + 2 * ALen - j - 7);
    const __m512i u = reduce2_8(load8(x + j), L);
    const __m512i yj = load8(y + j);
    __m512i t = mont_lazy8(yj, w, L);
    if (j == 0) t = _mm512_mask_sub_epi64(t, 1, L.P2, reduce2_8(yj, L));
    store8(x + j, _mm512_sub_epi64(_mm512_add_epi64(u, L.P2), t));
    store8(y + j, _mm512_add_epi64(u, t));
  }
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif

/// Whether a platform form of the passes is compiled (false: the portable
/// twin only).
inline constexpr bool kNttPassPlatform = QORVAN_NTT_PASS_AVX2 != 0;

/// The signature both passes share.
using NttPassFn = void (*)(std::uint64_t*, std::size_t, std::size_t, const NttStages&) noexcept;

/// The fastest forward pass that runs here, chosen once; safe from any
/// number of threads.
inline NttPassFn ntt_dif_pass_kernel() noexcept {
#if QORVAN_NTT_PASS_AVX2
  static const NttPassFn chosen = ntt_pass_has_avx512() ? &ntt_dif_pass_avx512
                                  : ntt_pass_has_avx2()   ? &ntt_dif_pass_avx2
                                                          : &ntt_dif_pass_portable;
  return chosen;
#else
  return &ntt_dif_pass_portable;
#endif
}

/// The signature of the two single stages.
using NttStageFn = void (*)(std::uint64_t*, std::size_t, const NttStages&) noexcept;

/// The fastest forms of the single stages that run here (AVX-512 or the
/// twin), chosen once; safe from any number of threads.
inline NttStageFn ntt_dif_last_kernel() noexcept {
#if QORVAN_NTT_PASS_AVX2
  static const NttStageFn chosen = ntt_pass_has_avx512() ? &ntt_dif_last_avx512 : &ntt_dif_last_portable;
  return chosen;
#else
  return &ntt_dif_last_portable;
#endif
}

inline NttStageFn ntt_dit_half_kernel() noexcept {
#if QORVAN_NTT_PASS_AVX2
  static const NttStageFn chosen = ntt_pass_has_avx512() ? &ntt_dit_half_avx512 : &ntt_dit_half_portable;
  return chosen;
#else
  return &ntt_dit_half_portable;
#endif
}

/// The fastest inverse pass that runs here, chosen once; safe from any
/// number of threads.
inline NttPassFn ntt_dit_pass_kernel() noexcept {
#if QORVAN_NTT_PASS_AVX2
  static const NttPassFn chosen = ntt_pass_has_avx512() ? &ntt_dit_pass_avx512
                                  : ntt_pass_has_avx2()   ? &ntt_dit_pass_avx2
                                                          : &ntt_dit_pass_portable;
  return chosen;
#else
  return &ntt_dit_pass_portable;
#endif
}

}  // namespace qorvan::rtl_internal

#endif
