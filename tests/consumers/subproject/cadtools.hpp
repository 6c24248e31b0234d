#ifndef CADTOOLS_HPP
#define CADTOOLS_HPP

#include <string>

#include "qorvan/CADUtils.hpp"

namespace cadtools {

// Sign of a - b with tolerance tol, and its text to two significant digits.
int compare(double a, double b, double tol);
std::string text(double value);

}  // namespace cadtools

#endif
