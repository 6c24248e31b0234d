#ifndef QORVAN_RTL_WRAP_HPP
#define QORVAN_RTL_WRAP_HPP

#include <cstdint>

#include "qorvan/rtl/Exceptions.hpp"

namespace qorvan::rtl {

// Two's-complement wrap-around arithmetic. The operations compute in the
// unsigned type of the same width, where overflow is defined, and convert
// back (a modular conversion since C++20), so they never overflow a signed
// type.

/// A + B modulo 2^32.
[[nodiscard]] constexpr std::int32_t WrapAdd(std::int32_t A, std::int32_t B) noexcept {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(A) + static_cast<std::uint32_t>(B));
}
/// A - B modulo 2^32.
[[nodiscard]] constexpr std::int32_t WrapSub(std::int32_t A, std::int32_t B) noexcept {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(A) - static_cast<std::uint32_t>(B));
}
/// A * B modulo 2^32.
[[nodiscard]] constexpr std::int32_t WrapMul(std::int32_t A, std::int32_t B) noexcept {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(A) * static_cast<std::uint32_t>(B));
}
/// -A modulo 2^32 (the minimum stays the minimum).
[[nodiscard]] constexpr std::int32_t WrapNeg(std::int32_t A) noexcept {
  return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(A));
}
/// A + B modulo 2^64.
[[nodiscard]] constexpr std::int64_t WrapAdd(std::int64_t A, std::int64_t B) noexcept {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(A) + static_cast<std::uint64_t>(B));
}
/// A - B modulo 2^64.
[[nodiscard]] constexpr std::int64_t WrapSub(std::int64_t A, std::int64_t B) noexcept {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(A) - static_cast<std::uint64_t>(B));
}
/// A * B modulo 2^64.
[[nodiscard]] constexpr std::int64_t WrapMul(std::int64_t A, std::int64_t B) noexcept {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(A) * static_cast<std::uint64_t>(B));
}
/// -A modulo 2^64 (the minimum stays the minimum).
[[nodiscard]] constexpr std::int64_t WrapNeg(std::int64_t A) noexcept {
  return static_cast<std::int64_t>(std::uint64_t{0} - static_cast<std::uint64_t>(A));
}
/// The low 32 bits of a 64-bit value, as a signed 32-bit value.
[[nodiscard]] constexpr std::int32_t WrapTo32(std::int64_t A) noexcept {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(A)));
}

/// Truncating division defined for every input: a zero divisor raises
/// EDivByZero, and the one overflowing quotient (minimum / -1) wraps to the
/// minimum.
template <typename I>
[[nodiscard]] constexpr I WrapDiv(I A, I B) {
  if (B == 0) throw EDivByZero();
  if (B == -1) return WrapNeg(A);
  return static_cast<I>(A / B);
}
/// Remainder of WrapDiv (sign of the dividend); minimum mod -1 is 0.
template <typename I>
[[nodiscard]] constexpr I WrapMod(I A, I B) {
  if (B == 0) throw EDivByZero();
  if (B == -1) return 0;
  return static_cast<I>(A % B);
}

}  // namespace qorvan::rtl

#endif
