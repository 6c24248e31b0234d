#ifndef QORVAN_SRC_RTL_INTERNAL_FINDINT32_HPP
#define QORVAN_SRC_RTL_INTERNAL_FINDINT32_HPP

// find_int32: the position of the first item equal to a value in a run of
// 32-bit integers, and its portable twin. The x86 forms compare 4, 8 or 16
// items per instruction (SSE2, the x86-64 baseline; AVX2 and AVX-512F where
// the processor and the system have them, chosen once at run time). Every
// form reads only the items [0, ACount) and gives the portable form's
// answer for every input. With QORVAN_PORTABLE_KERNELS defined, and on
// targets other than x86, only the portable form is compiled.

#include <cstddef>
#include <cstdint>

#if !defined(QORVAN_PORTABLE_KERNELS) && !defined(_M_ARM64EC) &&           \
    (defined(__x86_64__) || defined(_M_X64) || defined(__SSE2__) || \
     (defined(_M_IX86_FP) && _M_IX86_FP >= 2))
#define QORVAN_FIND_INT32_SSE2 1
#include <emmintrin.h>
#if defined(_MSC_VER) && !defined(__clang__)
// MSVC compiles AVX2 intrinsics in any function; whether they may run is
// asked with cpuid and xgetbv. A compiler in MSVC's dialect that checks
// target features per function (Clang with its own macros hidden) gets the
// attributes it needs.
#include <immintrin.h>
#include <intrin.h>
#define QORVAN_FIND_INT32_AVX2 1
#if defined(__has_attribute)
#if __has_attribute(target)
#define QORVAN_FIND_INT32_TARGET_AVX2 __attribute__((target("avx2")))
#define QORVAN_FIND_INT32_TARGET_XSAVE __attribute__((target("xsave")))
#endif
#endif
#if !defined(QORVAN_FIND_INT32_TARGET_AVX2)
#define QORVAN_FIND_INT32_TARGET_AVX2
#define QORVAN_FIND_INT32_TARGET_XSAVE
#endif
#elif !defined(_MSC_VER) && (defined(__GNUC__) || defined(__clang__)) && \
    (!defined(__MINGW32__) || defined(__clang__) || defined(__OPTIMIZE__))
// GCC and Clang compile the wider forms for their own target only
// (attributes) and ask libgcc's cpu model (__builtin_cpu_supports, which
// also checks that the system saves the wide registers). MinGW's GCC does
// not keep the stack 32-byte aligned on Win64 (GCC bug 54412), so a wide
// register spilled to the stack in an unoptimised build could fault there;
// these leaf loops spill nothing once optimised, and only then are they
// built. clang-cl keeps to SSE2 (its cpu model needs a runtime library
// that MSVC links do not bring).
#include <immintrin.h>
#define QORVAN_FIND_INT32_AVX2 1
#define QORVAN_FIND_INT32_AVX512 1
#define QORVAN_FIND_INT32_TARGET_AVX2 __attribute__((target("avx2")))
#define QORVAN_FIND_INT32_TARGET_AVX512 __attribute__((target("avx2,avx512f")))
#endif
#endif

namespace qorvan::rtl_internal {

/// Index of the first of AItems[0, ACount) equal to AValue, or ACount when
/// none is: the plain loop, every compiler and target.
inline std::size_t find_int32_portable(const std::int32_t* AItems, std::size_t ACount,
                                       std::int32_t AValue) noexcept {
  for (std::size_t i = 0; i < ACount; ++i) {
    if (AItems[i] == AValue) return i;
  }
  return ACount;
}

/// Whether a platform form is compiled (SSE2 and up).
#if defined(QORVAN_FIND_INT32_SSE2)
inline constexpr bool kFindInt32Platform = true;
#else
inline constexpr bool kFindInt32Platform = false;
#endif

/// The signature every form of find_int32 shares.
using FindInt32Fn = std::size_t (*)(const std::int32_t*, std::size_t, std::int32_t) noexcept;

#if defined(QORVAN_FIND_INT32_SSE2)

/// find_int32 four items per compare (SSE2).
inline std::size_t find_int32_sse2(const std::int32_t* AItems, std::size_t ACount,
                                   std::int32_t AValue) noexcept {
  if (ACount < 4) return find_int32_portable(AItems, ACount, AValue);
  const __m128i key = _mm_set1_epi32(AValue);
  const auto at = [AItems](std::size_t AIndex) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(AItems + AIndex));
  };
  std::size_t i = 0;
  for (; i + 16 <= ACount; i += 16) {
    const __m128i hit = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi32(at(i), key), _mm_cmpeq_epi32(at(i + 4), key)),
        _mm_or_si128(_mm_cmpeq_epi32(at(i + 8), key), _mm_cmpeq_epi32(at(i + 12), key)));
    if (_mm_movemask_epi8(hit) != 0) return i + find_int32_portable(AItems + i, 16, AValue);
  }
  for (; i + 4 <= ACount; i += 4) {
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(at(i), key)) != 0) {
      return i + find_int32_portable(AItems + i, 4, AValue);
    }
  }
  // The last four items, overlapping ones already found different.
  if (i < ACount) {
    const std::size_t last = ACount - 4;
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(at(last), key)) != 0) {
      return last + find_int32_portable(AItems + last, 4, AValue);
    }
  }
  return ACount;
}

