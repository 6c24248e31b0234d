#ifndef QORVAN_SRC_RTL_INTERNAL_MULSPREAD_HPP
#define QORVAN_SRC_RTL_INTERNAL_MULSPREAD_HPP

// A whole schoolbook product of base-10^9 limbs into spread 64-bit
// columns: with S_c = sum_r A[r] B[c - r] (the exact column sums), column c
// becomes (S_c mod 10^9) + floor(S_(c-1) / 10^9). Every form gives these
// exact values. The platform form (AVX-512F and DQ, GCC and Clang, chosen
// at run time like the column kernel's) keeps thirty-two column sums in
// registers over all rows, as a low word folded below 2^32 every 18 rows
// and a high word, and divides each through doubles, corrected to the
// exact floor: one pass, where the column kernel needs a carry pass per
// block of 18 rows. The portable twin is plain C++. With
// QORVAN_PORTABLE_KERNELS defined, only the twin is compiled.
#include <cstddef>
#include <cstdint>

#include "rtl/internal/MulColumns.hpp"
#include "rtl/internal/SpreadColumns.hpp"

#define QORVAN_MUL_SPREAD_AVX512 QORVAN_MUL_COLUMNS_AVX512

namespace qorvan::rtl_internal {

/// Zero words the widened operand needs on either side.
inline constexpr std::size_t kMulSpreadPad = 32;
/// The most rows (limbs of A) a call takes.
inline constexpr std::size_t kMulSpreadMaxRows = std::size_t{1} << 20;
/// The platform form copies an operand B of up to this many limbs, with at
/// least 64 rows, into scratch when the caller gives it (see
/// mul_spread_scratch_words).
inline constexpr std::size_t kMulSpreadCopiesUpTo = 512;
/// Words of one shifted copy of an operand of ANb limbs (a multiple of 8).
inline constexpr std::size_t mul_spread_copy_words(std::size_t ANb) noexcept {
  return (ANb + 2 * kMulSpreadPad + 8 + 7) & ~std::size_t{7};
}
/// Scratch words that let the platform form load whole aligned lines for
/// an operand B of ANb limbs (zero: it has no use for scratch there).
inline constexpr std::size_t mul_spread_scratch_words(std::size_t ANb) noexcept {
  return ANb <= kMulSpreadCopiesUpTo ? 8 * mul_spread_copy_words(ANb) + 8 : 0;
}

/// AOut[c] = (S_c mod 10^9) + floor(S_(c-1) / 10^9) for c in
/// [0, ANa + ANb), where S_c = sum over r < ANa of A[r] B[c - r] (zero
/// outside the operands; S_(-1) = 0). Every limb below 10^9, 1 <= ANa <=
/// kMulSpreadMaxRows, ANb >= 1; AB is B widened to 64-bit words with
/// kMulSpreadPad zero words readable on either side. AScratch is null or
/// has mul_spread_scratch_words(ANb) words (only the platform form uses
/// it). Each AOut[c] is below (ANa + 1) 10^9.
inline void mul_spread_portable(std::uint64_t* AOut, const std::uint32_t* A, std::size_t ANa,
                                const std::uint64_t* AB, std::size_t ANb, std::uint64_t* /*AScratch*/) noexcept {
  constexpr std::uint64_t kBase = 1000000000;
  std::uint64_t below = 0;
  for (std::size_t c = 0; c + 1 < ANa + ANb; ++c) {
    const std::size_t r0 = c + 1 > ANb ? c + 1 - ANb : 0;
    const std::size_t r1 = c + 1 < ANa ? c + 1 : ANa;
    // S_c = lo + 2^32 hi, lo folded below 2^32 every 18 products.
    std::uint64_t lo = 0;
    std::uint64_t hi = 0;
    std::size_t since = 0;
    for (std::size_t r = r0; r < r1; ++r) {
      lo += std::uint64_t{A[r]} * AB[c - r];
      if (++since == 18) {
        hi += lo >> 32;
        lo &= 0xffffffffu;
        since = 0;
      }
    }
    hi += lo >> 32;
    lo &= 0xffffffffu;
    // hi = h1 10^9 + h0: S_c = h1 2^32 10^9 + (h0 2^32 + lo), the second
    // term below 2^62.
    const std::uint64_t h1 = hi / kBase;
    const std::uint64_t rest = ((hi - h1 * kBase) << 32) + lo;
    const std::uint64_t q = rest / kBase;
    AOut[c] = rest - q * kBase + below;
    below = (h1 << 32) + q;
  }
  AOut[ANa + ANb - 1] = below;
}

/// Whether mul_spread_avx512 may be called here (false where it is not
/// compiled).
inline bool mul_spread_has_avx512() noexcept {
#if QORVAN_MUL_SPREAD_AVX512
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512dq") != 0;
#else
  return false;
#endif
}

#if QORVAN_MUL_SPREAD_AVX512

/// Eight column sums lo + 2^32 hi (hi below 2^52) into their remainders
/// mod 10^9 plus the quotients of the columns below; ABefore holds the
/// quotients of the eight columns before (lane 7 is the one below lane 0)
/// and becomes these. The quotient through doubles is within one of the
/// floor (it is below 2^50, its relative error a few 2^-53), and one step
/// each way makes it exact; the remainder is exact mod 2^64.
__attribute__((target("avx512f,avx512dq"))) inline __m512i mul_spread_divide_avx512(__m512i ALo, __m512i AHi,
                                                                                   __m512i& ABefore) noexcept {
  const __m512d estimate = _mm512_add_pd(_mm512_mul_pd(_mm512_cvtepu64_pd(AHi), _mm512_set1_pd(4.294967296)),
                                         _mm512_mul_pd(_mm512_cvtepu64_pd(ALo), _mm512_set1_pd(1e-9)));
  const __m512i value = _mm512_add_epi64(_mm512_maskz_slli_epi64(static_cast<__mmask8>(0xFF), AHi, 32), ALo);  // S mod 2^64
  return spread_correct_avx512(value, _mm512_cvttpd_epu64(estimate), ABefore);
}

/// mul_spread_portable thirty-two columns at a time; call it only where
/// mul_spread_has_avx512() holds.
__attribute__((target("avx512f,avx512dq"))) inline void mul_spread_avx512(std::uint64_t* AOut, const std::uint32_t* A,
                                                                          std::size_t ANa, const std::uint64_t* AB,
                                                                          std::size_t ANb,
                                                                          std::uint64_t* AScratch) noexcept {
#define QORVAN_MUL8(AX, AY) _mm512_maskz_mul_epu32(static_cast<__mmask8>(0xFF), AX, AY)
  const __m512i mask = _mm512_set1_epi64(0xffffffff);
  // Zero-masked shifts: GCC 12's unmasked ones read an undefined vector.
  const auto all = static_cast<__mmask8>(0xFF);
  const std::size_t count = ANa + ANb;
  // For an operand B of up to kMulSpreadCopiesUpTo limbs and enough rows to
  // pay for them, eight copies of it shifted by 0 to 7 words, in the
  // caller's scratch, make every load of the loop a whole aligned line (no
  // line splits): copy s holds AB[t + s - kMulSpreadPad] at t.
  const bool aligned = AScratch != nullptr && ANb <= kMulSpreadCopiesUpTo && ANa >= 64;
  const std::size_t kShiftedWords = mul_spread_copy_words(ANb);
  std::uint64_t* const shifted =
      aligned ? AScratch + ((8 - (reinterpret_cast<std::uintptr_t>(AScratch) / 8) % 8) % 8) : nullptr;
  if (aligned) {
    // Readable from AB[-kMulSpreadPad] to AB[ANb + kMulSpreadPad - 1]:
    // lines that reach past it are loaded under a mask (zeros there).
    const std::uint64_t* const first = AB - kMulSpreadPad;
    const std::size_t readable = ANb + 2 * kMulSpreadPad;
    for (std::size_t sft = 0; sft < 8; ++sft) {
      std::uint64_t* copy = shifted + sft * kShiftedWords;
      for (std::size_t t = 0; t < ANb + 2 * kMulSpreadPad + 8; t += 8) {
        const std::size_t from = t + sft;
        const std::size_t left = from < readable ? readable - from : 0;
        const auto m = static_cast<__mmask8>(left >= 8 ? 0xFFU : (1U << left) - 1U);
        _mm512_store_si512(copy + t, _mm512_maskz_loadu_epi64(m, first + from));
      }
    }
  }
  __m512i before = _mm512_setzero_si512();
  for (std::size_t c = 0; c < count; c += 32) {
    // Rows that reach columns [c, c + 32) of the product.
    const std::size_t r0 = c + 1 > ANb ? c + 1 - ANb : 0;
    const std::size_t r1 = c + 32 < ANa ? c + 32 : ANa;
    __m512i l0 = _mm512_setzero_si512(), l1 = l0, l2 = l0, l3 = l0;
    __m512i h0 = l0, h1 = l0, h2 = l0, h3 = l0;
    // Column c - r + 8k of the inner operand, eight words from there.
    const auto line = [&](std::size_t ARow) {
      return aligned ? shifted + ((c - ARow) & 7) * kShiftedWords + ((c - ARow + kMulSpreadPad) & ~std::size_t{7})
                     : AB + c - ARow;
    };
#define QORVAN_FOLD()                                              \
  do {                                                             \
    h0 = _mm512_add_epi64(h0, _mm512_maskz_srli_epi64(all, l0, 32)); \
    h1 = _mm512_add_epi64(h1, _mm512_maskz_srli_epi64(all, l1, 32)); \
    h2 = _mm512_add_epi64(h2, _mm512_maskz_srli_epi64(all, l2, 32)); \
    h3 = _mm512_add_epi64(h3, _mm512_maskz_srli_epi64(all, l3, 32)); \
    l0 = _mm512_and_si512(l0, mask);                               \
    l1 = _mm512_and_si512(l1, mask);                               \
    l2 = _mm512_and_si512(l2, mask);                               \
    l3 = _mm512_and_si512(l3, mask);                               \
  } while (false)
    std::size_t g = r0;
    // Blocks of 32 rows as four rows 8 apart at a time: row r + 8m meets
    // accumulator k at the line of row r for k - m, so seven lines serve
    // sixteen products (one line and one product per accumulator and row
    // otherwise). Each lane gains 16 products between folds.
    for (; g + 32 <= r1; g += 32) {
      for (std::size_t half = 0; half < 8; half += 4) {
        for (std::size_t j = half; j < half + 4; ++j) {
          const std::size_t r = g + j;
          const __m512i a0 = _mm512_set1_epi64(static_cast<long long>(A[r]));
          const __m512i a1 = _mm512_set1_epi64(static_cast<long long>(A[r + 8]));
          const __m512i a2 = _mm512_set1_epi64(static_cast<long long>(A[r + 16]));
          const __m512i a3 = _mm512_set1_epi64(static_cast<long long>(A[r + 24]));
          const std::uint64_t* b = line(r);
          const __m512i m3 = _mm512_loadu_si512(b - 24), m2 = _mm512_loadu_si512(b - 16);
          const __m512i m1 = _mm512_loadu_si512(b - 8), v0 = _mm512_loadu_si512(b);
          const __m512i v1 = _mm512_loadu_si512(b + 8), v2 = _mm512_loadu_si512(b + 16);
          const __m512i v3 = _mm512_loadu_si512(b + 24);
          l0 = _mm512_add_epi64(_mm512_add_epi64(l0, QORVAN_MUL8(a0, v0)),
                                _mm512_add_epi64(QORVAN_MUL8(a1, m1), _mm512_add_epi64(QORVAN_MUL8(a2, m2), QORVAN_MUL8(a3, m3))));
          l1 = _mm512_add_epi64(_mm512_add_epi64(l1, QORVAN_MUL8(a0, v1)),
                                _mm512_add_epi64(QORVAN_MUL8(a1, v0), _mm512_add_epi64(QORVAN_MUL8(a2, m1), QORVAN_MUL8(a3, m2))));
          l2 = _mm512_add_epi64(_mm512_add_epi64(l2, QORVAN_MUL8(a0, v2)),
                                _mm512_add_epi64(QORVAN_MUL8(a1, v1), _mm512_add_epi64(QORVAN_MUL8(a2, v0), QORVAN_MUL8(a3, m1))));
          l3 = _mm512_add_epi64(_mm512_add_epi64(l3, QORVAN_MUL8(a0, v3)),
                                _mm512_add_epi64(QORVAN_MUL8(a1, v2), _mm512_add_epi64(QORVAN_MUL8(a2, v1), QORVAN_MUL8(a3, v0))));
        }
        QORVAN_FOLD();
      }
    }
    // The rows left, one at a time, folded every 18.
    for (; g < r1; g += 18) {
      const std::size_t g1 = g + 18 < r1 ? g + 18 : r1;
      for (std::size_t r = g; r < g1; ++r) {
        const __m512i a = _mm512_set1_epi64(static_cast<long long>(A[r]));
        const std::uint64_t* b = line(r);
        l0 = _mm512_add_epi64(l0, QORVAN_MUL8(a, _mm512_loadu_si512(b)));
        l1 = _mm512_add_epi64(l1, QORVAN_MUL8(a, _mm512_loadu_si512(b + 8)));
        l2 = _mm512_add_epi64(l2, QORVAN_MUL8(a, _mm512_loadu_si512(b + 16)));
        l3 = _mm512_add_epi64(l3, QORVAN_MUL8(a, _mm512_loadu_si512(b + 24)));
      }
      QORVAN_FOLD();
    }
#undef QORVAN_FOLD
    const __m512i o0 = mul_spread_divide_avx512(l0, h0, before);
    const __m512i o1 = mul_spread_divide_avx512(l1, h1, before);
    const __m512i o2 = mul_spread_divide_avx512(l2, h2, before);
    const __m512i o3 = mul_spread_divide_avx512(l3, h3, before);
    if (c + 32 <= count) {
      _mm512_storeu_si512(AOut + c, o0);
      _mm512_storeu_si512(AOut + c + 8, o1);
      _mm512_storeu_si512(AOut + c + 16, o2);
      _mm512_storeu_si512(AOut + c + 24, o3);
    } else {  // the last columns under masks
      const __m512i outs[4] = {o0, o1, o2, o3};
      for (std::size_t v = 0; v < 4 && c + 8 * v < count; ++v) {
        const std::size_t left = count - (c + 8 * v);
        const auto m = static_cast<__mmask8>(left >= 8 ? 0xFFU : (1U << left) - 1U);
        _mm512_mask_storeu_epi64(AOut + c + 8 * v, m, outs[v]);
      }
    }
  }
#undef QORVAN_MUL8
}

#endif

/// The signature every form of mul_spread shares.
using MulSpreadFn = void (*)(std::uint64_t*, const std::uint32_t*, std::size_t, const std::uint64_t*, std::size_t,
                             std::uint64_t*) noexcept;

/// The platform form of mul_spread that runs here, chosen once, or null
/// where there is none (callers then keep to the column kernel, which is
/// faster than this twin); safe from any number of threads.
inline MulSpreadFn mul_spread_platform_kernel() noexcept {
#if QORVAN_MUL_SPREAD_AVX512
  static const MulSpreadFn chosen = mul_spread_has_avx512() ? &mul_spread_avx512 : nullptr;
  return chosen;
#else
  return nullptr;
#endif
}

}  // namespace qorvan::rtl_internal

#endif
