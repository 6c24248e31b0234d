#ifndef QORVAN_CONTAINER_HPP
#define QORVAN_CONTAINER_HPP

// Unit Container: index and flag lists, list equality, sorted-list searches.
#include "qorvan/errors/Errors.hpp"
#include "qorvan/lists/ListExt.hpp"
#include "qorvan/lists/ListUtils.hpp"
#include "qorvan/rtl/Rtl.hpp"

#endif
