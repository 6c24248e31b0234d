#ifndef QORVAN_TREEALGORITHM_HPP
#define QORVAN_TREEALGORITHM_HPP

// Unit TreeAlgorithm: size-balanced order-statistic trees and a Fibonacci heap.
#include "qorvan/frame/Messages.hpp"
#include "qorvan/rtl/Rtl.hpp"

#endif
