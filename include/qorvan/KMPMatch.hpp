#ifndef QORVAN_KMPMATCH_HPP
#define QORVAN_KMPMATCH_HPP

// Unit KMPMatch: tolerance-aware match elements and a sequence matcher.
#include "qorvan/matching/KMPTuple.hpp"
#include "qorvan/matching/SequenceMatcher.hpp"
#include "qorvan/rtl/Rtl.hpp"

#endif
