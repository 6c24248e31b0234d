#ifndef QORVAN_TESTS_NUMERIC_COMPAREREFERENCE_HPP
#define QORVAN_TESTS_NUMERIC_COMPAREREFERENCE_HPP

// Plain reference versions of the tolerance comparisons, written from their
// rules one operation at a time, and a table of hard doubles to run any
// implementation against them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace numeric_test {

struct CompareRef {
  static std::int32_t CompareFloat(double V1, double V2, double Tol) {
    const double d = V1 - V2;
    if (d <= -Tol) return -1;
    if (d >= Tol) return 1;
    return 0;
  }
  static bool FloatEquals(double A, double B, double Tol) { return std::fabs(A - B) <= Tol; }
  static bool FloatNotEquals(double A, double B, double Tol) { return std::fabs(A - B) > Tol; }
  static bool FloatLess(double A, double B, double Tol) {
    const double bound = B - Tol;
    return A < bound;
  }
  static bool FloatGreater(double A, double B, double Tol) {
    const double bound = B + Tol;
    return A > bound;
  }
  static bool FloatLessEquals(double A, double B, double Tol) {
    const double bound = B + Tol;
    return A <= bound;
  }
  static bool FloatGreaterEquals(double A, double B, double Tol) {
    const double bound = B - Tol;
    return A >= bound;
  }
  static std::int32_t RelativeCompare(double V1, double V2, double AbsTol, double RelTol) {
    const double d = V1 - V2;
    const double a1 = std::fabs(V1);
    const double a2 = std::fabs(V2);
    const double larger = a1 > a2 ? a1 : a2;  // the platform's Max: NaN only as 2nd
    const double scaled = RelTol * larger;
    const double bound = scaled > AbsTol ? scaled : AbsTol;
    if (bound >= std::fabs(d)) return 0;
    if (d < 0.0) return -1;
    if (d > 0.0) return 1;
    return 0;
  }
  static bool IsInteger(double Value, double Tol) {
    if (Value - std::floor(Value) <= Tol) return true;
    return std::ceil(Value) - Value <= Tol;
  }
};

/// Values where the comparisons' edges lie: signed zeros, subnormals, the
/// ends of the normal range, infinities, NaNs of both signs, neighbours of
/// 1 and of 2^53, and numbers a tolerance of 1 or 0.5 lands exactly on.
inline std::vector<double> hard_values() {
  using L = std::numeric_limits<double>;
  const double one_up = std::nextafter(1.0, 2.0);
  const double one_down = std::nextafter(1.0, 0.0);
  return {0.0,          -0.0,          1.0,           -1.0,          0.5,
          -0.5,         1.5,           2.0,           3.0,           one_up,
          one_down,     L::min(),      -L::min(),     L::denorm_min(), -L::denorm_min(),
          3 * L::denorm_min(), L::min() / 2, L::max(),  -L::max(),     L::infinity(),
          -L::infinity(), L::quiet_NaN(), -L::quiet_NaN(), 9007199254740992.0,
          9007199254740994.0, 2147483647.5, -2147483648.5, 1e-300, 4294967296.0,
          0.1,          0.3,           2.9999,        -2.0001};
}

/// Tolerances: zero of both signs, subnormal, ordinary, negative, huge,
/// infinite and NaN.
inline std::vector<double> hard_tolerances() {
  using L = std::numeric_limits<double>;
  return {0.0,  -0.0,        L::denorm_min(), 1e-12,          0.001, 0.5,
          1.0,  -0.5,        -1.0,            L::max(),       L::infinity(),
          -L::infinity(), L::quiet_NaN()};
}

/// Checks the comparisons of Impl against CompareRef on every pair of hard
/// values with every tolerance (and every pair of tolerances for
/// RelativeCompare). Impl is any type with the same static members.
template <typename Impl>
void expect_same_as_reference() {
  const std::vector<double> values = hard_values();
  const std::vector<double> tols = hard_tolerances();
  int differences = 0;
  auto report = [&](const char* AName, double A, double B, double T, double U) {
    if (++differences <= 20) {
      ADD_FAILURE() << AName << "(" << A << ", " << B << ", " << T << ", " << U
                    << ") differs from the reference";
    }
  };
  for (const double a : values) {
    for (const double t : tols) {
      if (Impl::IsInteger(a, t) != CompareRef::IsInteger(a, t)) report("IsInteger", a, t, 0, 0);
      for (const double b : values) {
        if (Impl::CompareFloat(a, b, t) != CompareRef::CompareFloat(a, b, t)) {
          report("CompareFloat", a, b, t, 0);
        }
        if (Impl::FloatEquals(a, b, t) != CompareRef::FloatEquals(a, b, t)) {
          report("FloatEquals", a, b, t, 0);
        }
        if (Impl::FloatNotEquals(a, b, t) != CompareRef::FloatNotEquals(a, b, t)) {
          report("FloatNotEquals", a, b, t, 0);
        }
        if (Impl::FloatLess(a, b, t) != CompareRef::FloatLess(a, b, t)) {
          report("FloatLess", a, b, t, 0);
        }
        if (Impl::FloatGreater(a, b, t) != CompareRef::FloatGreater(a, b, t)) {
          report("FloatGreater", a, b, t, 0);
        }
        if (Impl::FloatLessEquals(a, b, t) != CompareRef::FloatLessEquals(a, b, t)) {
          report("FloatLessEquals", a, b, t, 0);
        }
        if (Impl::FloatGreaterEquals(a, b, t) != CompareRef::FloatGreaterEquals(a, b, t)) {
          report("FloatGreaterEquals", a, b, t, 0);
        }
        for (const double r : tols) {
          if (Impl::RelativeCompare(a, b, t, r) != CompareRef::RelativeCompare(a, b, t, r)) {
            report("RelativeCompare", a, b, t, r);
          }
        }
      }
    }
  }
  EXPECT_EQ(differences, 0);
}

}  // namespace numeric_test

#endif
