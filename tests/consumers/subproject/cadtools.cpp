/*
 * Wraps the library's tolerant comparison and two-digit formatting in two plain functions for the
 * consumer programs.
 */
#include "cadtools.hpp"

namespace cadtools {

int compare(double a, double b, double tol) {
  return qorvan::CADUtils::TMathUtils::CompareFloat(a, b, tol);
}

std::string text(double value) {
  const qorvan::CADUtils::TDoubleFormatter formatter;
  return formatter.FormatDoubleBySignificantDigits(value, 2);
}

}  // namespace cadtools
