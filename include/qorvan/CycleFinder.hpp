#ifndef QORVAN_CYCLEFINDER_HPP
#define QORVAN_CYCLEFINDER_HPP

// Unit CycleFinder: directed graphs over integer vertex ids and their strongly connected components.
#include "qorvan/errors/Messages.hpp"
#include "qorvan/graphs/DirectedGraph.hpp"
#include "qorvan/graphs/TarjanComponents.hpp"
#include "qorvan/rtl/Rtl.hpp"

#endif
