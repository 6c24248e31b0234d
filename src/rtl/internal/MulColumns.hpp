#ifndef QORVAN_SRC_RTL_INTERNAL_MULCOLUMNS_HPP
#define QORVAN_SRC_RTL_INTERNAL_MULCOLUMNS_HPP

// The inner step of a schoolbook product kept in 64-bit columns: a block of
// rows (limbs of one operand) times the other operand, added column by
// column, ACols[c] += sum over r < ARows of ARow[r] * AB[c - r]. Every
// input is below 2^32, and the caller bounds the rows so that no column
// sum reaches 2^64; the result is then the same exact integer sum in every
// form. The platform variant uses SSE2's 32 x 32 -> 64-bit lane products
// (part of every x86-64 target, GCC, Clang and MSVC alike); GCC and Clang
// also build an AVX2 form for its own target (attribute), chosen at run
// time with libgcc's cpu model (not on MinGW's GCC in unoptimised builds,
// which does not keep the stack 32-byte aligned on Win64, GCC bug 54412).
// The same condition builds an AVX-512 form (eight lanes per product),
// preferred where the processor has AVX-512F. The portable twin is plain C++. With QORVAN_PORTABLE_KERNELS defined,
// only the twin is compiled. QORVAN_MUL_COLUMNS_SSE2 and _AVX2 stay
// defined: they say which forms exist.
#include <cstddef>
#include <cstdint>

#if (defined(__SSE2__) || defined(_M_X64)) && !defined(QORVAN_PORTABLE_KERNELS)
#define QORVAN_MUL_COLUMNS_SSE2 1
#include <emmintrin.h>
#if !defined(_MSC_VER) && (defined(__GNUC__) || defined(__clang__)) && \
    (!defined(__MINGW32__) || defined(__clang__) || defined(__OPTIMIZE__))
#define QORVAN_MUL_COLUMNS_AVX2 1
#define QORVAN_MUL_COLUMNS_AVX512 1
#include <immintrin.h>
#else
#define QORVAN_MUL_COLUMNS_AVX2 0
#define QORVAN_MUL_COLUMNS_AVX512 0
#endif
#else
#define QORVAN_MUL_COLUMNS_SSE2 0
#define QORVAN_MUL_COLUMNS_AVX2 0
#define QORVAN_MUL_COLUMNS_AVX512 0
#endif

namespace qorvan::rtl_internal {

/// ACols[c] += sum_r ARow[r] * AB[c - r] for c < ACount and r < ARows, where
/// AB is readable from AB[1 - ARows] to AB[ACount - 1] (the caller pads the
/// operand with zeros). Every ARow[r] and AB[k] below 2^32, no column sum
/// reaching 2^64.
inline void mul_columns_portable(std::uint64_t* ACols, std::size_t ACount, const std::uint64_t* ARow,
                                 std::size_t ARows, const std::uint64_t* AB) noexcept {
  for (std::size_t c = 0; c < ACount; ++c) {
    const std::uint64_t* const b = AB + c;  // b - r, not AB[c - r]: c - r may be below zero
    std::uint64_t s = ACols[c];
    for (std::size_t r = 0; r < ARows; ++r) s += ARow[r] * *(b - r);
    ACols[c] = s;
  }
}

#if QORVAN_MUL_COLUMNS_SSE2

/// mul_columns_portable with SSE2, eight columns at a time in four
/// accumulators, each row's limb broadcast once per eight columns.
inline void mul_columns_sse2(std::uint64_t* ACols, std::size_t ACount, const std::uint64_t* ARow,
                             std::size_t ARows, const std::uint64_t* AB) noexcept {
  const auto load = [](const std::uint64_t* APtr) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(APtr));
  };
  const auto store = [](std::uint64_t* APtr, __m128i AValue) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(APtr), AValue);
  };
  std::size_t c = 0;
  for (; c + 8 <= ACount; c += 8) {
    __m128i s0 = load(ACols + c), s1 = load(ACols + c + 2);
    __m128i s2 = load(ACols + c + 4), s3 = load(ACols + c + 6);
    for (std::size_t r = 0; r < ARows; ++r) {
      const __m128i a = _mm_set1_epi64x(static_cast<long long>(ARow[r]));
      const std::uint64_t* b = AB + c - r;
      s0 = _mm_add_epi64(s0, _mm_mul_epu32(a, load(b)));
      s1 = _mm_add_epi64(s1, _mm_mul_epu32(a, load(b + 2)));
      s2 = _mm_add_epi64(s2, _mm_mul_epu32(a, load(b + 4)));
      s3 = _mm_add_epi64(s3, _mm_mul_epu32(a, load(b + 6)));
    }
    store(ACols + c, s0);
    store(ACols + c + 2, s1);
    store(ACols + c + 4, s2);
    store(ACols + c + 6, s3);
  }
  mul_columns_portable(ACols + c, ACount - c, ARow, ARows, AB + c);
}

