// The tolerance comparisons are inline in their header, and libqorvan keeps
// an exported copy of each under the name hosts linked against earlier
// builds call. This program is built as such a host (against the shared
// library's headers, compiled with -ffp-contract=fast): it loads the library,
// looks the copies up by their mangled names and checks them, and its own
// inline expansions, against the plain reference on the hard values.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "CompareReference.hpp"
#include "qorvan/CADUtils.hpp"

namespace {

using M = qorvan::CADUtils::TMathUtils;
using Compare3 = std::int32_t (*)(double, double, double);
using Relation = bool (*)(double, double, double);
using Relative = std::int32_t (*)(double, double, double, double);
using Integer = bool (*)(double, double);

// The library loaded for the program's lifetime, and the copies in it.
class Table {
 public:
  Table() : Lib(dlopen(QORVAN_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL)) {}
  ~Table() {
    if (Lib != nullptr) dlclose(Lib);
  }
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

 private:
  void* Lib;

  template <typename Fn>
  Fn lookup(const char* AMangled) const {
    return Lib == nullptr ? nullptr : reinterpret_cast<Fn>(dlsym(Lib, AMangled));
  }

 public:
  const Compare3 CompareFloat =
      lookup<Compare3>("_ZN6qorvan8CADUtils10TMathUtils12CompareFloatEddd");
  const Relation FloatEquals =
      lookup<Relation>("_ZN6qorvan8CADUtils10TMathUtils11FloatEqualsEddd");
  const Relation FloatNotEquals =
      lookup<Relation>("_ZN6qorvan8CADUtils10TMathUtils14FloatNotEqualsEddd");
  const Relation FloatLess = lookup<Relation>("_ZN6qorvan8CADUtils10TMathUtils9FloatLessEddd");
  const Relation FloatGreater =
      lookup<Relation>("_ZN6qorvan8CADUtils10TMathUtils12FloatGreaterEddd");
  const Relation FloatLessEquals =
      lookup<Relation>("_ZN6qorvan8CADUtils10TMathUtils15FloatLessEqualsEddd");
  const Relation FloatGreaterEquals =
      lookup<Relation>("_ZN6qorvan8CADUtils10TMathUtils18FloatGreaterEqualsEddd");
  const Relative RelativeCompare =
      lookup<Relative>("_ZN6qorvan8CADUtils10TMathUtils15RelativeCompareEdddd");
  const Integer IsInteger = lookup<Integer>("_ZN6qorvan8CADUtils10TMathUtils9IsIntegerEdd");

  bool loaded() const { return Lib != nullptr; }
  bool complete() const {
    return CompareFloat && FloatEquals && FloatNotEquals && FloatLess && FloatGreater &&
           FloatLessEquals && FloatGreaterEquals && RelativeCompare && IsInteger;
  }
};

const Table& exported() {
  static const Table table;
  return table;
}

// The exported copies behind the interface expect_same_as_reference takes.
struct Exported {
  static std::int32_t CompareFloat(double A, double B, double T) {
    return exported().CompareFloat(A, B, T);
  }
  static bool FloatEquals(double A, double B, double T) { return exported().FloatEquals(A, B, T); }
  static bool FloatNotEquals(double A, double B, double T) {
    return exported().FloatNotEquals(A, B, T);
  }
  static bool FloatLess(double A, double B, double T) { return exported().FloatLess(A, B, T); }
  static bool FloatGreater(double A, double B, double T) {
    return exported().FloatGreater(A, B, T);
  }
  static bool FloatLessEquals(double A, double B, double T) {
    return exported().FloatLessEquals(A, B, T);
  }
  static bool FloatGreaterEquals(double A, double B, double T) {
    return exported().FloatGreaterEquals(A, B, T);
  }
  static std::int32_t RelativeCompare(double A, double B, double T, double R) {
    return exported().RelativeCompare(A, B, T, R);
  }
  static bool IsInteger(double V, double T) { return exported().IsInteger(V, T); }
};

TEST(ToleranceComparisonExports, EveryOldSymbolIsStillExported) {
  const Table& t = exported();
  ASSERT_TRUE(t.loaded()) << QORVAN_SHARED_LIBRARY << ": " << dlerror();
  EXPECT_NE(t.CompareFloat, nullptr);
  EXPECT_NE(t.FloatEquals, nullptr);
  EXPECT_NE(t.FloatNotEquals, nullptr);
  EXPECT_NE(t.FloatLess, nullptr);
  EXPECT_NE(t.FloatGreater, nullptr);
  EXPECT_NE(t.FloatLessEquals, nullptr);
  EXPECT_NE(t.FloatGreaterEquals, nullptr);
  EXPECT_NE(t.RelativeCompare, nullptr);
  EXPECT_NE(t.IsInteger, nullptr);
}

TEST(ToleranceComparisonExports, ExportedCopiesMatchThePlainReference) {
  ASSERT_TRUE(exported().complete());
  numeric_test::expect_same_as_reference<Exported>();
}

TEST(ToleranceComparisonExports, HostInlineExpansionsMatchThePlainReference) {
  // Compiled here with the host's flags (-ffp-contract=fast).
  numeric_test::expect_same_as_reference<M>();
}

}  // namespace
