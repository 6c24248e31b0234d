#ifndef QORVAN_SRC_RTL_INTERNAL_DIGITPACK_HPP
#define QORVAN_SRC_RTL_INTERNAL_DIGITPACK_HPP

// Sixteen base-10^9 limbs (144 decimal digits) as nine coefficients of 16
// digits, and back: the packing of the big-number transforms. Coefficient
// k holds digits [16 k, 16 k + 16), taken from limbs a = 16 k / 9 to
// a + 2; limb i holds digits [9 i, 9 i + 9), taken from coefficients
// b = 9 i / 16 and b + 1. The platform form (AVX-512 F and DQ, under the
// conditions of NttPass.hpp, chosen at run time) computes eight of them at
// a time; its quotients by powers of ten come from a double estimate
// corrected by one step each way, so they equal the twin's. With
// QORVAN_PORTABLE_KERNELS defined, only the twin is compiled.
#include <cstddef>
#include <cstdint>

#include "rtl/internal/NttPass.hpp"

namespace qorvan::rtl_internal {

namespace digit_pack {

inline constexpr std::uint64_t kPow10[19] = {1,
                                             10,
                                             100,
                                             1000,
                                             10000,
                                             100000,
                                             1000000,
                                             10000000,
                                             100000000,
                                             1000000000,
                                             10000000000,
                                             100000000000,
                                             1000000000000,
                                             10000000000000,
                                             100000000000000,
                                             1000000000000000,
                                             10000000000000000,
                                             100000000000000000,
                                             1000000000000000000};

/// Coefficient k: limb a = 16 k / 9 from its digit R = 16 k - 9 a on, all
/// of limb a + 1 (its low 7 + R digits when R < 2), and the low R - 2
/// digits of limb a + 2.
inline constexpr unsigned kPackLimb[9] = {0, 1, 3, 5, 7, 8, 10, 12, 14};
inline constexpr unsigned kPackShift[9] = {0, 7, 5, 3, 1, 8, 6, 4, 2};
inline constexpr unsigned kPackMid[9] = {7, 9, 9, 9, 8, 9, 9, 9, 9};  // digits of limb a + 1
inline constexpr unsigned kPackTop[9] = {0, 5, 3, 1, 0, 6, 4, 2, 0};  // digits of limb a + 2

/// Limb i: coefficient b = 9 i / 16 from its digit S = 9 i - 16 b on (at
/// most 9 digits), and for S > 7 the low S - 7 digits of coefficient b + 1.
inline constexpr unsigned kUnpackCoeff[16] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6, 7, 7, 8};
inline constexpr unsigned kUnpackShift[16] = {0, 9, 2, 11, 4, 13, 6, 15, 8, 1, 10, 3, 12, 5, 14, 7};

inline constexpr unsigned unpack_high(unsigned AShift) noexcept { return AShift > 7 ? AShift - 7 : 0; }

}  // namespace digit_pack

/// ALimbs[0, 16) (each below 10^9) as ACoeffs[0, 9) (each below 10^16).
inline void digit_pack16_portable(const std::uint32_t* ALimbs, std::uint64_t* ACoeffs) noexcept {
  using namespace digit_pack;
  for (std::size_t k = 0; k < 9; ++k) {
    const unsigned a = kPackLimb[k];
    const unsigned r = kPackShift[k];
    const std::uint64_t low = ALimbs[a] / kPow10[r];
    const std::uint64_t mid = ALimbs[a + 1] % kPow10[kPackMid[k]];
    const std::uint64_t top = k == 8 ? 0 : ALimbs[a + 2] % kPow10[kPackTop[k]];
    ACoeffs[k] = low + mid * kPow10[9 - r] + top * kPow10[18 - r];
  }
}

/// ACoeffs[0, 9) (each below 10^16) as ALimbs[0, 16).
inline void digit_unpack16_portable(const std::uint64_t* ACoeffs, std::uint32_t* ALimbs) noexcept {
  using namespace digit_pack;
  for (std::size_t i = 0; i < 16; ++i) {
    const unsigned b = kUnpackCoeff[i];
    const unsigned s = kUnpackShift[i];
    const unsigned h = unpack_high(s);
    const std::uint64_t low = ACoeffs[b] / kPow10[s] % kPow10[9];
    const std::uint64_t high = h == 0 ? 0 : ACoeffs[b + 1] % kPow10[h] * kPow10[16 - s];
    ALimbs[i] = static_cast<std::uint32_t>(low + high);
  }
}

#if QORVAN_NTT_PASS_AVX2

