#ifndef QORVAN_SRC_RTL_INTERNAL_NTTRADIX3_HPP
#define QORVAN_SRC_RTL_INTERNAL_NTTRADIX3_HPP

// The radix-3 stage of the big-number transforms of length 3 M (M a power
// of two, at least 8), modulo a prime p < 2^62 in Montgomery form
// (R = 2^64): the forward stage before the three radix-2 blocks and the
// inverse stage after them, with the scale. The twiddles W^j, W^2j run as
// eight chains, chain l holding j = l mod 8 and stepping by W^8, W^16; the
// platform form (AVX2, under the conditions of NttPass.hpp, chosen at run
// time) keeps the eight chains in two vectors with the same integer steps
// as the portable twin, so both give the same values, and an AVX-512 form
// holds them in one vector where that runs. They need p = 1 mod 2^32 and
// pass other primes to the twin. With
// QORVAN_PORTABLE_KERNELS defined, only the twin is compiled.
#include <cstddef>
#include <cstdint>

#include "rtl/internal/NttPass.hpp"
#include "rtl/internal/NttPointwise.hpp"

namespace qorvan::rtl_internal {

/// The constants of one radix-3 stage (Montgomery form): W1, W2 the eight
/// first twiddles of each chain (W^l, W^2l for l < 8; forward: lazy, in
/// (0, 2p); inverse: fully reduced and times the scale), Step1, Step2 their
/// step, Cube the product by the cube root of unity w = W^M (forward) or
/// w^-1 (inverse), Scale the inverse's scale for the first block.
struct NttRadix3 {
  std::uint64_t W1[8];
  std::uint64_t W2[8];
  std::uint64_t Step1, Step2, Cube, Scale;
  std::uint64_t P, PInv;
};

/// Forward: block r of AM values becomes W^(j r) sum_m x[j + m AM] w^(m r).
/// Values in [0, p) in, [0, 2p) out.
inline void ntt_radix3_forward_portable(std::uint64_t* a, std::size_t AM, const NttRadix3& C) noexcept {
  using ntt_pass::mont_lazy;
  using ntt_pass::reduce2;
  const std::uint64_t p = C.P;
  const std::uint64_t p2 = 2 * p;
  std::uint64_t t1[8], t2[8];
  for (std::size_t l = 0; l < 8; ++l) {
    t1[l] = C.W1[l];
    t2[l] = C.W2[l];
  }
  std::uint64_t* x = a;
  std::uint64_t* y = a + AM;
  std::uint64_t* z = a + 2 * AM;
  for (std::size_t j0 = 0; j0 < AM; j0 += 8) {
    for (std::size_t l = 0; l < 8; ++l) {
      const std::size_t j = j0 + l;
      const std::uint64_t x0 = x[j];
      const std::uint64_t x1 = y[j];
      const std::uint64_t x2 = z[j];
      const std::uint64_t u = mont_lazy(x1 + p - x2, C.Cube, p, C.PInv);            // (0, 2p)
      x[j] = reduce2(x0 + x1 + x2, p2);                                             // below 3p in
      y[j] = mont_lazy(reduce2(x0 + p - x2 + u, p2), t1[l], p, C.PInv);             // below 4p in
      z[j] = mont_lazy(reduce2(x0 + 3 * p - x1 - u, p2), t2[l], p, C.PInv);         // in (0, 4p)
      t1[l] = mont_lazy(t1[l], C.Step1, p, C.PInv);
      t2[l] = mont_lazy(t2[l], C.Step2, p, C.PInv);
    }
  }
}

/// Inverse: x[j + m AM] = sum_r w^(-m r) W^(-j r) s Y_r[j] for the blocks'
/// inverse transforms Y_r and the scale s (in the twiddles). Values in
/// [0, 4p) in, fully reduced out.
inline void ntt_radix3_inverse_portable(std::uint64_t* a, std::size_t AM, const NttRadix3& C) noexcept {
  using ntt_pointwise::add_full;
  using ntt_pointwise::mont_full;
  const std::uint64_t p = C.P;
  const auto sub_full = [p](std::uint64_t A, std::uint64_t B) { return A >= B ? A - B : A - B + p; };
  std::uint64_t t1[8], t2[8];
  for (std::size_t l = 0; l < 8; ++l) {
    t1[l] = C.W1[l];
    t2[l] = C.W2[l];
  }
  std::uint64_t* x = a;
  std::uint64_t* y = a + AM;
  std::uint64_t* z = a + 2 * AM;
  for (std::size_t j0 = 0; j0 < AM; j0 += 8) {
    for (std::size_t l = 0; l < 8; ++l) {
      const std::size_t j = j0 + l;
      const std::uint64_t z0 = mont_full(x[j], C.Scale, p, C.PInv);
      const std::uint64_t z1 = mont_full(y[j], t1[l], p, C.PInv);
      const std::uint64_t z2 = mont_full(z[j], t2[l], p, C.PInv);
      const std::uint64_t u = mont_full(sub_full(z1, z2), C.Cube, p, C.PInv);
      x[j] = add_full(add_full(z0, z1, p), z2, p);
      y[j] = add_full(sub_full(z0, z2), u, p);
      z[j] = sub_full(sub_full(z0, z1), u);
      t1[l] = mont_full(t1[l], C.Step1, p, C.PInv);
      t2[l] = mont_full(t2[l], C.Step2, p, C.PInv);
    }
  }
}

#if QORVAN_NTT_PASS_AVX2

namespace ntt_radix3 {

using ntt_pass::Lanes;

/// Four lanes of A + B mod p and A - B mod p for A, B < p: a result below
/// zero as a signed value takes p more.
__attribute__((target("avx2"))) inline __m256i lift4(__m256i A, __m256i P) noexcept {
  return _mm256_castpd_si256(_mm256_blendv_pd(
      _mm256_castsi256_pd(A), _mm256_castsi256_pd(_mm256_add_epi64(A, P)), _mm256_castsi256_pd(A)));
}

__attribute__((target("avx2"))) inline __m256i add4(__m256i A, __m256i B, __m256i P) noexcept {
  return lift4(_mm256_sub_epi64(_mm256_add_epi64(A, B), P), P);
}

__attribute__((target("avx2"))) inline __m256i sub4(__m256i A, __m256i B, __m256i P) noexcept {
  return lift4(_mm256_sub_epi64(A, B), P);
}

__attribute__((target("avx2"))) inline __m256i full4(__m256i A, __m256i B, const Lanes& L) noexcept {
  return ntt_pointwise::reduce1_4(ntt_pass::mont_lazy4(A, B, L), L.P);
}

}  // namespace ntt_radix3

/// ntt_radix3_forward_portable, eight j at a time; call it only where
/// ntt_pass_has_avx2() holds.
__attribute__((target("avx2"))) inline void ntt_radix3_forward_avx2(std::uint64_t* a, std::size_t AM,
                                                                    const NttRadix3& C) noexcept {
  using namespace ntt_pass;
  if ((C.P & 0xffffffffu) != 1) {
    ntt_radix3_forward_portable(a, AM, C);
    return;
  }
  const Lanes L = lanes(NttStages{nullptr, C.P, C.PInv});
  const __m256i p3 = _mm256_set1_epi64x(static_cast<long long>(3 * C.P));
  const __m256i cube = _mm256_set1_epi64x(static_cast<long long>(C.Cube));
  const __m256i step1 = _mm256_set1_epi64x(static_cast<long long>(C.Step1));
  const __m256i step2 = _mm256_set1_epi64x(static_cast<long long>(C.Step2));
  __m256i t1[2] = {load4(C.W1), load4(C.W1 + 4)};
  __m256i t2[2] = {load4(C.W2), load4(C.W2 + 4)};
  std::uint64_t* x = a;
  std::uint64_t* y = a + AM;
  std::uint64_t* z = a + 2 * AM;
  for (std::size_t j0 = 0; j0 < AM; j0 += 8) {
    for (std::size_t h = 0; h < 2; ++h) {
      const std::size_t j = j0 + 4 * h;
      const __m256i x0 = load4(x + j);
      const __m256i x1 = load4(y + j);
      const __m256i x2 = load4(z + j);
      const __m256i u = mont_lazy4(_mm256_sub_epi64(_mm256_add_epi64(x1, L.P), x2), cube, L);
      store4(x + j, reduce2_4(_mm256_add_epi64(_mm256_add_epi64(x0, x1), x2), L));
      const __m256i yy = reduce2_4(_mm256_add_epi64(_mm256_sub_epi64(_mm256_add_epi64(x0, L.P), x2), u), L);
      const __m256i zz = reduce2_4(_mm256_sub_epi64(_mm256_sub_epi64(_mm256_add_epi64(x0, p3), x1), u), L);
      store4(y + j, mont_lazy4(yy, t1[h], L));
      store4(z + j, mont_lazy4(zz, t2[h], L));
      t1[h] = mont_lazy4(t1[h], step1, L);
      t2[h] = mont_lazy4(t2[h], step2, L);
    }
  }
}

/// ntt_radix3_inverse_portable, eight j at a time; call it only where
/// ntt_pass_has_avx2() holds.
__attribute__((target("avx2"))) inline void ntt_radix3_inverse_avx2(std::uint64_t* a, std::size_t AM,
                                                                    const NttRadix3& C) noexcept {
  using namespace ntt_pass;
  using ntt_radix3::add4;
  using ntt_radix3::full4;
  using ntt_radix3::sub4;
  if ((C.P & 0xffffffffu) != 1) {
    ntt_radix3_inverse_portable(a, AM, C);
    return;
  }
  const Lanes L = lanes(NttStages{nullptr, C.P, C.PInv});
  const __m256i scale = _mm256_set1_epi64x(static_cast<long long>(C.Scale));
  const __m256i cube = _mm256_set1_epi64x(static_cast<long long>(C.Cube));
  const __m256i step1 = _mm256_set1_epi64x(static_cast<long long>(C.Step1));
  const __m256i step2 = _mm256_set1_epi64x(static_cast<long long>(C.Step2));
  __m256i t1[2] = {load4(C.W1), load4(C.W1 + 4)};
  __m256i t2[2] = {load4(C.W2), load4(C.W2 + 4)};
  std::uint64_t* x = a;
  std::uint64_t* y = a + AM;
  std::uint64_t* z = a + 2 * AM;
  for (std::size_t j0 = 0; j0 < AM; j0 += 8) {
    for (std::size_t h = 0; h < 2; ++h) {
      const std::size_t j = j0 + 4 * h;
      const __m256i z0 = full4(load4(x + j), scale, L);
      const __m256i z1 = full4(load4(y + j), t1[h], L);
      const __m256i z2 = full4(load4(z + j), t2[h], L);
      const __m256i u = full4(sub4(z1, z2, L.P), cube, L);
      store4(x + j, add4(add4(z0, z1, L.P), z2, L.P));
      store4(y + j, add4(sub4(z0, z2, L.P), u, L.P));
      store4(z + j, sub4(sub4(z0, z1, L.P), u, L.P));
      t1[h] = full4(t1[h], step1, L);
      t2[h] = full4(t2[h], step2, L);
    }
  }
}

#if defined(__GNUC__) && !defined(__clang__)  // see NttPass.hpp
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace ntt_radix3 {

/// Eight lanes of lift4, add4, sub4 and full4.
QORVAN_NTT_TARGET_AVX512 inline __m512i lift8(__m512i A, __m512i P) noexcept {
  return _mm512_mask_add_epi64(A, _mm512_movepi64_mask(A), A, P);
}

QORVAN_NTT_TARGET_AVX512 inline __m512i add8(__m512i A, __m512i B, __m512i P) noexcept {
  return lift8(_mm512_sub_epi64(_mm512_add_epi64(A, B), P), P);
}

QORVAN_NTT_TARGET_AVX512 inline __m512i sub8(__m512i A, __m512i B, __m512i P) noexcept {
  return lift8(_mm512_sub_epi64(A, B), P);
}

QORVAN_NTT_TARGET_AVX512 inline __m512i full8(__m512i A, __m512i B, const ntt_pass::Lanes8& L) noexcept {
  return ntt_pointwise::reduce1_8(ntt_pass::mont_lazy8(A, B, L), L.P);
}

}  // namespace ntt_radix3

/// ntt_radix3_forward_portable, the eight chains in one vector; call it
/// only where ntt_pass_has_avx512() holds.
QORVAN_NTT_TARGET_AVX512 inline void ntt_radix3_forward_avx512(std::uint64_t* a, std::size_t AM,
                                                               const NttRadix3& C) noexcept {
  using namespace ntt_pass;
  if ((C.P & 0xffffffffu) != 1) {
    ntt_radix3_forward_portable(a, AM, C);
    return;
  }
  const Lanes8 L = lanes8(C.P, C.PInv);
  const __m512i p3 = _mm512_set1_epi64(static_cast<long long>(3 * C.P));
  const __m512i cube = _mm512_set1_epi64(static_cast<long long>(C.Cube));
  const __m512i step1 = _mm512_set1_epi64(static_cast<long long>(C.Step1));
  const __m512i step2 = _mm512_set1_epi64(static_cast<long long>(C.Step2));
  __m512i t1 = load8(C.W1);
  __m512i t2 = load8(C.W2);
  std::uint64_t* x = a;
  std::uint64_t* y = a + AM;
  std::uint64_t* z = a + 2 * AM;
  for (std::size_t j = 0; j < AM; j += 8) {
    const __m512i x0 = load8(x + j);
    const __m512i x1 = load8(y + j);
    const __m512i x2 = load8(z + j);
    const __m512i u = mont_lazy8(_mm512_sub_epi64(_mm512_add_epi64(x1, L.P), x2), cube, L);
    store8(x + j, reduce2_8(_mm512_add_epi64(_mm512_add_epi64(x0, x1), x2), L));
    const __m512i yy = reduce2_8(_mm512_add_epi64(_mm512_sub_epi64(_mm512_add_epi64(x0, L.P), x2), u), L);
    const __m512i zz = reduce2_8(_mm512_sub_epi64(_mm512_sub_epi64(_mm512_add_epi64(x0, p3), x1), u), L);
    store8(y + j, mont_lazy8(yy, t1, L));
    store8(z + j, mont_lazy8(zz, t2, L));
    t1 = mont_lazy8(t1, step1, L);
    t2 = mont_lazy8(t2, step2, L);
  }
}

/// ntt_radix3_inverse_portable, the eight chains in one vector; call it
/// only where ntt_pass_has_avx512() holds.
QORVAN_NTT_TARGET_AVX512 inline void ntt_radix3_inverse_avx512(std::uint64_t* a, std::size_t AM,
                                                               const NttRadix3& C) noexcept {
  using namespace ntt_pass;
  using ntt_radix3::add8;
  using ntt_radix3::full8;
  using ntt_radix3::sub8;
  if ((C.P & 0xffffffffu) != 1) {
    ntt_radix3_inverse_portable(a, AM, C);
    return;
  }
  const Lanes8 L = lanes8(C.P, C.PInv);
  const __m512i scale = _mm512_set1_epi64(static_cast<long long>(C.Scale));
  const __m512i cube = _mm512_set1_epi64(static_cast<long long>(C.Cube));
  const __m512i step1 = _mm512_set1_epi64(static_cast<long long>(C.Step1));
  const __m512i step2 = _mm512_set1_epi64(static_cast<long long>(C.Step2));
  __m512i t1 = load8(C.W1);
  __m512i t2 = load8(C.W2);
  std::uint64_t* x = a;
  std::uint64_t* y = a + AM;
  std::uint64_t* z = a + 2 * AM;
  for (std::size_t j = 0; j < AM; j += 8) {
    const __m512i z0 = full8(load8(x + j), scale, L);
    const __m512i z1 = full8(load8(y + j), t1, L);
    const __m512i z2 = full8(load8(z + j), t2, L);
    const __m512i u = full8(sub8(z1, z2, L.P), cube, L);
    store8(x + j, add8(add8(z0, z1, L.P), z2, L.P));
    store8(y + j, add8(sub8(z0, z2, L.P), u, L.P));
    store8(z + j, sub8(sub8(z0, z1, L.P), u, L.P));
    t1 = full8(t1, step1, L);
    t2 = full8(t2, step2, L);
  }
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif

/// Whether a platform form of the stages is compiled (false: the portable
/// twin only).
inline constexpr bool kNttRadix3Platform = QORVAN_NTT_PASS_AVX2 != 0;

using NttRadix3Fn = void (*)(std::uint64_t*, std::size_t, const NttRadix3&) noexcept;

/// The fastest forms that run here, chosen once; safe from any number of
/// threads.
inline NttRadix3Fn ntt_radix3_forward_kernel() noexcept {
#if QORVAN_NTT_PASS_AVX2
  static const NttRadix3Fn chosen = ntt_pass_has_avx512() ? &ntt_radix3_forward_avx512
                                    : ntt_pass_has_avx2()   ? &ntt_radix3_forward_avx2
                                                            : &ntt_radix3_forward_portable;
  return chosen;
#else
  return &ntt_radix3_forward_portable;
#endif
}

inline NttRadix3Fn ntt_radix3_inverse_kernel() noexcept {
#if QORVAN_NTT_PASS_AVX2
  static const NttRadix3Fn chosen = ntt_pass_has_avx512() ? &ntt_radix3_inverse_avx512
                                    : ntt_pass_has_avx2()   ? &ntt_radix3_inverse_avx2
                                                            : &ntt_radix3_inverse_portable;
  return chosen;
#else
  return &ntt_radix3_inverse_portable;
#endif
}

}  // namespace qorvan::rtl_internal

#endif
