#ifndef QORVAN_SRC_FRAME_PACKAGESTATE_HPP
#define QORVAN_SRC_FRAME_PACKAGESTATE_HPP

// Internal access to the module's start-up state (hidden: not part of the
// exported surface).
#include <cstdint>

namespace qorvan::frame_internal {

/// The value at which a nesting counter saturates: 2^31 start-ups
/// outstanding at once. A counter that reaches it stays there.
inline constexpr std::int32_t kNestingPinned = INT32_MIN;

/// Sets the nesting counter of every own unit-table entry and the count of
/// unmatched Initialize calls to AValue, without running any routine. For
/// tests that take the counters to their limits without 2^31 real calls;
/// the caller keeps the formatter's tables consistent with AValue.
void set_unit_nesting(std::int32_t AValue) noexcept;

}  // namespace qorvan::frame_internal

#endif
