// The tolerance comparisons are defined inline in their header. Every library
// object that includes it emits the exported out-of-line copies (see
// QORVAN_NUMERIC_KEEP_COPY there); this one makes sure at least one does.
#include "qorvan/numeric/MathUtils.hpp"
