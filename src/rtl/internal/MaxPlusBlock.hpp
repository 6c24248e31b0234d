#ifndef QORVAN_SRC_RTL_INTERNAL_MAXPLUSBLOCK_HPP
#define QORVAN_SRC_RTL_INTERNAL_MAXPLUSBLOCK_HPP

// One in-place max-plus step over a block of 64 cells of a row (the 0/1
// knapsack table's row step): cell j becomes max(T[j], T[j-AW] + AV), the
// sum wrapping in 32 bits, and bit j-ALo of the result says whether it
// changed. The platform variant uses SSE2 (part of every x86-64 target, GCC,
// Clang and MSVC alike); the portable twin is plain C++ that the compiler
// vectorises itself and gives the same cells and bits on every input. With
// QORVAN_PORTABLE_KERNELS defined, only the twin is compiled.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if (defined(__SSE2__) || defined(_M_X64)) && !defined(QORVAN_PORTABLE_KERNELS)
#define QORVAN_MAX_PLUS_BLOCK_SSE2 1
#include <emmintrin.h>
// GCC and Clang also build an AVX2 form for its own target (attribute),
// chosen at run time with libgcc's cpu model. MSVC and clang-cl keep to
// SSE2; MinGW's GCC only in optimised builds, since it does not keep the
// stack 32-byte aligned on Win64 (GCC bug 54412) and an unoptimised build
// could spill a wide register there.
#if !defined(_MSC_VER) && (defined(__GNUC__) || defined(__clang__)) && \
    (!defined(__MINGW32__) || defined(__clang__) || defined(__OPTIMIZE__))
// QORVAN_MAX_PLUS_BLOCK_AVX2 stays defined: it says whether
// max_plus_block_avx2 exists.
#define QORVAN_MAX_PLUS_BLOCK_AVX2 1
#include <immintrin.h>
#else
#define QORVAN_MAX_PLUS_BLOCK_AVX2 0
#endif
#else
#define QORVAN_MAX_PLUS_BLOCK_SSE2 0
#define QORVAN_MAX_PLUS_BLOCK_AVX2 0
#endif

namespace qorvan::rtl_internal {

/// Cells of one block, and bits of its result.
inline constexpr std::size_t kMaxPlusBlockCells = 64;

/// Bit k of the result is AFlags[k] (each 0 or 1), k < 64. Eight flags at a
/// time: with bytes b0..b7 of 0 or 1 in a little-endian word x, the product
/// x * 0x0102040810204080 holds b_k at bit 56 + k, and no two partial
/// products meet, so nothing carries into those bits.
inline std::uint64_t pack_flags_64(const std::uint8_t* AFlags) noexcept {
  std::uint64_t out = 0;
  for (std::size_t g = 0; g < 8; ++g) {
    std::uint64_t x = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&x, AFlags + 8 * g, sizeof x);
    } else {
      for (std::size_t b = 0; b < 8; ++b) x |= std::uint64_t{AFlags[8 * g + b]} << (8 * b);
    }
    out |= ((x * 0x0102040810204080u) >> 56) << (8 * g);
  }
  return out;
}

/// The step on the 64 cells ARow[ALo..ALo+63], all at or above the weight AW
/// (ALo >= AW), read from ARow[ALo-AW..]. The new values go to a local block
/// first, so every read, including those inside the block when AW < 64, sees
/// the previous row; the fixed length lets the compiler vectorise.
inline std::uint64_t max_plus_block_portable(std::int32_t* ARow, std::size_t ALo, std::size_t AW,
                                             std::int32_t AV) noexcept {
  std::int32_t next[kMaxPlusBlockCells];
  std::uint8_t changed[kMaxPlusBlockCells];
  const std::int32_t* const old = ARow + ALo;
  const std::int32_t* const src = ARow + (ALo - AW);
  const auto v = static_cast<std::uint32_t>(AV);
  for (std::size_t k = 0; k < kMaxPlusBlockCells; ++k) {
    const std::int32_t a = old[k];
    const auto c = static_cast<std::int32_t>(static_cast<std::uint32_t>(src[k]) + v);
    const bool up = c > a;  // max(a, c) differs from a exactly then
    next[k] = up ? c : a;
    changed[k] = static_cast<std::uint8_t>(up);
  }
  std::memcpy(ARow + ALo, next, sizeof next);
  return pack_flags_64(changed);
}

