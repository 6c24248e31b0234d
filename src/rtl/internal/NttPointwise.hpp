#ifndef QORVAN_SRC_RTL_INTERNAL_NTTPOINTWISE_HPP
#define QORVAN_SRC_RTL_INTERNAL_NTTPOINTWISE_HPP

// Element-wise Montgomery products (R = 2^64) modulo a prime p < 2^62 of
// the big-number transforms: by a table (the first forward stage over a
// zero upper half), by a constant (the inverse's scale), and of two
// transforms (the pointwise products, alone or added to a sum). The
// platform form (AVX2, under the conditions of NttPass.hpp, chosen at run
// time) computes four values at a time with the same integer steps as the
// portable twin, so both give the same values, and an AVX-512 form eight
// at a time where that runs. They need p = 1 mod 2^32 and pass other
// primes to the twin. With QORVAN_PORTABLE_KERNELS defined,
// only the twin is compiled.
#include <cstddef>
#include <cstdint>

#include "rtl/internal/NttPass.hpp"

namespace qorvan::rtl_internal {

namespace ntt_pointwise {

/// A B R^-1 mod p, fully reduced, for A B < p 2^64: the lazy product
/// (in (0, 2p)) less p where it reaches p.
inline std::uint64_t mont_full(std::uint64_t A, std::uint64_t B, std::uint64_t P, std::uint64_t PInv) noexcept {
  const std::uint64_t r = ntt_pass::mont_lazy(A, B, P, PInv);
  return r >= P ? r - P : r;
}

/// A + B mod p for A, B < p.
inline std::uint64_t add_full(std::uint64_t A, std::uint64_t B, std::uint64_t P) noexcept {
  const std::uint64_t s = A + B;
  return s >= P ? s - P : s;
}

}  // namespace ntt_pointwise

/// AOut[j] = AIn[j] ATable[j] R^-1 mod p, lazy (in (0, 2p)), for j < ACount;
/// AIn[j] ATable[j] < p 2^64.
inline void ntt_twist_portable(std::uint64_t* AOut, const std::uint64_t* AIn, const std::uint64_t* ATable,
                               std::size_t ACount, std::uint64_t P, std::uint64_t PInv) noexcept {
  for (std::size_t j = 0; j < ACount; ++j) AOut[j] = ntt_pass::mont_lazy(AIn[j], ATable[j], P, PInv);
}

/// A[j] = A[j] AFactor R^-1 mod p, fully reduced, for j < ACount;
/// A[j] AFactor < p 2^64.
inline void ntt_scale_portable(std::uint64_t* A, std::size_t ACount, std::uint64_t AFactor, std::uint64_t P,
                               std::uint64_t PInv) noexcept {
  for (std::size_t j = 0; j < ACount; ++j) A[j] = ntt_pointwise::mont_full(A[j], AFactor, P, PInv);
}

/// R[j] = A[j] B[j] R^-1 mod p (AAdd false) or R[j] + that (AAdd true, R[j]
/// < p), fully reduced, for j < ACount; A[j] B[j] < p 2^64. R may be A or B.
inline void ntt_product_portable(std::uint64_t* R, const std::uint64_t* A, const std::uint64_t* B,
                                 std::size_t ACount, bool AAdd, std::uint64_t P, std::uint64_t PInv) noexcept {
  using ntt_pointwise::add_full;
  using ntt_pointwise::mont_full;
  if (AAdd) {
    for (std::size_t j = 0; j < ACount; ++j) R[j] = add_full(R[j], mont_full(A[j], B[j], P, PInv), P);
  } else {
    for (std::size_t j = 0; j < ACount; ++j) R[j] = mont_full(A[j], B[j], P, PInv);
  }
}

#if QORVAN_NTT_PASS_AVX2

namespace ntt_pointwise {

/// Four lanes of "less p where it reaches p", for A < 2p < 2^63: A - p is
/// negative as a signed value exactly when A < p, and then A stays.
__attribute__((target("avx2"))) inline __m256i reduce1_4(__m256i A, __m256i P) noexcept {
  const __m256i d = _mm256_sub_epi64(A, P);
  return _mm256_castpd_si256(
      _mm256_blendv_pd(_mm256_castsi256_pd(d), _mm256_castsi256_pd(A), _mm256_castsi256_pd(d)));
}

}  // namespace ntt_pointwise

/// ntt_twist_portable, four j at a time; call it only where
/// ntt_pass_has_avx2() holds.
__attribute__((target("avx2"))) inline void ntt_twist_avx2(std::uint64_t* AOut, const std::uint64_t* AIn,
                                                           const std::uint64_t* ATable, std::size_t ACount,
                                                           std::uint64_t P, std::uint64_t PInv) noexcept {
  using namespace ntt_pass;
  if ((P & 0xffffffffu) != 1) {
    ntt_twist_portable(AOut, AIn, ATable, ACount, P, PInv);
    return;
  }
  const Lanes L = lanes(NttStages{nullptr, P, PInv});
  std::size_t j = 0;
  for (; j + 4 <= ACount; j += 4) store4(AOut + j, mont_lazy4(load4(AIn + j), load4(ATable + j), L));
  ntt_twist_portable(AOut + j, AIn + j, ATable + j, ACount - j, P, PInv);
}

/// ntt_scale_portable, four j at a time; call it only where
/// ntt_pass_has_avx2() holds.
__attribute__((target("avx2"))) inline void ntt_scale_avx2(std::uint64_t* A, std::size_t ACount,
                                                           std::uint64_t AFactor, std::uint64_t P,
                                                           std::uint64_t PInv) noexcept {
  using namespace ntt_pass;
  if ((P & 0xffffffffu) != 1) {
    ntt_scale_portable(A, ACount, AFactor, P, PInv);
    return;
  }
  const Lanes L = lanes(NttStages{nullptr, P, PInv});
  const __m256i f = _mm256_set1_epi64x(static_cast<long long>(AFactor));
  std::size_t j = 0;
  for (; j + 4 <= ACount; j += 4) store4(A + j, ntt_pointwise::reduce1_4(mont_lazy4(load4(A + j), f, L), L.P));
  ntt_scale_portable(A + j, ACount - j, AFactor, P, PInv);
}

/// ntt_product_portable, four j at a time; call it only where
/// ntt_pass_has_avx2() holds.
__attribute__((target("avx2"))) inline void ntt_product_avx2(std::uint64_t* R, const std::uint64_t* A,
                                                             const std::uint64_t* B, std::size_t ACount, bool AAdd,
                                                             std::uint64_t P, std::uint64_t PInv) noexcept {
  using namespace ntt_pass;
  using ntt_pointwise::reduce1_4;
  if ((P & 0xffffffffu) != 1) {
    ntt_product_portable(R, A, B, ACount, AAdd, P, PInv);
    return;
  }
  const Lanes L = lanes(NttStages{nullptr, P, PInv});
  std::size_t j = 0;
  if (AAdd) {
    for (; j + 4 <= ACount; j += 4) {
      const __m256i t = reduce1_4(mont_lazy4(load4(A + j), load4(B + j), L), L.P);
      store4(R + j, reduce1_4(_mm256_add_epi64(load4(R + j), t), L.P));
    }
  } else {
    for (; j + 4 <= ACount; j += 4) store4(R + j, reduce1_4(mont_lazy4(load4(A + j), load4(B + j), L), L.P));
  }
  ntt_product_portable(R + j, A + j, B + j, ACount - j, AAdd, P, PInv);
}

#if defined(__GNUC__) && !defined(__clang__)  // see NttPass.hpp
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace ntt_pointwise {

/// Eight lanes of "less p where it reaches p" (the smaller of A and A - p,
/// unsigned), for A < 2p.
QORVAN_NTT_TARGET_AVX512 inline __m512i reduce1_8(__m512i A, __m512i P) noexcept {
  return _mm512_min_epu64(A, _mm512_sub_epi64(A, P));
}

}  // namespace ntt_pointwise

/// ntt_twist_portable, eight j at a time; call it only where
/// ntt_pass_has_avx512() holds.
QORVAN_NTT_TARGET_AVX512 inline void ntt_twist_avx512(std::uint64_t* AOut, const std::uint64_t* AIn,
                                                      const std::uint64_t* ATable, std::size_t ACount,
                                                      std::uint64_t P, std::uint64_t PInv) noexcept {
  using namespace ntt_pass;
  if ((P & 0xffffffffu) != 1) {
    ntt_twist_portable(AOut, AIn, ATable, ACount, P, PInv);
    return;
  }
  const Lanes8 L = lanes8(P, PInv);
  std::size_t j = 0;
  for (; j + 8 <= ACount; j += 8) store8(AOut + j, mont_lazy8(load8(AIn + j), load8(ATable + j), L));
  ntt_twist_portable(AOut + j, AIn + j, ATable + j, ACount - j, P, PInv);
}

/// ntt_scale_portable, eight j at a time; call it only where
/// ntt_pass_has_avx512() holds.
QORVAN_NTT_TARGET_AVX512 inline void ntt_scale_avx512(std::uint64_t* A, std::size_t ACount, std::uint64_t AFactor,
                                                      std::uint64_t P, std::uint64_t PInv) noexcept {
  using namespace ntt_pass;
  if ((P & 0xffffffffu) != 1) {
    ntt_scale_portable(A, ACount, AFactor, P, PInv);
    return;
  }
  const Lanes8 L = lanes8(P, PInv);
  const __m512i f = _mm512_set1_epi64(static_cast<long long>(AFactor));
  std::size_t j = 0;
  for (; j + 8 <= ACount; j += 8) store8(A + j, ntt_pointwise::reduce1_8(mont_lazy8(load8(A + j), f, L), L.P));
  ntt_scale_portable(A + j, ACount - j, AFactor, P, PInv);
}

/// ntt_product_portable, eight j at a time; call it only where
/// ntt_pass_has_avx512() holds.
QORVAN_NTT_TARGET_AVX512 inline void ntt_product_avx512(std::uint64_t* R, const std::uint64_t* A,
                                                        const std::uint64_t* B, std::size_t ACount, bool AAdd,
                                                        std::uint64_t P, std::uint64_t PInv) noexcept {
  using namespace ntt_pass;
  using ntt_pointwise::reduce1_8;
  if ((P & 0xffffffffu) != 1) {
    ntt_product_portable(R, A, B, ACount, AAdd, P, PInv);
    return;
  }
  const Lanes8 L = lanes8(P, PInv);
  std::size_t j = 0;
  if (AAdd) {
    for (; j + 8 <= ACount; j += 8) {
      const __m512i t = reduce1_8(mont_lazy8(load8(A + j), load8(B + j), L), L.P);
      store8(R + j, reduce1_8(_mm512_add_epi64(load8(R + j), t), L.P));
    }
  } else {
    for (; j + 8 <= ACount; j += 8) store8(R + j, reduce1_8(mont_lazy8(load8(A + j), load8(B + j), L), L.P));
  }
  ntt_product_portable(R + j, A + j, B + j, ACount - j, AAdd, P, PInv);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif

/// Whether a platform form of these products is compiled (false: the
/// portable twin only).
inline constexpr bool kNttPointwisePlatform = QORVAN_NTT_PASS_AVX2 != 0;

using NttTwistFn = void (*)(std::uint64_t*, const std::uint64_t*, const std::uint64_t*, std::size_t, std::uint64_t,
                            std::uint64_t) noexcept;
using NttScaleFn = void (*)(std::uint64_t*, std::size_t, std::uint64_t, std::uint64_t, std::uint64_t) noexcept;
using NttProductFn = void (*)(std::uint64_t*, const std::uint64_t*, const std::uint64_t*, std::size_t, bool,
                              std::uint64_t, std::uint64_t) noexcept;

/// The fastest forms that run here, chosen once; safe from any number of
/// threads.
inline NttTwistFn ntt_twist_kernel() noexcept {
#if QORVAN_NTT_PASS_AVX2
  static const NttTwistFn chosen = ntt_pass_has_avx512() ? &ntt_twist_avx512
                                 : ntt_pass_has_avx2()   ? &ntt_twist_avx2
                                                         : &ntt_twist_portable;
  return chosen;
#else
  return &ntt_twist_portable;
#endif
}

inline NttScaleFn ntt_scale_kernel() noexcept {
#if QORVAN_NTT_PASS_AVX2
  static const NttScaleFn chosen = ntt_pass_has_avx512() ? &ntt_scale_avx512
                                 : ntt_pass_has_avx2()   ? &ntt_scale_avx2
                                                         : &ntt_scale_portable;
  return chosen;
#else
  return &ntt_scale_portable;
#endif
}

inline NttProductFn ntt_product_kernel() noexcept {
#if QORVAN_NTT_PASS_AVX2
  static const NttProductFn chosen = ntt_pass_has_avx512() ? &ntt_product_avx512
                                 : ntt_pass_has_avx2()   ? &ntt_product_avx2
                                                         : &ntt_product_portable;
  return chosen;
#else
  return &ntt_product_portable;
#endif
}

}  // namespace qorvan::rtl_internal

#endif
