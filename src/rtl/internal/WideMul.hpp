#ifndef QORVAN_SRC_RTL_INTERNAL_WIDEMUL_HPP
#define QORVAN_SRC_RTL_INTERNAL_WIDEMUL_HPP

#include <cstdint>

// The platform variant (the compiler's 128-bit integer, or MSVC's _umul128)
// and its portable twin; with QORVAN_PORTABLE_KERNELS defined, only the twin
// is compiled.
#if defined(__SIZEOF_INT128__) && !defined(QORVAN_PORTABLE_KERNELS)
#define QORVAN_WIDE_MUL_INT128 1
#elif defined(_MSC_VER) && !defined(__clang__) && defined(_M_X64) && \
    !defined(QORVAN_PORTABLE_KERNELS)
#define QORVAN_WIDE_MUL_UMUL128 1
#include <intrin.h>
#endif

namespace qorvan::rtl_internal {

/// A 128-bit unsigned value as two 64-bit halves.
struct Uint128 {
  std::uint64_t Hi;
  std::uint64_t Lo;
};

/// The full 128-bit product of two 64-bit values from 32-bit pieces; every
/// compiler, every target.
constexpr Uint128 mul_64x64_portable(std::uint64_t A, std::uint64_t B) noexcept {
  constexpr std::uint64_t kLow = 0xFFFFFFFFU;
  const std::uint64_t a_lo = A & kLow;
  const std::uint64_t a_hi = A >> 32;
  const std::uint64_t b_lo = B & kLow;
  const std::uint64_t b_hi = B >> 32;
  const std::uint64_t p0 = a_lo * b_lo;
  const std::uint64_t p1 = a_lo * b_hi;
  const std::uint64_t p2 = a_hi * b_lo;
  const std::uint64_t p3 = a_hi * b_hi;
  // At most 3 x (2^32 - 1): no overflow.
  const std::uint64_t mid = (p0 >> 32) + (p1 & kLow) + (p2 & kLow);
  return {p3 + (p1 >> 32) + (p2 >> 32) + (mid >> 32), (mid << 32) | (p0 & kLow)};
}

/// The full 128-bit product of two 64-bit values: the compiler's 128-bit
/// integer where it has one (one multiply instruction on 64-bit targets),
/// MSVC's _umul128 on x64, else mul_64x64_portable.
inline Uint128 mul_64x64(std::uint64_t A, std::uint64_t B) noexcept {
#if defined(QORVAN_WIDE_MUL_INT128)
  __extension__ typedef unsigned __int128 wide;
  const wide p = static_cast<wide>(A) * B;
  return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
#elif defined(QORVAN_WIDE_MUL_UMUL128)
  Uint128 r{};
  r.Lo = _umul128(A, B, &r.Hi);
  return r;
#else
  return mul_64x64_portable(A, B);
#endif
}

/// Whether mul_64x64 is a platform variant (false: the portable twin).
#if defined(QORVAN_WIDE_MUL_INT128) || defined(QORVAN_WIDE_MUL_UMUL128)
inline constexpr bool kWideMulPlatform = true;
#else
inline constexpr bool kWideMulPlatform = false;
#endif

}  // namespace qorvan::rtl_internal

#undef QORVAN_WIDE_MUL_INT128
#undef QORVAN_WIDE_MUL_UMUL128

#endif