#if QORVAN_MAX_PLUS_BLOCK_SSE2

/// Whether max_plus_block is the platform variant (false: the portable twin).
inline constexpr bool kMaxPlusBlockPlatform = true;

/// max_plus_block_portable with SSE2, 16 cells at a time from the top of the
/// block down. Each group loads all it reads before it stores, and a store
/// only ever covers columns above every column still to be read (AW >= 0),
/// so no temporary is needed; the comparison masks, narrowed to bytes, give
/// the group's 16 bits at once.
inline std::uint64_t max_plus_block(std::int32_t* ARow, std::size_t ALo, std::size_t AW,
                                    std::int32_t AV) noexcept {
  const __m128i v = _mm_set1_epi32(AV);
  const auto load = [](const std::int32_t* APtr) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(APtr));
  };
  std::uint64_t bits = 0;
  for (std::size_t g = kMaxPlusBlockCells / 16; g-- > 0;) {
    std::int32_t* const p = ARow + ALo + 16 * g;
    const __m128i a0 = load(p), a1 = load(p + 4), a2 = load(p + 8), a3 = load(p + 12);
    const __m128i c0 = _mm_add_epi32(load(p - AW), v);
    const __m128i c1 = _mm_add_epi32(load(p + 4 - AW), v);
    const __m128i c2 = _mm_add_epi32(load(p + 8 - AW), v);
    const __m128i c3 = _mm_add_epi32(load(p + 12 - AW), v);
    const __m128i u0 = _mm_cmpgt_epi32(c0, a0), u1 = _mm_cmpgt_epi32(c1, a1);
    const __m128i u2 = _mm_cmpgt_epi32(c2, a2), u3 = _mm_cmpgt_epi32(c3, a3);
    const auto select = [](__m128i AUp, __m128i ANew, __m128i AOld) {
      return _mm_or_si128(_mm_and_si128(AUp, ANew), _mm_andnot_si128(AUp, AOld));
    };
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), select(u0, c0, a0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 4), select(u1, c1, a1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 8), select(u2, c2, a2));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 12), select(u3, c3, a3));
    // Masks are 0 or -1, so the saturating packs keep them; byte i is cell i.
    const __m128i packed =
        _mm_packs_epi16(_mm_packs_epi32(u0, u1), _mm_packs_epi32(u2, u3));
    bits = (bits << 16) | static_cast<std::uint32_t>(_mm_movemask_epi8(packed));
  }
  return bits;
}

#else

/// Whether max_plus_block is the platform variant (false: the portable twin).
inline constexpr bool kMaxPlusBlockPlatform = false;

/// max_plus_block_portable (no platform variant for this target or build).
inline std::uint64_t max_plus_block(std::int32_t* ARow, std::size_t ALo, std::size_t AW,
                                    std::int32_t AV) noexcept {
  return max_plus_block_portable(ARow, ALo, AW, AV);
}

#endif

/// Whether max_plus_block_avx2 may be called here (false where it is not
/// compiled).
inline bool max_plus_block_has_avx2() noexcept {
#if QORVAN_MAX_PLUS_BLOCK_AVX2
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
#else
  return false;
#endif
}

#if QORVAN_MAX_PLUS_BLOCK_AVX2

