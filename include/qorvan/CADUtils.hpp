#ifndef QORVAN_CADUTILS_HPP
#define QORVAN_CADUTILS_HPP

// Unit CADUtils: tolerance comparisons and numeric helpers, interval sets, exact double formatting, diagnostic output, the event timer.
#include "qorvan/errors/Errors.hpp"
#include "qorvan/errors/Messages.hpp"
#include "qorvan/numeric/Intervals.hpp"
#include "qorvan/numeric/MathUtils.hpp"
#include "qorvan/numtext/Cerr.hpp"
#include "qorvan/numtext/DoubleFormatter.hpp"
#include "qorvan/rtl/Rtl.hpp"
#include "qorvan/timing/EventTimer.hpp"

#endif