#if defined(__GNUC__) && !defined(__clang__)  // see NttPass.hpp
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace digit_pack {

/// Powers of ten per lane, as integers and as reciprocals.
struct Pow8 {
  __m512i Value;
  __m512d Recip;
};

template <std::size_t N>
QORVAN_NTT_TARGET_AVX512 inline Pow8 pow8(const unsigned (&AExp)[N], std::size_t AFirst) noexcept {
  std::uint64_t v[8];
  double r[8];
  for (std::size_t l = 0; l < 8; ++l) {
    v[l] = kPow10[AExp[AFirst + l]];
    r[l] = 1.0 / static_cast<double>(v[l]);
  }
  return {_mm512_loadu_si512(static_cast<const void*>(v)), _mm512_loadu_pd(r)};
}

}  // namespace digit_pack

/// digit_pack16_portable over ACount groups (ALimbs[16 g, 16 g + 16) into
/// ACoeffs[9 g, 9 g + 9)), eight coefficients of a group at a time; call it
/// only where ntt_pass_has_avx512() holds.
QORVAN_NTT_TARGET_AVX512 inline void digit_pack16_avx512(const std::uint32_t* ALimbs, std::uint64_t* ACoeffs,
                                                         std::size_t ACount) noexcept {
  using namespace digit_pack;
  using ntt_pass::divmod8;  // every dividend below 2^54, every quotient below 2^52
  unsigned plus9[9], mid[9], top[9], up[9], a1[9], a2[9];
  for (std::size_t k = 0; k < 9; ++k) {
    plus9[k] = 9 - kPackShift[k];
    mid[k] = kPackMid[k];
    top[k] = kPackTop[k];
    up[k] = 18 - kPackShift[k];
    a1[k] = kPackLimb[k] + 1;
    a2[k] = kPackLimb[k] + 2;
  }
  const Pow8 shift = pow8(kPackShift, 0);
  const Pow8 mid_mod = pow8(mid, 0);
  const Pow8 top_mod = pow8(top, 0);
  const __m512i mid_scale = pow8(plus9, 0).Value;
  const __m512i top_scale = pow8(up, 0).Value;
  const __m512i i0 = _mm512_set_epi64(kPackLimb[7], kPackLimb[6], kPackLimb[5], kPackLimb[4], kPackLimb[3],
                                      kPackLimb[2], kPackLimb[1], kPackLimb[0]);
  const __m512i i1 = _mm512_set_epi64(a1[7], a1[6], a1[5], a1[4], a1[3], a1[2], a1[1], a1[0]);
  const __m512i i2 = _mm512_set_epi64(a2[7], a2[6], a2[5], a2[4], a2[3], a2[2], a2[1], a2[0]);
  for (std::size_t g = 0; g < ACount; ++g) {
    const std::uint32_t* l = ALimbs + 16 * g;
    const __m512i all = _mm512_loadu_si512(static_cast<const void*>(l));
    const __m512i lo = _mm512_cvtepu32_epi64(_mm512_castsi512_si256(all));
    const __m512i hi = _mm512_cvtepu32_epi64(_mm512_extracti64x4_epi64(all, 1));
    const __m512i x0 = _mm512_permutex2var_epi64(lo, i0, hi);
    const __m512i x1 = _mm512_permutex2var_epi64(lo, i1, hi);
    const __m512i x2 = _mm512_permutex2var_epi64(lo, i2, hi);
    __m512i unused, m, t;
    const __m512i low = divmod8(x0, shift.Value, shift.Recip, unused);
    divmod8(x1, mid_mod.Value, mid_mod.Recip, m);
    divmod8(x2, top_mod.Value, top_mod.Recip, t);
    const __m512i c = _mm512_add_epi64(
        low, _mm512_add_epi64(_mm512_mullo_epi64(m, mid_scale), _mm512_mullo_epi64(t, top_scale)));
    std::uint64_t* out = ACoeffs + 9 * g;
    _mm512_storeu_si512(static_cast<void*>(out), c);
    out[8] = l[14] / kPow10[kPackShift[8]] + std::uint64_t{l[15]} * kPow10[9 - kPackShift[8]];
  }
}