/// max_plus_block_portable with AVX2, 32 cells at a time from the top of the
/// block down, in the same load-before-store order as the SSE2 form; call it
/// only where max_plus_block_has_avx2() holds. The signed maximum is the new
/// cell; the comparison masks, narrowed to bytes (the packs work within
/// each 128-bit half, a dword permute puts the cells back in order), give
/// 32 bits at once.
__attribute__((target("avx2"))) inline std::uint64_t max_plus_block_avx2(
    std::int32_t* ARow, std::size_t ALo, std::size_t AW, std::int32_t AV) noexcept {
  const __m256i v = _mm256_set1_epi32(AV);
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  std::uint64_t bits = 0;
  for (std::size_t g = kMaxPlusBlockCells / 32; g-- > 0;) {
    std::int32_t* const p = ARow + ALo + 32 * g;
    const std::int32_t* const q = p - AW;
#define QORVAN_LOAD8(APtr) _mm256_loadu_si256(reinterpret_cast<const __m256i*>(APtr))
    const __m256i a0 = QORVAN_LOAD8(p), a1 = QORVAN_LOAD8(p + 8);
    const __m256i a2 = QORVAN_LOAD8(p + 16), a3 = QORVAN_LOAD8(p + 24);
    const __m256i c0 = _mm256_add_epi32(QORVAN_LOAD8(q), v);
    const __m256i c1 = _mm256_add_epi32(QORVAN_LOAD8(q + 8), v);
    const __m256i c2 = _mm256_add_epi32(QORVAN_LOAD8(q + 16), v);
    const __m256i c3 = _mm256_add_epi32(QORVAN_LOAD8(q + 24), v);
#undef QORVAN_LOAD8
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_max_epi32(a0, c0));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 8), _mm256_max_epi32(a1, c1));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 16), _mm256_max_epi32(a2, c2));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 24), _mm256_max_epi32(a3, c3));
    const __m256i u0 = _mm256_cmpgt_epi32(c0, a0), u1 = _mm256_cmpgt_epi32(c1, a1);
    const __m256i u2 = _mm256_cmpgt_epi32(c2, a2), u3 = _mm256_cmpgt_epi32(c3, a3);
    const __m256i packed =
        _mm256_packs_epi16(_mm256_packs_epi32(u0, u1), _mm256_packs_epi32(u2, u3));
    const __m256i ordered = _mm256_permutevar8x32_epi32(packed, order);
    bits = (bits << 32) | static_cast<std::uint32_t>(_mm256_movemask_epi8(ordered));
  }
  return bits;
}

/// max_plus_blocks_portable with the AVX2 block; call it only where
/// max_plus_block_has_avx2() holds.
__attribute__((target("avx2"))) inline void max_plus_blocks_avx2(
    std::int32_t* ARow, std::size_t AFirst, std::size_t ACount, std::size_t AW, std::int32_t AV,
    std::uint64_t* ABits) noexcept {
  for (std::size_t i = ACount; i-- > 0;) {
    ABits[i] = max_plus_block_avx2(ARow, (AFirst + i) * kMaxPlusBlockCells, AW, AV);
  }
}

#endif

/// The step on the ACount whole blocks AFirst..AFirst+ACount-1 (block b is
/// cells 64b..64b+63, every one at or above AW), from the highest down, so
/// reads below a block see the previous row; ABits[i] gets block
/// AFirst+i's bits.
inline void max_plus_blocks_portable(std::int32_t* ARow, std::size_t AFirst, std::size_t ACount,
                                     std::size_t AW, std::int32_t AV,
                                     std::uint64_t* ABits) noexcept {
  for (std::size_t i = ACount; i-- > 0;) {
    ABits[i] = max_plus_block_portable(ARow, (AFirst + i) * kMaxPlusBlockCells, AW, AV);
  }
}

/// max_plus_blocks_portable with max_plus_block (SSE2 where compiled).
inline void max_plus_blocks_baseline(std::int32_t* ARow, std::size_t AFirst, std::size_t ACount,
                                     std::size_t AW, std::int32_t AV,
                                     std::uint64_t* ABits) noexcept {
  for (std::size_t i = ACount; i-- > 0;) {
    ABits[i] = max_plus_block(ARow, (AFirst + i) * kMaxPlusBlockCells, AW, AV);
  }
}

/// The signature every form of max_plus_blocks shares.
using MaxPlusBlocksFn = void (*)(std::int32_t*, std::size_t, std::size_t, std::size_t,
                                 std::int32_t, std::uint64_t*) noexcept;

/// max_plus_blocks_portable with the widest block that runs here, chosen on
/// the first call; safe from any number of threads.
inline void max_plus_blocks(std::int32_t* ARow, std::size_t AFirst, std::size_t ACount,
                            std::size_t AW, std::int32_t AV, std::uint64_t* ABits) noexcept {
#if QORVAN_MAX_PLUS_BLOCK_AVX2
  static const MaxPlusBlocksFn chosen = []() noexcept -> MaxPlusBlocksFn {
    if (max_plus_block_has_avx2()) return &max_plus_blocks_avx2;
    return &max_plus_blocks_baseline;
  }();
  chosen(ARow, AFirst, ACount, AW, AV, ABits);
#else
  max_plus_blocks_baseline(ARow, AFirst, ACount, AW, AV, ABits);
#endif
}

#undef QORVAN_MAX_PLUS_BLOCK_SSE2

}  // namespace qorvan::rtl_internal

#endif
