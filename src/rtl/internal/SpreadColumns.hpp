#ifndef QORVAN_SRC_RTL_INTERNAL_SPREADCOLUMNS_HPP
#define QORVAN_SRC_RTL_INTERNAL_SPREADCOLUMNS_HPP

// The carry step of a product kept in 64-bit columns of base 10^9: each
// column keeps its remainder and gains the quotient of the column below,
// with no carry chain, so the divisions are independent. The platform form
// (AVX-512F and DQ, GCC and Clang, chosen at run time like the column
// kernel's) divides eight columns at a time through doubles and corrects
// each quotient to the exact floor, so every form gives the same columns.
// With QORVAN_PORTABLE_KERNELS defined, only the portable twin is compiled.
#include <cstddef>
#include <cstdint>

#include "rtl/internal/MulColumns.hpp"

#define QORVAN_SPREAD_COLUMNS_AVX512 QORVAN_MUL_COLUMNS_AVX512

namespace qorvan::rtl_internal {

/// The base of the columns' digits.
inline constexpr std::uint64_t kSpreadBase = 1000000000;

/// For k in [0, ACount): ACols[k] becomes ACols[k] mod 10^9 plus the
/// quotient of ACols[k - 1] (none for k = 0), and ACols[ACount] gains the
/// last quotient (ACols[ACount] must be writable). Any column values; the
/// results are below 10^9 + 2^64 / 10^9 < 2^35.
inline void spread_columns_portable(std::uint64_t* ACols, std::size_t ACount) noexcept {
  std::uint64_t below = 0;
  for (std::size_t k = 0; k < ACount; ++k) {
    const std::uint64_t t = ACols[k];
    const std::uint64_t q = t / kSpreadBase;
    ACols[k] = t - q * kSpreadBase + below;
    below = q;
  }
  ACols[ACount] += below;
}

/// Whether spread_columns_avx512 may be called here (false where it is not
/// compiled).
inline bool spread_columns_has_avx512() noexcept {
#if QORVAN_SPREAD_COLUMNS_AVX512
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512dq") != 0;
#else
  return false;
#endif
}

#if QORVAN_SPREAD_COLUMNS_AVX512

/// Eight columns AX (mod 2^64) with their quotient estimates AQ by 10^9,
/// each within one of the floor: corrects AQ by one step each way to the
/// exact floor and returns the remainders plus the quotients of the columns
/// below; ABefore holds the quotients of the previous eight (lane 7 is the
/// one below lane 0) and becomes these.
__attribute__((target("avx512f,avx512dq"))) inline __m512i spread_correct_avx512(__m512i AX, __m512i AQ,
                                                                                __m512i& ABefore) noexcept {
  const __m512i base = _mm512_set1_epi64(static_cast<long long>(kSpreadBase));
  const __m512i one = _mm512_set1_epi64(1);
  __m512i q = AQ;
  __m512i r = _mm512_sub_epi64(AX, _mm512_mullo_epi64(q, base));
  const __mmask8 low = _mm512_cmplt_epi64_mask(r, _mm512_setzero_si512());  // q one too large
  r = _mm512_mask_add_epi64(r, low, r, base);
  q = _mm512_mask_sub_epi64(q, low, q, one);
  const __mmask8 high = _mm512_cmpge_epu64_mask(r, base);  // q one too small
  r = _mm512_mask_sub_epi64(r, high, r, base);
  q = _mm512_mask_add_epi64(q, high, q, one);
  // The zero-masked form: GCC 12's unmasked one reads an undefined vector.
  const __m512i below = _mm512_maskz_alignr_epi64(static_cast<__mmask8>(0xFF), q, ABefore, 7);
  ABefore = q;
  return _mm512_add_epi64(r, below);
}

/// One step of spread_columns_avx512: the quotient through doubles is
/// within one of the floor (its relative error is a few 2^-53 of a quotient
/// below 2^35), and spread_correct_avx512 makes it exact.
__attribute__((target("avx512f,avx512dq"))) inline __m512i spread_step_avx512(__m512i AX, __m512i& ABefore) noexcept {
  const __m512i q = _mm512_cvttpd_epu64(_mm512_mul_pd(_mm512_cvtepu64_pd(AX), _mm512_set1_pd(1e-9)));
  return spread_correct_avx512(AX, q, ABefore);
}

/// spread_columns_portable eight columns at a time. Call it only where
/// spread_columns_has_avx512() holds.
__attribute__((target("avx512f,avx512dq"))) inline void spread_columns_avx512(std::uint64_t* ACols,
                                                                              std::size_t ACount) noexcept {
  __m512i before = _mm512_setzero_si512();
  std::size_t k = 0;
  for (; k + 8 <= ACount; k += 8) _mm512_storeu_si512(ACols + k, spread_step_avx512(_mm512_loadu_si512(ACols + k), before));
  std::uint64_t below = 0;
  if (k < ACount) {
    const std::size_t rest = ACount - k;
    const auto m = static_cast<__mmask8>((1U << rest) - 1U);
    const __m512i out = spread_step_avx512(_mm512_maskz_loadu_epi64(m, ACols + k), before);
    _mm512_mask_storeu_epi64(ACols + k, m, out);
    std::uint64_t q[8];  // not over-aligned: MinGW's GCC does not align such locals (GCC bug 54412)
    _mm512_storeu_si512(q, before);
    below = q[rest - 1];
  } else if (ACount != 0) {
    std::uint64_t q[8];
    _mm512_storeu_si512(q, before);
    below = q[7];
  }
  ACols[ACount] += below;
}

#endif

/// The signature every form of spread_columns shares.
using SpreadColumnsFn = void (*)(std::uint64_t*, std::size_t) noexcept;

/// The widest form of spread_columns_portable that runs here (the portable
/// twin where no platform form is compiled), chosen once; safe from any
/// number of threads.
inline SpreadColumnsFn spread_columns_kernel() noexcept {
#if QORVAN_SPREAD_COLUMNS_AVX512
  static const SpreadColumnsFn chosen = []() noexcept -> SpreadColumnsFn {
    if (spread_columns_has_avx512()) return &spread_columns_avx512;
    return &spread_columns_portable;
  }();
  return chosen;
#else
  return &spread_columns_portable;
#endif
}

}  // namespace qorvan::rtl_internal

#endif