/// digit_unpack16_portable over ACount groups, eight limbs at a time; call
/// it only where ntt_pass_has_avx512() holds.
QORVAN_NTT_TARGET_AVX512 inline void digit_unpack16_avx512(const std::uint64_t* ACoeffs, std::uint32_t* ALimbs,
                                                           std::size_t ACount) noexcept {
  using namespace digit_pack;
  using ntt_pass::divmod8;  // every dividend below 2^54, every quotient below 2^52
  unsigned high[16], scale[16], b1[16];
  for (std::size_t i = 0; i < 16; ++i) {
    high[i] = unpack_high(kUnpackShift[i]);
    scale[i] = high[i] == 0 ? 0 : 16 - kUnpackShift[i];
    b1[i] = kUnpackCoeff[i] + 1;
  }
  const __m512i billion = _mm512_set1_epi64(static_cast<long long>(kPow10[9]));
  const __m512d billion_recip = _mm512_set1_pd(1e-9);
  const Pow8 shift[2] = {pow8(kUnpackShift, 0), pow8(kUnpackShift, 8)};
  const Pow8 high_mod[2] = {pow8(high, 0), pow8(high, 8)};
  const __m512i high_scale[2] = {pow8(scale, 0).Value, pow8(scale, 8).Value};
  __m512i idx0[2], idx1[2];
  for (std::size_t h = 0; h < 2; ++h) {
    std::uint64_t v0[8], v1[8];
    for (std::size_t l = 0; l < 8; ++l) {
      v0[l] = kUnpackCoeff[8 * h + l];
      v1[l] = b1[8 * h + l];
    }
    idx0[h] = _mm512_loadu_si512(static_cast<const void*>(v0));
    idx1[h] = _mm512_loadu_si512(static_cast<const void*>(v1));
  }
  for (std::size_t g = 0; g < ACount; ++g) {
    const std::uint64_t* c = ACoeffs + 9 * g;
    const __m512i c_lo = _mm512_loadu_si512(static_cast<const void*>(c));  // coefficients 0 .. 7
    const __m512i c_hi = _mm512_set1_epi64(static_cast<long long>(c[8]));  // 8
    for (std::size_t h = 0; h < 2; ++h) {
      const __m512i x0 = _mm512_permutex2var_epi64(c_lo, idx0[h], c_hi);
      const __m512i x1 = _mm512_permutex2var_epi64(c_lo, idx1[h], c_hi);
      __m512i unused, low, top;
      const __m512i q = divmod8(x0, shift[h].Value, shift[h].Recip, unused);
      divmod8(q, billion, billion_recip, low);
      divmod8(x1, high_mod[h].Value, high_mod[h].Recip, top);
      const __m512i limb = _mm512_add_epi64(low, _mm512_mullo_epi64(top, high_scale[h]));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(ALimbs + 16 * g + 8 * h), _mm512_cvtepi64_epi32(limb));
    }
  }
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif

/// Whether a platform form is compiled (false: the portable twin only).
inline constexpr bool kDigitPackPlatform = QORVAN_NTT_PASS_AVX2 != 0;

/// The twins over ACount groups.
inline void digit_pack16_groups_portable(const std::uint32_t* ALimbs, std::uint64_t* ACoeffs,
                                         std::size_t ACount) noexcept {
  for (std::size_t g = 0; g < ACount; ++g) digit_pack16_portable(ALimbs + 16 * g, ACoeffs + 9 * g);
}

inline void digit_unpack16_groups_portable(const std::uint64_t* ACoeffs, std::uint32_t* ALimbs,
                                           std::size_t ACount) noexcept {
  for (std::size_t g = 0; g < ACount; ++g) digit_unpack16_portable(ACoeffs + 9 * g, ALimbs + 16 * g);
}

using DigitPackFn = void (*)(const std::uint32_t*, std::uint64_t*, std::size_t) noexcept;
using DigitUnpackFn = void (*)(const std::uint64_t*, std::uint32_t*, std::size_t) noexcept;

/// The fastest forms that run here, chosen once; safe from any number of
/// threads.
inline DigitPackFn digit_pack16_kernel() noexcept {
#if QORVAN_NTT_PASS_AVX2
  static const DigitPackFn chosen = ntt_pass_has_avx512() ? &digit_pack16_avx512 : &digit_pack16_groups_portable;
  return chosen;
#else
  return &digit_pack16_groups_portable;
#endif
}

inline DigitUnpackFn digit_unpack16_kernel() noexcept {
#if QORVAN_NTT_PASS_AVX2
  static const DigitUnpackFn chosen =
      ntt_pass_has_avx512() ? &digit_unpack16_avx512 : &digit_unpack16_groups_portable;
  return chosen;
#else
  return &digit_unpack16_groups_portable;
#endif
}

}  // namespace qorvan::rtl_internal

#endif