#endif

#if defined(QORVAN_FIND_INT32_AVX2)

/// find_int32 eight items per compare (AVX2); call it only where
/// find_int32_has_avx2() holds.
QORVAN_FIND_INT32_TARGET_AVX2 inline std::size_t find_int32_avx2(const std::int32_t* AItems,
                                                                 std::size_t ACount,
                                                                 std::int32_t AValue) noexcept {
  if (ACount < 8) return find_int32_sse2(AItems, ACount, AValue);
  const __m256i key = _mm256_set1_epi32(AValue);
  const __m256i head =
      _mm256_cmpeq_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(AItems)), key);
  if (!_mm256_testz_si256(head, head)) return find_int32_portable(AItems, 8, AValue);
  // On from the first 32-byte boundary after AItems (1 to 8 items on), so
  // that no load crosses a cache line.
  std::size_t i = 8 - ((reinterpret_cast<std::uintptr_t>(AItems) / sizeof(std::int32_t)) & 7U);
#define QORVAN_EQ8(k) \
  _mm256_cmpeq_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(AItems + i + (k))), key)
  for (; i + 64 <= ACount; i += 64) {
    const __m256i hit = _mm256_or_si256(
        _mm256_or_si256(_mm256_or_si256(QORVAN_EQ8(0), QORVAN_EQ8(8)),
                        _mm256_or_si256(QORVAN_EQ8(16), QORVAN_EQ8(24))),
        _mm256_or_si256(_mm256_or_si256(QORVAN_EQ8(32), QORVAN_EQ8(40)),
                        _mm256_or_si256(QORVAN_EQ8(48), QORVAN_EQ8(56))));
    if (!_mm256_testz_si256(hit, hit)) return i + find_int32_portable(AItems + i, 64, AValue);
  }
  for (; i + 8 <= ACount; i += 8) {
    const __m256i hit = QORVAN_EQ8(0);
    if (!_mm256_testz_si256(hit, hit)) return i + find_int32_portable(AItems + i, 8, AValue);
  }
#undef QORVAN_EQ8
  if (i < ACount) {
    const std::size_t last = ACount - 8;
    const __m256i hit = _mm256_cmpeq_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(AItems + last)), key);
    if (!_mm256_testz_si256(hit, hit)) return last + find_int32_portable(AItems + last, 8, AValue);
  }
  return ACount;
}

#endif

#if defined(QORVAN_FIND_INT32_AVX512)

// GCC 12's _mm512_min_epu32 passes an undefined vector as the unused merge
// source, which -Wmaybe-uninitialized reports (GCC bug 105593).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

