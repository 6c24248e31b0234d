#ifndef QORVAN_SRC_NUMERIC_CYCREDUCE_HPP
#define QORVAN_SRC_NUMERIC_CYCREDUCE_HPP

namespace qorvan::numeric_internal {

/// The result of `while (x < 0) x += Sum; while (x >= Sum) x -= Sum;` in
/// IEEE doubles, for Sum > 0 or NaN, without running every step. Raises
/// CADUtils::EParamError (CycIncTooLarge) where a step would not change x.
double cyc_reduce(double x, double Sum);

}  // namespace qorvan::numeric_internal

#endif
