#ifndef QORVAN_MATHALGO_HPP
#define QORVAN_MATHALGO_HPP

// Unit MathAlgo: knapsack solvers: 0/1, bounded and unbounded.
#include "qorvan/errors/Messages.hpp"
#include "qorvan/knapsack/KnapsackSolver.hpp"
#include "qorvan/rtl/Rtl.hpp"

#endif
