#ifndef QORVAN_TREEALGORITHM_HPP
#define QORVAN_TREEALGORITHM_HPP

// Unit TreeAlgorithm: size-balanced order-statistic trees and a Fibonacci heap.
#include "qorvan/errors/Messages.hpp"
#include "qorvan/rtl/Rtl.hpp"
#include "qorvan/trees/FHeap.hpp"
#include "qorvan/trees/SBTree.hpp"
#include "qorvan/trees/SBTreeFloatKey.hpp"
#include "qorvan/trees/SBTreeIntKey.hpp"

#endif
