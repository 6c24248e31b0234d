#ifndef QORVAN_SRC_RTL_INTERNAL_SELECTSTEP_HPP
#define QORVAN_SRC_RTL_INTERNAL_SELECTSTEP_HPP

// One step of a branch-free binary search: a comparison of one item with the
// value searched for selects three indexes at once. The platform variant is
// inline assembly for x86-64 (GCC and Clang); the portable twin is plain C++
// that gives the same result on every input. With QORVAN_PORTABLE_KERNELS
// defined, only the twin is compiled.
#include <cstdint>
#include <type_traits>

namespace qorvan::rtl_internal {

/// When AItem satisfies the comparison (AItem > AValue if AStrict, else
/// AItem >= AValue; false when either is NaN), ALo, AN and AMid take the
/// values of the "true" outcome, else they keep theirs. T is std::int32_t or
/// double. Portable: compilers may turn these selections into jumps.
template <bool AStrict, typename T>
inline void select_step_portable(T AItem, T AValue, std::int32_t& ALo, std::int32_t ALoTrue,
                                 std::int32_t& AN, std::int32_t ANTrue, std::int32_t& AMid,
                                 std::int32_t AMidTrue) noexcept {
  static_assert(std::is_same_v<T, std::int32_t> || std::is_same_v<T, double>,
                "select_step: std::int32_t or double");
  const bool take = AStrict ? AItem > AValue : AItem >= AValue;
  ALo = take ? ALoTrue : ALo;
  AN = take ? ANTrue : AN;
  AMid = take ? AMidTrue : AMid;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && \
    !defined(QORVAN_PORTABLE_KERNELS)

/// Whether select_step is the platform variant (false: the portable twin).
inline constexpr bool kSelectStepPlatform = true;

/// select_step_portable as one compare and three conditional moves on its
/// flags, so random queries cost no mispredicted jumps. For doubles
/// (ucomisd) a NaN sets CF and ZF, so "a" and "ae" are false, as the
/// ordered relations are.
template <bool AStrict, typename T>
inline void select_step(T AItem, T AValue, std::int32_t& ALo, std::int32_t ALoTrue,
                        std::int32_t& AN, std::int32_t ANTrue, std::int32_t& AMid,
                        std::int32_t AMidTrue) noexcept {
#define QORVAN_SELECT_STEP(ACompare, ACondition, AItemKind)                              \
  __asm__(ACompare " %[v], %[item]\n\t"                                                   \
          "cmov" ACondition " %[lt], %[lo]\n\t"                                           \
          "cmov" ACondition " %[nt], %[n]\n\t"                                            \
          "cmov" ACondition " %[mt], %[mid]"                                               \
          : [lo] "+r"(ALo), [n] "+r"(AN), [mid] "+r"(AMid)                                 \
          : [item] AItemKind(AItem), [v] AItemKind(AValue), [lt] "r"(ALoTrue),             \
            [nt] "r"(ANTrue), [mt] "r"(AMidTrue)                                           \
          : "cc")
  if constexpr (std::is_same_v<T, double>) {
    if constexpr (AStrict) {
      QORVAN_SELECT_STEP("ucomisd", "a", "x");
    } else {
      QORVAN_SELECT_STEP("ucomisd", "ae", "x");
    }
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    if constexpr (AStrict) {
      QORVAN_SELECT_STEP("cmpl", "g", "r");
    } else {
      QORVAN_SELECT_STEP("cmpl", "ge", "r");
    }
  } else {
    static_assert(std::is_same_v<T, void>, "select_step: std::int32_t or double");
  }
#undef QORVAN_SELECT_STEP
}

#else

/// Whether select_step is the platform variant (false: the portable twin).
inline constexpr bool kSelectStepPlatform = false;

/// select_step_portable (no platform variant for this target or build).
template <bool AStrict, typename T>
inline void select_step(T AItem, T AValue, std::int32_t& ALo, std::int32_t ALoTrue,
                        std::int32_t& AN, std::int32_t ANTrue, std::int32_t& AMid,
                        std::int32_t AMidTrue) noexcept {
  select_step_portable<AStrict>(AItem, AValue, ALo, ALoTrue, AN, ANTrue, AMid, AMidTrue);
}

#endif

}  // namespace qorvan::rtl_internal

#endif