/// find_int32 sixteen items per compare (AVX-512F); call it only where
/// find_int32_has_avx512() holds.
QORVAN_FIND_INT32_TARGET_AVX512 inline std::size_t find_int32_avx512(const std::int32_t* AItems,
                                                                     std::size_t ACount,
                                                                     std::int32_t AValue) noexcept {
  if (ACount < 16) return find_int32_avx2(AItems, ACount, AValue);
  const __m512i key = _mm512_set1_epi32(AValue);
  if (_mm512_cmpeq_epi32_mask(_mm512_loadu_si512(AItems), key) != 0) {
    return find_int32_portable(AItems, 16, AValue);
  }
  // On from the first 64-byte boundary after AItems (1 to 16 items on).
  std::size_t i = 16 - ((reinterpret_cast<std::uintptr_t>(AItems) / sizeof(std::int32_t)) & 15U);
  // Eight rows at a time: an item equals AValue exactly when its xor with
  // AValue is 0, so the lane-wise unsigned minimum of the eight xors has a
  // zero lane exactly when one of the 128 items matches. Two operations per
  // row instead of a compare into a mask and a merge of the masks.
#define QORVAN_XOR16(k) _mm512_xor_si512(_mm512_load_si512(AItems + i + (k)), key)
  for (; i + 128 <= ACount; i += 128) {
    __m512i least = QORVAN_XOR16(0);
    least = _mm512_min_epu32(least, QORVAN_XOR16(16));
    least = _mm512_min_epu32(least, QORVAN_XOR16(32));
    least = _mm512_min_epu32(least, QORVAN_XOR16(48));
    least = _mm512_min_epu32(least, QORVAN_XOR16(64));
    least = _mm512_min_epu32(least, QORVAN_XOR16(80));
    least = _mm512_min_epu32(least, QORVAN_XOR16(96));
    least = _mm512_min_epu32(least, QORVAN_XOR16(112));
    if (_mm512_test_epi32_mask(least, least) != 0xFFFFU) {
      return i + find_int32_portable(AItems + i, 128, AValue);
    }
  }
#undef QORVAN_XOR16
  for (; i + 16 <= ACount; i += 16) {
    if (_mm512_cmpeq_epi32_mask(_mm512_load_si512(AItems + i), key) != 0) {
      return i + find_int32_portable(AItems + i, 16, AValue);
    }
  }
  if (i < ACount) {
    const std::size_t last = ACount - 16;
    if (_mm512_cmpeq_epi32_mask(_mm512_loadu_si512(AItems + last), key) != 0) {
      return last + find_int32_portable(AItems + last, 16, AValue);
    }
  }
  return ACount;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif

#if defined(QORVAN_FIND_INT32_AVX2) && defined(_MSC_VER) && !defined(__clang__)
/// Whether find_int32_avx2 may run here.
QORVAN_FIND_INT32_TARGET_XSAVE inline bool find_int32_has_avx2() noexcept {
  int regs[4] = {0, 0, 0, 0};
  __cpuid(regs, 0);
  if (regs[0] < 7) return false;
  __cpuid(regs, 1);
  constexpr int kOsXsave = 1 << 27;
  constexpr int kAvx = 1 << 28;
  if ((regs[2] & kOsXsave) == 0 || (regs[2] & kAvx) == 0) return false;
  // The system saves the SSE and AVX register state.
  if ((_xgetbv(0) & 6U) != 6U) return false;
  __cpuidex(regs, 7, 0);
  constexpr int kAvx2 = 1 << 5;
  return (regs[1] & kAvx2) != 0;
}
#else
/// Whether find_int32_avx2 may run here.
inline bool find_int32_has_avx2() noexcept {
#if defined(QORVAN_FIND_INT32_AVX2)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
#else
  return false;
#endif
}
#endif

/// Whether find_int32_avx512 may run here.
inline bool find_int32_has_avx512() noexcept {
#if defined(QORVAN_FIND_INT32_AVX512)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("avx512f") != 0;
#else
  return false;
#endif
}

/// The widest form of find_int32 that runs here, chosen on the first call.
inline FindInt32Fn find_int32_widest() noexcept {
  static const FindInt32Fn chosen = []() noexcept -> FindInt32Fn {
#if defined(QORVAN_FIND_INT32_AVX512)
    if (find_int32_has_avx512()) return &find_int32_avx512;
#endif
#if defined(QORVAN_FIND_INT32_AVX2)
    if (find_int32_has_avx2()) return &find_int32_avx2;
#endif
#if defined(QORVAN_FIND_INT32_SSE2)
    return &find_int32_sse2;
#else
    return &find_int32_portable;
#endif
  }();
  return chosen;
}

/// Index of the first of AItems[0, ACount) equal to AValue, or ACount when
/// none is (AItems may be null when ACount is 0). Reads nothing outside the
/// range; safe from any number of threads.
inline std::size_t find_int32(const std::int32_t* AItems, std::size_t ACount,
                              std::int32_t AValue) noexcept {
#if defined(QORVAN_FIND_INT32_SSE2)
  // Short runs: no call through the chosen form's pointer.
  constexpr std::size_t kWideFrom = 32;
  if (ACount < kWideFrom) return find_int32_sse2(AItems, ACount, AValue);
  return find_int32_widest()(AItems, ACount, AValue);
#else
  return find_int32_portable(AItems, ACount, AValue);
#endif
}

}  // namespace qorvan::rtl_internal

#endif
