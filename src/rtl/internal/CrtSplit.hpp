#ifndef QORVAN_SRC_RTL_INTERNAL_CRTSPLIT_HPP
#define QORVAN_SRC_RTL_INTERNAL_CRTSPLIT_HPP

// The Chinese-remainder join of the big-number transforms, per coefficient:
// from the residues r1 (mod p1) and r2 (mod p2 < p1 < 2 p2, both below 2^62,
// p2 = 1 mod 2^32), u = (r2 - r1) p1^-1 mod p2 and x = u p1 + r1, whose
// three digits in base K = 10^15 or 10^16 are added into the columns
// C[i], C[i + 1], C[i + 2]. Only 64-bit integer steps. The platform form
// (AVX-512 F and DQ, under the conditions of NttPass.hpp, chosen at run
// time) computes eight coefficients at a time; its quotients by the
// constants come from a double estimate corrected by one step each way, so
// they equal the twin's, and the columns get the same sums. With
// QORVAN_PORTABLE_KERNELS defined, only the twin is compiled.
#include <cstddef>
#include <cstdint>

#include "rtl/internal/NttPass.hpp"
#include "rtl/internal/NttPointwise.hpp"

namespace qorvan::rtl_internal {

/// The constants of a join: p2 with p2^-1 mod 2^64, Inv = p1^-1 mod p2 in
/// Montgomery form (R = 2^64), the digit base K = 10^8 Hi (Hi = 10^7 or
/// 10^8), p1 = A K + B, B = B1 10^8 + B0, and KHi2 = K / Hi^2.
struct CrtSplit {
  std::uint64_t P1, P2, P2Inv, Inv;
  std::uint64_t K, Hi, A, B, B1, B0, KHi2;
};

/// Coefficients [0, ACount) into the columns AColumns[0, ACount + 2), which
/// must each stay below 2^64 - 3 K.
inline void crt_split_portable(const std::uint64_t* AR1, const std::uint64_t* AR2, std::size_t ACount,
                               std::uint64_t* AColumns, const CrtSplit& S) noexcept {
  for (std::size_t i = 0; i < ACount; ++i) {
    const std::uint64_t r1 = AR1[i];
    const std::uint64_t r1_mod_p2 = r1 >= S.P2 ? r1 - S.P2 : r1;
    const std::uint64_t d = AR2[i] >= r1_mod_p2 ? AR2[i] - r1_mod_p2 : AR2[i] - r1_mod_p2 + S.P2;
    const std::uint64_t u = ntt_pointwise::mont_full(d, S.Inv, S.P2, S.P2Inv);
    // x = u p1 + r1 = (u1 K + u0)(A K + B) + r1, with u0 B < 10^32 taken in
    // halves of 8 digits: u0 = v1 10^8 + v0, B = B1 10^8 + B0.
    const std::uint64_t u1 = u / S.K;  // u < p2, so u1 <= p2 / K
    const std::uint64_t u0 = u - u1 * S.K;
    const std::uint64_t v1 = u0 / 100000000;  // v1 < Hi
    const std::uint64_t v0 = u0 - v1 * 100000000;
    const std::uint64_t mid = v1 * S.B0 + v0 * S.B1;  // < 2 K, at 10^8
    const std::uint64_t mid_hi = mid / S.Hi;
    const std::uint64_t low = v0 * S.B0 + (mid - mid_hi * S.Hi) * 100000000 + r1;  // < 4.7 10^18
    const std::uint64_t carry0 = low / S.K;
    const std::uint64_t next = u1 * S.B + u0 * S.A + v1 * S.B1 * S.KHi2 + mid_hi + carry0;  // < 9.3 10^18
    const std::uint64_t carry1 = next / S.K;
    AColumns[i] += low - carry0 * S.K;
    AColumns[i + 1] += next - carry1 * S.K;
    AColumns[i + 2] += u1 * S.A + carry1;
  }
}

#if QORVAN_NTT_PASS_AVX2

#if defined(__GNUC__) && !defined(__clang__)  // see NttPass.hpp
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

/// crt_split_portable, eight coefficients at a time; call it only where
/// ntt_pass_has_avx512() holds.
QORVAN_NTT_TARGET_AVX512 inline void crt_split_avx512(const std::uint64_t* AR1, const std::uint64_t* AR2,
                                                      std::size_t ACount, std::uint64_t* AColumns,
                                                      const CrtSplit& S) noexcept {
  using namespace ntt_pass;  // divmod8 by constant divisors, every quotient below 2^40
  if ((S.P2 & 0xffffffffu) != 1) {
    crt_split_portable(AR1, AR2, ACount, AColumns, S);
    return;
  }
  const Lanes8 L = lanes8(S.P2, S.P2Inv);
  const __m512i p2 = L.P;
  const __m512i inv = _mm512_set1_epi64(static_cast<long long>(S.Inv));
  const __m512i k = _mm512_set1_epi64(static_cast<long long>(S.K));
  const __m512i e8 = _mm512_set1_epi64(100000000);
  const __m512i hi = _mm512_set1_epi64(static_cast<long long>(S.Hi));
  const __m512i a = _mm512_set1_epi64(static_cast<long long>(S.A));
  const __m512i b = _mm512_set1_epi64(static_cast<long long>(S.B));
  const __m512i b1 = _mm512_set1_epi64(static_cast<long long>(S.B1));
  const __m512i b0 = _mm512_set1_epi64(static_cast<long long>(S.B0));
  const __m512i b1k = _mm512_set1_epi64(static_cast<long long>(S.B1 * S.KHi2));
  const __m512d inv_k = _mm512_set1_pd(1.0 / static_cast<double>(S.K));
  const __m512d inv_e8 = _mm512_set1_pd(1e-8);
  const __m512d inv_hi = _mm512_set1_pd(1.0 / static_cast<double>(S.Hi));
  std::size_t i = 0;
  for (; i + 8 <= ACount; i += 8) {
    const __m512i r1 = load8(AR1 + i);
    const __m512i r1_mod_p2 = _mm512_min_epu64(r1, _mm512_sub_epi64(r1, p2));  // r1 < 2 p2
    const __m512i r2 = load8(AR2 + i);
    __m512i d = _mm512_sub_epi64(r2, r1_mod_p2);
    d = _mm512_mask_add_epi64(d, _mm512_cmplt_epu64_mask(r2, r1_mod_p2), d, p2);
    const __m512i u = ntt_pointwise::reduce1_8(mont_lazy8(d, inv, L), p2);
    __m512i u0, v0, mid_lo, low_digit, next_digit;
    const __m512i u1 = divmod8(u, k, inv_k, u0);
    const __m512i v1 = divmod8(u0, e8, inv_e8, v0);
    const __m512i mid = _mm512_add_epi64(_mm512_mullo_epi64(v1, b0), _mm512_mullo_epi64(v0, b1));
    const __m512i mid_hi = divmod8(mid, hi, inv_hi, mid_lo);
    const __m512i low =
        _mm512_add_epi64(_mm512_add_epi64(_mm512_mullo_epi64(v0, b0), _mm512_mullo_epi64(mid_lo, e8)), r1);
    const __m512i carry0 = divmod8(low, k, inv_k, low_digit);
    const __m512i next = _mm512_add_epi64(
        _mm512_add_epi64(_mm512_mullo_epi64(u1, b), _mm512_mullo_epi64(u0, a)),
        _mm512_add_epi64(_mm512_mullo_epi64(v1, b1k), _mm512_add_epi64(mid_hi, carry0)));
    const __m512i carry1 = divmod8(next, k, inv_k, next_digit);
    const __m512i top = _mm512_add_epi64(_mm512_mullo_epi64(u1, a), carry1);
    store8(AColumns + i, _mm512_add_epi64(load8(AColumns + i), low_digit));
    store8(AColumns + i + 1, _mm512_add_epi64(load8(AColumns + i + 1), next_digit));
    store8(AColumns + i + 2, _mm512_add_epi64(load8(AColumns + i + 2), top));
  }
  crt_split_portable(AR1 + i, AR2 + i, ACount - i, AColumns + i, S);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif

/// Whether a platform form of the join is compiled (false: the portable
/// twin only).
inline constexpr bool kCrtSplitPlatform = QORVAN_NTT_PASS_AVX2 != 0;

using CrtSplitFn = void (*)(const std::uint64_t*, const std::uint64_t*, std::size_t, std::uint64_t*,
                            const CrtSplit&) noexcept;

/// The fastest form that runs here, chosen once; safe from any number of
/// threads.
inline CrtSplitFn crt_split_kernel() noexcept {
#if QORVAN_NTT_PASS_AVX2
  static const CrtSplitFn chosen = ntt_pass_has_avx512() ? &crt_split_avx512 : &crt_split_portable;
  return chosen;
#else
  return &crt_split_portable;
#endif
}

}  // namespace qorvan::rtl_internal

#endif
