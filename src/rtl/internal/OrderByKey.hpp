#ifndef QORVAN_SRC_RTL_INTERNAL_ORDERBYKEY_HPP
#define QORVAN_SRC_RTL_INTERNAL_ORDERBYKEY_HPP

// Puts two pointers in key order without a jump: a comparison of two double
// keys decides whether the pointers swap. Where the outcome is random (two
// trees of a heap being linked), a jump mispredicts half the time. The
// platform variant is inline assembly for x86-64 (GCC and Clang); the
// portable twin is plain C++ that gives the same result on every input.
// With QORVAN_PORTABLE_KERNELS defined, only the twin is compiled.

namespace qorvan::rtl_internal {

/// Swaps AFirst and ASecond unless ASecondKey > AFirstKey (so they also swap
/// on equal keys and when either key is NaN). Afterwards AFirst is the one
/// whose key was not strictly greater. Portable: compilers may turn the
/// selection into a jump.
template <typename T>
inline void order_by_key_portable(double AFirstKey, double ASecondKey, T*& AFirst,
                                  T*& ASecond) noexcept {
  const bool keep = ASecondKey > AFirstKey;
  T* const first = keep ? AFirst : ASecond;
  T* const second = keep ? ASecond : AFirst;
  AFirst = first;
  ASecond = second;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && \
    !defined(QORVAN_PORTABLE_KERNELS)

/// Whether order_by_key is the platform variant (false: the portable twin).
inline constexpr bool kOrderByKeyPlatform = true;

/// order_by_key_portable as one compare and two conditional moves. ucomisd
/// sets CF or ZF when the second key is below, equal or unordered ("be"),
/// exactly the cases that are not "second greater".
template <typename T>
inline void order_by_key(double AFirstKey, double ASecondKey, T*& AFirst, T*& ASecond) noexcept {
  T* const first = AFirst;
  __asm__(
      "ucomisd %[k1], %[k2]\n\t"
      "cmovbe %[s], %[f]\n\t"
      "cmovbe %[old], %[s]"
      : [f] "+&r"(AFirst), [s] "+&r"(ASecond)
      : [k1] "x"(AFirstKey), [k2] "x"(ASecondKey), [old] "r"(first)
      : "cc");
}

#else

/// Whether order_by_key is the platform variant (false: the portable twin).
inline constexpr bool kOrderByKeyPlatform = false;

/// order_by_key_portable (no platform variant for this target or build).
template <typename T>
inline void order_by_key(double AFirstKey, double ASecondKey, T*& AFirst, T*& ASecond) noexcept {
  order_by_key_portable(AFirstKey, ASecondKey, AFirst, ASecond);
}

#endif

}  // namespace qorvan::rtl_internal

#endif