#endif

/// Whether mul_columns_avx2 may be called here (false where it is not
/// compiled).
inline bool mul_columns_has_avx2() noexcept {
#if QORVAN_MUL_COLUMNS_AVX2
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
#else
  return false;
#endif
}

#if QORVAN_MUL_COLUMNS_AVX2

/// mul_columns_portable with AVX2, sixteen columns at a time in four
/// accumulators, then four at a time; call it only where
/// mul_columns_has_avx2() holds.
__attribute__((target("avx2"))) inline void mul_columns_avx2(std::uint64_t* ACols, std::size_t ACount,
                                                             const std::uint64_t* ARow, std::size_t ARows,
                                                             const std::uint64_t* AB) noexcept {
#define QORVAN_LOAD4(APtr) _mm256_loadu_si256(reinterpret_cast<const __m256i*>(APtr))
#define QORVAN_STORE4(APtr, AValue) _mm256_storeu_si256(reinterpret_cast<__m256i*>(APtr), AValue)
  std::size_t c = 0;
  for (; c + 16 <= ACount; c += 16) {
    __m256i s0 = QORVAN_LOAD4(ACols + c), s1 = QORVAN_LOAD4(ACols + c + 4);
    __m256i s2 = QORVAN_LOAD4(ACols + c + 8), s3 = QORVAN_LOAD4(ACols + c + 12);
    for (std::size_t r = 0; r < ARows; ++r) {
      const __m256i a = _mm256_set1_epi64x(static_cast<long long>(ARow[r]));
      const std::uint64_t* b = AB + c - r;
      s0 = _mm256_add_epi64(s0, _mm256_mul_epu32(a, QORVAN_LOAD4(b)));
      s1 = _mm256_add_epi64(s1, _mm256_mul_epu32(a, QORVAN_LOAD4(b + 4)));
      s2 = _mm256_add_epi64(s2, _mm256_mul_epu32(a, QORVAN_LOAD4(b + 8)));
      s3 = _mm256_add_epi64(s3, _mm256_mul_epu32(a, QORVAN_LOAD4(b + 12)));
    }
    QORVAN_STORE4(ACols + c, s0);
    QORVAN_STORE4(ACols + c + 4, s1);
    QORVAN_STORE4(ACols + c + 8, s2);
    QORVAN_STORE4(ACols + c + 12, s3);
  }
  for (; c + 4 <= ACount; c += 4) {
    __m256i s = QORVAN_LOAD4(ACols + c);
    for (std::size_t r = 0; r < ARows; ++r) {
      const __m256i a = _mm256_set1_epi64x(static_cast<long long>(ARow[r]));
      s = _mm256_add_epi64(s, _mm256_mul_epu32(a, QORVAN_LOAD4(AB + c - r)));
    }
    QORVAN_STORE4(ACols + c, s);
  }
#undef QORVAN_LOAD4
#undef QORVAN_STORE4
  mul_columns_portable(ACols + c, ACount - c, ARow, ARows, AB + c);
}

#endif

/// Whether mul_columns_avx512 may be called here (false where it is not
/// compiled).
inline bool mul_columns_has_avx512() noexcept {
#if QORVAN_MUL_COLUMNS_AVX512
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") != 0;
#else
  return false;
#endif
}

#if QORVAN_MUL_COLUMNS_AVX512

/// mul_columns_portable with AVX-512F, thirty-two columns at a time in four
/// accumulators, then eight at a time; call it only where
/// mul_columns_has_avx512() holds.
__attribute__((target("avx512f"))) inline void mul_columns_avx512(std::uint64_t* ACols, std::size_t ACount,
                                                                  const std::uint64_t* ARow, std::size_t ARows,
                                                                  const std::uint64_t* AB) noexcept {
  // The zero-masked form of the lane product: GCC 12's unmasked intrinsic
  // reads an undefined vector and trips -Wmaybe-uninitialized.
#define QORVAN_MUL8(AX, AY) _mm512_maskz_mul_epu32(static_cast<__mmask8>(0xFF), AX, AY)
  std::size_t c = 0;
  for (; c + 32 <= ACount; c += 32) {
    __m512i s0 = _mm512_loadu_si512(ACols + c), s1 = _mm512_loadu_si512(ACols + c + 8);
    __m512i s2 = _mm512_loadu_si512(ACols + c + 16), s3 = _mm512_loadu_si512(ACols + c + 24);
    for (std::size_t r = 0; r < ARows; ++r) {
      const __m512i a = _mm512_set1_epi64(static_cast<long long>(ARow[r]));
      const std::uint64_t* b = AB + c - r;
      s0 = _mm512_add_epi64(s0, QORVAN_MUL8(a, _mm512_loadu_si512(b)));
      s1 = _mm512_add_epi64(s1, QORVAN_MUL8(a, _mm512_loadu_si512(b + 8)));
      s2 = _mm512_add_epi64(s2, QORVAN_MUL8(a, _mm512_loadu_si512(b + 16)));
      s3 = _mm512_add_epi64(s3, QORVAN_MUL8(a, _mm512_loadu_si512(b + 24)));
    }
    _mm512_storeu_si512(ACols + c, s0);
    _mm512_storeu_si512(ACols + c + 8, s1);
    _mm512_storeu_si512(ACols + c + 16, s2);
    _mm512_storeu_si512(ACols + c + 24, s3);
  }
  for (; c + 8 <= ACount; c += 8) {
    __m512i s = _mm512_loadu_si512(ACols + c);
    for (std::size_t r = 0; r < ARows; ++r) {
      const __m512i a = _mm512_set1_epi64(static_cast<long long>(ARow[r]));
      s = _mm512_add_epi64(s, QORVAN_MUL8(a, _mm512_loadu_si512(AB + c - r)));
    }
    _mm512_storeu_si512(ACols + c, s);
  }
  if (c < ACount) {  // the last columns under a mask
    const __mmask8 m = static_cast<__mmask8>((1U << (ACount - c)) - 1U);
    __m512i s = _mm512_maskz_loadu_epi64(m, ACols + c);
    for (std::size_t r = 0; r < ARows; ++r) {
      const __m512i a = _mm512_set1_epi64(static_cast<long long>(ARow[r]));
      s = _mm512_add_epi64(s, QORVAN_MUL8(a, _mm512_maskz_loadu_epi64(m, AB + c - r)));
    }
    _mm512_mask_storeu_epi64(ACols + c, m, s);
  }
#undef QORVAN_MUL8
}

#endif

/// The signature every form of mul_columns shares.
using MulColumnsFn = void (*)(std::uint64_t*, std::size_t, const std::uint64_t*, std::size_t,
                              const std::uint64_t*) noexcept;

/// The widest form of mul_columns_portable that runs here (the portable
/// twin where no platform form is compiled), chosen once; safe from any
/// number of threads.
inline MulColumnsFn mul_columns_kernel() noexcept {
#if QORVAN_MUL_COLUMNS_AVX2
  static const MulColumnsFn chosen = []() noexcept -> MulColumnsFn {
    if (mul_columns_has_avx512()) return &mul_columns_avx512;
    if (mul_columns_has_avx2()) return &mul_columns_avx2;
    return &mul_columns_sse2;
  }();
  return chosen;
#elif QORVAN_MUL_COLUMNS_SSE2
  return &mul_columns_sse2;
#else
  return &mul_columns_portable;
#endif
}

/// Whether mul_columns_kernel() is a platform form (false: the portable
/// twin).
#if QORVAN_MUL_COLUMNS_SSE2
inline constexpr bool kMulColumnsPlatform = true;
#else
inline constexpr bool kMulColumnsPlatform = false;
#endif

}  // namespace qorvan::rtl_internal

#endif
