/*
 * Checks the knapsack solvers and their row and split kernels against hand-made cases and against
 * slow reference versions kept in this file. Inputs are built as plain vectors, turned into lists
 * by L, and the results come back through V for comparison. ref_table with ref_backtrack stands
 * for the table solvers, the ref_exhaustive functions for the enumerations, ties included, and
 * brute_bounded for the true optimum. Nmax is both input and output of the bounded forms, so a
 * test that needs the original limits again builds a new list. The random tests draw from fixed
 * seeds in sequence, so adding or moving a draw changes all the cases after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "knapsack/KnapsackKernels.hpp"
#include "qorvan/MathAlgo.hpp"

namespace {

using qorvan::MathAlgo::ILinearProgrammingSolver;
using qorvan::MathAlgo::TIntMatrix;
using qorvan::MathAlgo::TKnapsackResultList;
using qorvan::MathAlgo::TKnapsackSolver;
namespace rtl = qorvan::rtl;
using IntList = rtl::TList<std::int32_t>;
using DoubleList = rtl::TList<double>;
using Ints = std::vector<std::int32_t>;

// Doubles as the integer enumeration's "too many items" result and as a value that sums and
// products can reach by wrapping.
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
// The lowest finite single-precision number, held as a double. The double enumeration starts its
// best value here and returns it when no subset qualifies, so it works as a "nothing found" mark.
constexpr double kSingleMin = -3.4028234663852886e38;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

IntList L(const Ints& A) {
  IntList out;
  for (const std::int32_t x : A) out.Add(x);
  return out;
}
Ints V(const IntList& A) { return A.Vector(); }
// Vector access with a signed index, as the references below count.
template <typename C>
auto& at(C& AVec, std::int64_t AIndex) {
  // The cast only silences the signed index; nothing checks the range, and a negative index would
  // become a huge one. Callers must keep it within the vector.
  return AVec[static_cast<std::size_t>(AIndex)];
}

// --- Plain reference versions, written from the recurrences --------------

struct RefResult {
  // When no subset wins, Value stays 0 and Xout stays the content the caller passed in.
  std::int32_t Value;
  Ints Xout;
};

// The 0/1 table with every column (column 0 too) following the recurrence,
// read back from row ARow.
std::vector<Ints> ref_table(const Ints& W, const Ints& Vs, std::int32_t Wmax) {
  // Row i, column j holds the best value of items 0..i at capacity j. All rows are kept, so a
  // single table gives the answer for each prefix. W must not be empty, because row 0 is filled
  // from W[0].
  const std::size_t n = W.size();
  std::vector<Ints> t(n, Ints(static_cast<std::size_t>(Wmax) + 1, 0));
  // Row 0 is assigned and not maximised against 0, so a first item with a negative value is still
  // taken wherever it fits. The solvers are expected to do the same.
  for (std::int32_t j = 0; j <= Wmax; ++j) at(t[0], j) = j >= W[0] ? Vs[0] : 0;
  for (std::size_t i = 1; i < n; ++i) {
    for (std::int32_t j = 0; j <= Wmax; ++j) {
      if (j < W[i]) {
        at(t[i], j) = at(t[i - 1], j);
      } else {
        // WrapAdd gives the 32-bit wrap the solvers must show, where a plain signed addition would
        // be undefined. For weights {2, 3}, values {3, 4} and capacity 5, the cell is max(3, 3 +
        // 4) = 7. A zero weight reads the same column of the row above.
        at(t[i], j) = std::max(at(t[i - 1], j), rtl::WrapAdd(at(t[i - 1], j - W[i]), Vs[i]));
      }
    }
  }
  return t;
}
// Walks up from ARow at the current capacity. With weights {2, 3, 4}, values {3, 4, 5} and
// capacity 5, row 2 equals row 1 (7), so item 2 is out; row 1 differs from row 0 (7 against 3), so
// item 1 is in and 2 remains; item 0 then fits, giving {1, 1, 0}.
Ints ref_backtrack(const std::vector<Ints>& t, const Ints& W, std::size_t ARow, std::int32_t Wmax) {
  Ints x(W.size(), 0);
  std::int32_t j = Wmax;
  for (std::size_t i = ARow; i >= 1; --i) {
    // A cell differs from the one above only if the item gave a strictly better value, so ties
    // leave the later item out. It can differ only where j >= W[i], which keeps j from going
    // negative.
    if (at(t[i], j) != at(t[i - 1], j)) {
      x[i] = 1;
      j -= W[i];
    }
  }
  // Row 0 has no row above to compare with, so fit alone decides, matching how the row was filled.
  if (j >= W[0]) x[0] = 1;
  return x;
}

// The literal per-mask enumeration: a flag array cleared per mask and a walk
// over the bits of the mask.
RefResult ref_exhaustive_int(const Ints& W, const Ints& Vs, std::int32_t Wmax, const Ints& AXout) {
  const auto n = static_cast<std::int32_t>(W.size());
  // Starting at 0 with a strict comparison means the empty subset never wins. If no fitting subset
  // has a positive value, AXout is returned as it came.
  RefResult r{0, AXout};
  Ints flags(W.size());
  for (std::uint64_t mask = 0; mask < (std::uint64_t{1} << n); ++mask) {
    std::fill(flags.begin(), flags.end(), 0);
    std::int32_t w = 0, v = 0;
    for (std::int32_t b = 0; b < n; ++b) {
      if ((mask >> b) & 1u) {
        // Bit 0 stands for the last item. Counting masks upwards therefore tries later items
        // first: for two equal items, mask 1 ({0, 1}) is seen before mask 2 ({1, 0}), and the
        // first one found is kept.
        at(flags, n - 1 - b) = 1;
        w = rtl::WrapAdd(w, at(W, n - 1 - b));
        v = rtl::WrapAdd(v, at(Vs, n - 1 - b));
      }
    }
    // w is the wrapped sum, so an overflowing subset can turn negative and count as fitting. The
    // solver is compared with this result, wrap included.
    if (w <= Wmax && v > r.Value) {
      r.Value = v;
      r.Xout = flags;
    }
  }
  return r;
}

struct RefDouble {
  double Value;
  Ints Xout;
};
RefDouble ref_exhaustive_double(const std::vector<double>& W, const std::vector<double>& Vs,
                                double Wmax, const Ints& AXout) {
  const auto n = static_cast<std::int32_t>(W.size());
  // Starting below 0 makes the empty subset, with value 0.0, a winner at any capacity of at least
  // 0. Unlike the integer form, this one then replaces AXout even if no item is worth taking.
  RefDouble r{kSingleMin, AXout};
  Ints flags(W.size());
  for (std::uint64_t mask = 0; mask < (std::uint64_t{1} << n); ++mask) {
    std::fill(flags.begin(), flags.end(), 0);
    double w = 0.0, v = 0.0;
    for (std::int32_t b = 0; b < n; ++b) {
      if ((mask >> b) & 1u) {
        at(flags, n - 1 - b) = 1;
        // The sums run from the last item to the first. Double addition depends on the order, so
        // another order could change the last bits and with them the chosen subset.
        w += at(W, n - 1 - b);
        v += at(Vs, n - 1 - b);
      }
    }
    // Both comparisons are false for NaN, so a NaN capacity, weight sum or value sum drops the
    // subset. Rewriting the first one as !(w > Wmax) would let NaN through.
    if (Wmax >= w && v > r.Value) {
      r.Value = v;
      r.Xout = flags;
    }
  }
  return r;
}

// Brute-force optimum without wrap-around (64-bit sums), per-item limits.
std::int64_t brute_bounded(const Ints& W, const Ints& Vs, const Ints& Limit, std::int64_t Wmax) {
  // Starts at the lowest 64-bit value, so a negative optimum would be reported as such. With Wmax
  // >= 0 the all-zero counts always fit and bring it to at least 0.
  std::int64_t best = std::numeric_limits<std::int64_t>::min();
  Ints c(W.size(), 0);
  while (true) {
    std::int64_t w = 0, v = 0;
    for (std::size_t i = 0; i < W.size(); ++i) {
      w += std::int64_t{W[i]} * c[i];
      v += std::int64_t{Vs[i]} * c[i];
    }
    if (w <= Wmax) best = std::max(best, v);
    // Steps the counts like an odometer: digits at their limit roll back to 0 and the next one
    // goes up. Limits {1, 2} give 00, 10, 01, 11, 02, 12, and then k runs off the end and the
    // search is over. The limits must not be negative, because a digit starting at 0 would never
    // meet one.
    std::size_t k = 0;
    while (k < W.size() && c[k] == Limit[k]) c[k++] = 0;
    if (k == W.size()) return best;
    ++c[k];
  }
}

// A dot product in 64 bits, so a selection whose 32-bit sum would wrap is seen with its true
// weight. X must have at least as many entries as W.
std::int64_t weight_of(const Ints& W, const Ints& X) {
  std::int64_t s = 0;
  for (std::size_t i = 0; i < W.size(); ++i) s += std::int64_t{W[i]} * X[i];
  return s;
}
std::int64_t value_of(const Ints& Vs, const Ints& X) { return weight_of(Vs, X); }

// Checks the message both as the library's own string and as the text from what(). The handler
// also takes classes derived from rtl::Exception; expect_raises further down is the strict form
// that fixes the exact class. Any other exception type passes through and fails the test.
void expect_error_input(const std::function<void()>& AFn) {
  try {
    AFn();
    ADD_FAILURE() << "no exception";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), qorvan::messages::ErrorInput);
    EXPECT_EQ(std::string(e.what()), "Error Input");
  }
}

// Exposes the table helpers of the unbounded solver.
class Probe : public TKnapsackSolver {
 public:
  using TKnapsackSolver::FillInfiniteKnapSackTable;
  using TKnapsackSolver::InfiniteKnapSackGetXout;
};

// --- Solver object ---------------------------------------------------------

TEST(KnapsackSolver, ReferenceCountedThroughItsInterface) {
  // The object is held through its interface, and the cast back to the concrete class is only
  // there to read the reference count. Each successful query must add one reference that the test
  // gives back, and a refused query must add none, so the count ends at 1 again.
  auto solver = rtl::MakeInterfaced<ILinearProgrammingSolver, TKnapsackSolver>();
  auto* object = dynamic_cast<TKnapsackSolver*>(solver.Get());
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->RefCount(), 1);
  void* raw = nullptr;
  // The all-zero identifier is the solver interface's own.
  ASSERT_EQ(solver->QueryInterface(rtl::IID_Null, &raw), rtl::S_OK);
  EXPECT_EQ(raw, static_cast<void*>(solver.Get()));
  EXPECT_EQ(object->RefCount(), 2);
  // A void pointer has to be cast back to the interface type that was stored in it before a call
  // is made. This release balances the reference the query added.
  static_cast<ILinearProgrammingSolver*>(raw)->_Release();
  ASSERT_EQ(solver->QueryInterface(rtl::IID_IInterface, &raw), rtl::S_OK);
  static_cast<rtl::IInterface*>(raw)->_Release();
  const rtl::TGUID other{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  EXPECT_EQ(solver->QueryInterface(other, &raw), rtl::E_NOINTERFACE);
  // A refused query also clears the out pointer, which still held the already released interface
  // from the query before.
  EXPECT_EQ(raw, nullptr);
  // A null out pointer is answered with an error code and not written through.
  EXPECT_EQ(solver->QueryInterface(rtl::IID_Null, nullptr), rtl::E_NOINTERFACE);
  EXPECT_EQ(object->RefCount(), 1);

  IntList x;
  EXPECT_EQ(solver->SolveKnapsack(L({2, 3, 4}), L({3, 4, 5}), 5, x), 7);
  IntList nmax = L({3, 2});
  EXPECT_EQ(solver->SolveMultiKnapsack(L({2, 3}), L({3, 5}), nmax, 7, x), 11);
  // Two copies of weight 3 and one of weight 4 fill the capacity of 10 exactly: 2 * 4 + 5 = 13.
  EXPECT_EQ(solver->SolveInfiniteKnapsack(L({3, 4}), L({4, 5}), 10, x), 13);
}

// --- 0/1 solvers -------------------------------------------------------------

TEST(SolveKnapsackDyn, Table) {
  struct Case { Ints W, Vs; std::int32_t Wmax; std::int32_t Want; Ints X; const char* Why; };
  // The wrapping case in numbers: row 0 holds the lowest 32-bit value, adding -1 wraps it to
  // 2147483647, and that beats the old cell, so both items are taken. In the pair with first value
  // -3, capacity 4 cannot hold item 0 and gives 2, while capacity 6 holds both and gives -3 + 2 =
  // -1.
  const Case cases[] = {
      {{2, 3, 4}, {3, 4, 5}, 5, 7, {1, 1, 0}, "textbook instance"},
      {{1, 1}, {5, 5}, 1, 5, {1, 0}, "ties leave later items out"},
      {{0, 2}, {5, 4}, 2, 9, {1, 1}, "a zero weight counts at capacity 0 of the table"},
      {{3, 0, 0}, {1, 2, 3}, 2, 5, {0, 1, 1}, "zero weights after the first item"},
      {{5, 1}, {-3, 2}, 4, 2, {0, 1}, "a negative first value is forced only where it fits"},
      {{5, 1}, {-3, 2}, 6, -1, {1, 1}, "... and there it is taken"},
      {{1}, {-3}, 4, -3, {1}, "row 0 is an assignment: a negative first value is taken"},
      {{7, 8}, {1, 1}, 5, 0, {0, 0}, "nothing fits"},
      {{1, 1}, {kIntMin, -1}, 2, 2147483647, {1, 1}, "value sums wrap in 32 bits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    // Longer than every expected selection, so the call has to shorten the list and not just
    // overwrite its first entries.
    IntList x = L({9, 9, 9, 9});
    EXPECT_EQ(TKnapsackSolver::SolveKnapsackDyn(L(c.W), L(c.Vs), c.Wmax, x), c.Want);
    EXPECT_EQ(V(x), c.X);
  }
}

TEST(SolveKnapsackDyn, EarlyReturnsAndErrors) {
  IntList x = L({4, 4});
  EXPECT_EQ(TKnapsackSolver::SolveKnapsackDyn(L({1}), L({5}), 0, x), 0);
  EXPECT_EQ(TKnapsackSolver::SolveKnapsackDyn(L({1}), L({5}), -7, x), 0);
  EXPECT_EQ(TKnapsackSolver::SolveKnapsackDyn(L({}), L({}), 10, x), 0);
  EXPECT_EQ(V(x), (Ints{4, 4})) << "Xout untouched";
  // The capacity is 0 here, so this shows that the counts are checked before the early return for
  // an empty capacity.
  expect_error_input([&] { (void)TKnapsackSolver::SolveKnapsackDyn(L({1, 2}), L({1}), 0, x); });
  expect_error_input([&] { (void)TKnapsackSolver::SolveKnapsackDyn(L({}), L({1}), 5, x); });
  expect_error_input([&] { (void)TKnapsackSolver::SolveKnapsackDyn(L({2, -1}), L({1, 1}), 5, x); });
  EXPECT_EQ(V(x), (Ints{4, 4})) << "rejected before Xout changes";
}

TEST(SolveKnapsackDyn, XoutMayBeTheWeightList) {
  IntList w = L({2, 3, 4});
  // The list is read as weights and then receives the flags. The read-back still needs the
  // weights, so flags written into it too early would be taken for weights.
  EXPECT_EQ(TKnapsackSolver::SolveKnapsackDyn(w, L({3, 4, 5}), 5, w), 7);
  EXPECT_EQ(V(w), (Ints{1, 1, 0}));
}

TEST(SolveKnapsackEx, Table) {
  TKnapsackSolver solver;
  struct Case { Ints W, Vs; std::int32_t Wmax; Ints Values; std::vector<Ints> X; const char* Why; };
  // Entry i is the answer for items 0..i, with flags for all the items. Capacity 0 is a real
  // one-column table here, where SolveKnapsackDyn returns early.
  const Case cases[] = {
      {{2, 3, 4}, {3, 4, 5}, 5, {3, 7, 7}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 0}}, "one result per prefix"},
      {{0, 3, 1}, {4, 2, 1}, 0, {4, 4, 4}, {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}},
       "Wmax 0: one column, zero weights still count"},
      {{5}, {3}, 0, {0}, {{0}}, "single column, nothing fits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    const std::unique_ptr<TKnapsackResultList> r = solver.SolveKnapsackEx(L(c.W), L(c.Vs), c.Wmax);
    ASSERT_EQ(r->Count(), static_cast<std::int32_t>(c.Values.size()));
    for (std::int32_t i = 0; i < r->Count(); ++i) {
      EXPECT_EQ((*r)[i]->MaxValue, c.Values[static_cast<std::size_t>(i)]);
      EXPECT_EQ(V((*r)[i]->Xout), c.X[static_cast<std::size_t>(i)]);
    }
  }
  // No items give an empty list, not a null one. A negative capacity, which SolveKnapsackDyn
  // answers with 0, is an error in this form.
  EXPECT_EQ(solver.SolveKnapsackEx(L({}), L({}), 5)->Count(), 0);
  expect_error_input([&] { (void)solver.SolveKnapsackEx(L({1}), L({}), 5); });
  expect_error_input([&] { (void)solver.SolveKnapsackEx(L({1}), L({1}), -1); });
  expect_error_input([&] { (void)solver.SolveKnapsackEx(L({1, -2}), L({1, 1}), 3); });
}

TEST(SolveKnapsackExhaustive, IntegerForm) {
  IntList x = L({7, 7, 7});
  EXPECT_EQ(TKnapsackSolver::SolveKnapsackExhaustive(L({1, 1}), L({5, 5}), 1, x), 5);
  EXPECT_EQ(V(x), (Ints{0, 1})) << "ties favour later items";
  x = L({7, 7, 7});
  EXPECT_EQ(TKnapsackSolver::SolveKnapsackExhaustive(L({5}), L({3}), 4, x), 0);
  EXPECT_EQ(V(x), (Ints{7, 7, 7})) << "nothing of positive value fits: content kept";
  EXPECT_EQ(TKnapsackSolver::SolveKnapsackExhaustive(L({1, 2}), L({-1, 0}), 9, x), 0);
  EXPECT_EQ(V(x), (Ints{7, 7, 7}));
  EXPECT_EQ(TKnapsackSolver::SolveKnapsackExhaustive(L(Ints(32, 1)), L(Ints(32, 1)), 5, x), kIntMin);
  EXPECT_EQ(V(x), (Ints{7, 7, 7})) << "32 items: sentinel, Xout untouched";
  EXPECT_EQ(TKnapsackSolver::SolveKnapsackExhaustive(L({1, 1}), L({5, 5, 99}), 2, x), 10)
      << "extra values are ignored";
  EXPECT_THROW((void)TKnapsackSolver::SolveKnapsackExhaustive(L({1, 1}), L({5}), 2, x),
               rtl::EArgumentOutOfRangeException);
  expect_error_input(
      [&] { (void)TKnapsackSolver::SolveKnapsackExhaustive(L({1, -1}), L({5, 5}), 2, x); });
  // The flags are those of the last successful call; neither of the two calls that raised touched
  // them.
  EXPECT_EQ(V(x), (Ints{1, 1}));
  Ints w(11, 100), v(11, 1);
  // Item 0 is bit 10 of the mask, so the winning subset is mask 1024, whose ten low bits are all
  // zero. It is the first subset after the low block, which an enumeration working in blocks of
  // 1024 could skip by starting each block at its second entry.
  w[0] = 1;
  v[0] = 5;
  EXPECT_EQ(TKnapsackSolver::SolveKnapsackExhaustive(L(w), L(v), 1, x), 5);
  EXPECT_EQ(V(x), (Ints{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}))
      << "the best subset holds none of the last ten items";
}

TEST(SolveKnapsackExhaustive, DoubleForm) {
  struct Case { std::vector<double> W, Vs; double Wmax; double Want; Ints X; const char* Why; };
  // The sentinel and the untouched {9} go together: they appear where not even the empty subset
  // qualifies. With weight 3.0, value -2.0 and capacity 1.0 the empty subset does qualify, so the
  // result is 0.0 and the flags {0} are written.
  const Case cases[] = {
      {{1.0, 1.0}, {2.0, 2.0}, 1.5, 2.0, {0, 1}, "ties favour later items"},
      {{1.0, 1.0}, {2.0, 2.0}, -1.0, kSingleMin, {9}, "negative capacity: sentinel, untouched"},
      {{1.0}, {2.0}, kNaN, kSingleMin, {9}, "NaN capacity fits nothing"},
      {{3.0}, {-2.0}, 1.0, 0.0, {0}, "the empty subset is always written"},
      {{kNaN, 1.0}, {5.0, 1.0}, 10.0, 1.0, {0, 1}, "a NaN weight makes its subsets unusable"},
      {{1.0, 1.0}, {kNaN, 1.0}, 10.0, 1.0, {0, 1}, "NaN values never win"},
      {{}, {}, 0.0, 0.0, {}, "no items, capacity 0"},
      {{1.0, 100.0, 100.0, 100.0, 100.0, 100.0, 100.0, 100.0, 100.0, 100.0, 100.0},
       {5.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0},
       1.0,
       5.0,
       {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       "the best subset holds none of the last ten items"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    IntList x = L({9});
    DoubleList w, v;
    for (const double d : c.W) w.Add(d);
    for (const double d : c.Vs) v.Add(d);
    EXPECT_EQ(TKnapsackSolver::SolveKnapsackExhaustive(w, v, c.Wmax, x), c.Want);
    EXPECT_EQ(V(x), c.X);
  }
  IntList x = L({9});
  DoubleList many;
  // The 41 items are above what the double form enumerates, so it gives up with the sentinel and
  // leaves the list alone.
  for (int i = 0; i < 41; ++i) many.Add(1.0);
  EXPECT_EQ(TKnapsackSolver::SolveKnapsackExhaustive(many, many, 5.0, x), kSingleMin);
  EXPECT_EQ(V(x), (Ints{9}));
  expect_error_input([&] {
    (void)TKnapsackSolver::SolveKnapsackExhaustive(DoubleList{-1.0}, DoubleList{1.0}, 1.0, x);
  });
  EXPECT_THROW((void)TKnapsackSolver::SolveKnapsackExhaustive(DoubleList{1.0}, DoubleList{}, 1.0, x),
               rtl::EArgumentOutOfRangeException);
  // Sums start at +0.0, so a lone -0.0 value comes back as +0.0.
  const double zero = TKnapsackSolver::SolveKnapsackExhaustive(DoubleList{1.0}, DoubleList{-0.0}, 1.0, x);
  // EXPECT_EQ would not tell the two zeros apart, since -0.0 == 0.0; only the sign bit does.
  EXPECT_FALSE(std::signbit(zero));
}

TEST(SolveKnapsack, Dispatch) {
  // Equal items of which only one fits (and sums of weights stay within 32
  // bits): the table takes the first, the enumeration the last, which shows
  // the path taken.
  TKnapsackSolver solver;
  // The ratios quoted in the cases equal N * Wmax / 2^(N + 2). For 17 items and 100000 that is
  // 1700000 / 524288 = 3.24, and for 20 items 2000000 / 4194304 = 0.48. With 23 items and
  // 100000000 the product is 2.3e9, which no longer fits a signed 32-bit integer.
  struct Case { std::int32_t N, Wmax; bool Enumeration; const char* Why; };
  const Case cases[] = {
      {17, 90000, false, "Wmax 90000 always uses the table"},
      {17, 100000, true, "r = 3.24 > 1.05"},
      {20, 100000, false, "r = 0.48"},
      {18, 1000000, true, "r = 17.2 > 2.2"},
      {24, 100000, false, "24 items use the table"},
      {23, 100000000, true, "r = 68.5; the product exceeds 32 bits"},
      {24, 6300000, false, "r = 2.25 > 2.2, but 24 items use the table"},
      {23, 6300000, true, "r = 4.3 > 2.2 with 23 items"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    const auto n = static_cast<std::size_t>(c.N);
    IntList x;
    // A weight of Wmax / 2 + 1 makes any two items too heavy together, so exactly one is chosen.
    // The largest total, 23 * 50000001, stays below 2^31; a wrapped sum would turn negative and
    // let a heavy subset fit.
    EXPECT_EQ(solver.SolveKnapsack(L(Ints(n, c.Wmax / 2 + 1)), L(Ints(n, 5)), c.Wmax, x), 5);
    ASSERT_EQ(x.Count(), c.N);
    EXPECT_EQ(x[c.Enumeration ? c.N - 1 : 0], 1);
  }
  IntList x = L({3});
  expect_error_input([&] { (void)solver.SolveKnapsack(L({1, 2}), L({1}), 10, x); });
  EXPECT_THROW((void)solver.SolveKnapsack(L(Ints(17, 1)), L({1}), 100000, x),
               rtl::EArgumentOutOfRangeException)
      << "the enumeration does not check counts";
}

TEST(Knapsack01, OracleAgainstReferences) {
  std::mt19937 gen(20240611);
  TKnapsackSolver solver;
  for (int round = 0; round < 400; ++round) {
    const auto n = static_cast<std::size_t>(1 + gen() % 10);
    // Every fifth round draws values from the whole 32-bit range. Those rounds only check
    // agreement with the references, since the 64-bit brute force does not wrap.
    const bool wide = round % 5 == 4;  // values that wrap in 32 bits
    Ints w(n), v(n);
    for (std::size_t i = 0; i < n; ++i) {
      w[i] = static_cast<std::int32_t>(gen() % 8);  // zero weights included
      v[i] = wide ? static_cast<std::int32_t>(gen()) : static_cast<std::int32_t>(gen() % 21) - 5;
    }
    const auto wmax = static_cast<std::int32_t>(gen() % 20);
    SCOPED_TRACE(round);

    const std::vector<Ints> t = ref_table(w, v, wmax);
    IntList x = L({42});
    const std::int32_t got = TKnapsackSolver::SolveKnapsackDyn(L(w), L(v), wmax, x);
    // SolveKnapsackDyn returns early at capacity 0 without reading the table, so its result is
    // compared only above that. The per-prefix form below is compared at 0 as well.
    if (wmax > 0) {
      EXPECT_EQ(got, t[n - 1][static_cast<std::size_t>(wmax)]);
      EXPECT_EQ(V(x), ref_backtrack(t, w, n - 1, wmax));
    }
    const auto ex = solver.SolveKnapsackEx(L(w), L(v), wmax);
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_EQ((*ex)[static_cast<std::int32_t>(i)]->MaxValue, t[i][static_cast<std::size_t>(wmax)]);
      EXPECT_EQ(V((*ex)[static_cast<std::int32_t>(i)]->Xout), ref_backtrack(t, w, i, wmax));
    }
    IntList xe = L({42});
    const RefResult re = ref_exhaustive_int(w, v, wmax, {42});
    EXPECT_EQ(TKnapsackSolver::SolveKnapsackExhaustive(L(w), L(v), wmax, xe), re.Value);
    EXPECT_EQ(V(xe), re.Xout);

    if (!wide && wmax > 0) {
      // Non-negative values: the table's value is the true optimum, and both
      // selections fit and add up to what is returned.
      for (std::int32_t& y : v) y = std::abs(y);
      IntList xd, xx;
      // A limit of 1 for each item turns the bounded search into the 0/1 problem.
      const std::int64_t best = brute_bounded(w, v, Ints(n, 1), wmax);
      EXPECT_EQ(TKnapsackSolver::SolveKnapsackDyn(L(w), L(v), wmax, xd), best);
      EXPECT_EQ(TKnapsackSolver::SolveKnapsackExhaustive(L(w), L(v), wmax, xx), best);
      EXPECT_LE(weight_of(w, V(xd)), wmax);
      EXPECT_EQ(value_of(v, V(xd)), best);
      // With a best value of 0 the enumeration leaves xx empty, and weight_of would then read past
      // its end.
      if (best > 0) {
        EXPECT_LE(weight_of(w, V(xx)), wmax);
        EXPECT_EQ(value_of(v, V(xx)), best);
      }
    }
  }
}

TEST(Knapsack01, CompactTableMatchesTheFullTable) {
  // The table keeps one row of values and one bit per cell; its values and
  // selections must be those of the full n x (Wmax+1) table, bit for bit,
  // for SolveKnapsackDyn, every prefix of SolveKnapsackEx and the table side
  // of SolveKnapsack. Capacities span several 64-bit words of bits.
  std::mt19937 gen(15);
  // The engine's output is fixed by the standard, but the distribution's is not, so the same seed
  // can give other cases with another standard library.
  const auto pick = [&](std::int32_t ALow, std::int32_t AHigh) {
    return std::uniform_int_distribution<std::int32_t>(ALow, AHigh)(gen);
  };
  struct Kind {
    const char* Why;
    std::int32_t MaxItems, MinWmax, MaxWmax, MaxWeight, MinValue, MaxValue;
    bool Pairs;  // items come as (w, v) and (2w, 2v), as the binary split makes them
  };
  // Each row aims at one property of the compact table. A capacity of 63 makes 64 columns, exactly
  // one word of bits, while 64 makes 65 columns and needs a second word; 127 to 129 repeat this
  // one word further on.
  const Kind kinds[] = {
      {"zero weights and few values: many ties", 30, 1, 300, 9, 0, 4, false},
      {"items heavier than Wmax", 20, 1, 200, 450, 0, 50, false},
      {"doubled items: one item ties with two", 30, 1, 260, 20, 0, 8, true},
      {"negative and wrapping values", 25, 1, 200, 30, kIntMin, 2147483647, false},
      {"Wmax 0: one column", 12, 0, 0, 3, -5, 9, false},
      {"weights below one SIMD width and one word", 30, 60, 300, 5, 0, 6, false},
      {"capacities at word boundaries", 20, 63, 65, 70, 0, 20, false},
      {"capacities at word boundaries", 20, 127, 129, 130, 0, 20, false},
  };
  TKnapsackSolver solver;
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.Why);
    for (int round = 0; round < 40; ++round) {
      SCOPED_TRACE(round);
      const auto n = static_cast<std::size_t>(pick(1, k.MaxItems));
      Ints w, v;
      while (w.size() < n) {
        w.push_back(pick(0, k.MaxWeight));
        v.push_back(pick(k.MinValue, k.MaxValue));
        // The doubled item is added only if there is still room, so an odd n leaves the last item
        // without a partner. One item (2w, 2v) ties with two of (w, v), which puts the tie rule to
        // work.
        if (k.Pairs && w.size() < n) {
          w.push_back(2 * w.back());
          v.push_back(2 * v.back());
        }
      }
      const std::int32_t wmax = pick(k.MinWmax, k.MaxWmax);
      const std::vector<Ints> t = ref_table(w, v, wmax);
      const Ints want = ref_backtrack(t, w, n - 1, wmax);

      IntList x = L({42});
      const std::int32_t got = TKnapsackSolver::SolveKnapsackDyn(L(w), L(v), wmax, x);
      if (wmax == 0) {
        EXPECT_EQ(got, 0);
        EXPECT_EQ(V(x), (Ints{42})) << "Wmax 0: Xout untouched";
      } else {
        EXPECT_EQ(got, at(t[n - 1], wmax));
        EXPECT_EQ(V(x), want);
        IntList xs;
        // These capacities are small enough for the dispatcher to stay on the table, so it must
        // give the same selection as the direct call, ties included.
        EXPECT_EQ(solver.SolveKnapsack(L(w), L(v), wmax, xs), at(t[n - 1], wmax));
        EXPECT_EQ(V(xs), want);
      }
      const auto ex = solver.SolveKnapsackEx(L(w), L(v), wmax);
      ASSERT_EQ(ex->Count(), static_cast<std::int32_t>(n));
      for (std::size_t i = 0; i < n; ++i) {
        const auto& entry = *(*ex)[static_cast<std::int32_t>(i)];
        EXPECT_EQ(entry.MaxValue, at(t[i], wmax)) << "prefix " << i;
        // The read-back for prefix i starts in row i at the full capacity, so the decision bits of
        // every row must still be there after the last row is done.
        EXPECT_EQ(V(entry.Xout), ref_backtrack(t, w, i, wmax)) << "prefix " << i;
      }
    }
  }
}

TEST(Knapsack01, RowKernelsMatchThePlainStep) {
  // One row step in place, with the SIMD kernel (where the target has one)
  // and the portable one, against the recurrence written out: weights
  // inside a vector, inside a word, at and beyond the row's width.
  std::mt19937 gen(1601);
  for (const std::size_t cols : {1u, 3u, 63u, 64u, 65u, 130u, 256u, 301u}) {
    // With weight 0 a cell is its own source. Weights of cols and cols + 5 reach no column, so the
    // row must stay as it is and all the bits must be clear.
    for (const std::size_t w : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3},
                                std::size_t{4}, std::size_t{5}, std::size_t{63}, std::size_t{64},
                                std::size_t{65}, cols - 1, cols, cols + 5}) {
      for (const std::int32_t value : {-3, 0, 7, 2147483647}) {
        SCOPED_TRACE(::testing::Message() << cols << " cols, w " << w << ", v " << value);
        Ints prev(cols);
        for (std::int32_t& c : prev) c = static_cast<std::int32_t>(gen() % 64) - 8;
        // At weight 0 the last cell becomes max(5, 5 + 2147483647). The sum wraps to -2147483644,
        // so the 5 stays and its bit must be clear.
        if (value == 2147483647) prev.back() = 5;  // a sum that wraps below the old value
        Ints want = prev;
        const std::size_t words = (cols + 63) / 64;
        std::vector<std::uint64_t> want_bits(words, 0);
        for (std::size_t j = w; j < cols; ++j) {
          // The expected row reads from prev, the state before the step. The kernels update in
          // place, and if they read cells they had already changed, one item could be counted
          // twice.
          want[j] = std::max(prev[j], rtl::WrapAdd(prev[j - w], value));
          if (want[j] != prev[j]) want_bits[j / 64] |= std::uint64_t{1} << (j % 64);
        }
        Ints fast = prev, portable = prev;
        // The bit words start with all ones, so the kernels must also write the zeros: for columns
        // below the weight and for the unused bits after the last column.
        std::vector<std::uint64_t> fast_bits(words, ~std::uint64_t{0});
        std::vector<std::uint64_t> portable_bits(words, ~std::uint64_t{0});
        qorvan::knapsack_internal::knapsack01_row(fast.data(), cols, w, value, fast_bits.data());
        qorvan::knapsack_internal::knapsack01_row_portable(portable.data(), cols, w, value,
                                                           portable_bits.data());
        EXPECT_EQ(fast, want);
        EXPECT_EQ(fast_bits, want_bits);
        EXPECT_EQ(portable, want);
        EXPECT_EQ(portable_bits, want_bits);
      }
    }
  }
}

TEST(SolveKnapsackExhaustive, BlockEnumerationMatchesLiteralWalk) {
  // Sizes around the low block of 10 bits, with wrapping sums and doubles
  // that do not add associatively.
  std::mt19937 gen(7);
  // The counts lie below, at and above one full low block; 11 items make two blocks and 14 make
  // sixteen.
  for (const std::int32_t n : {9, 10, 11, 14}) {
    SCOPED_TRACE(n);
    Ints w(static_cast<std::size_t>(n)), v(static_cast<std::size_t>(n));
    std::vector<double> dw(w.size()), dv(w.size());
    for (std::size_t i = 0; i < w.size(); ++i) {
      // The shift keeps the weights non-negative while leaving 31 random bits, so sums of two or
      // more can wrap.
      w[i] = static_cast<std::int32_t>(gen() >> 1);
      v[i] = static_cast<std::int32_t>(gen() % 7);  // many ties
      dw[i] = 0.1 * static_cast<double>(gen() % 50);
      // Next to 1e16 neighbouring doubles are 2 apart, so a value such as 0.1 added to it is lost,
      // while small values added together first may survive. Any change in the order of the
      // additions can therefore change the result.
      dv[i] = (gen() % 3 == 0) ? 1e16 : 0.1 * static_cast<double>(gen() % 9);
    }
    const std::int32_t wmax = std::numeric_limits<std::int32_t>::max() / 2;
    IntList x;
    const RefResult ri = ref_exhaustive_int(w, v, wmax, {});
    EXPECT_EQ(TKnapsackSolver::SolveKnapsackExhaustive(L(w), L(v), wmax, x), ri.Value);
    EXPECT_EQ(V(x), ri.Xout);
    DoubleList lw, lv;
    for (std::size_t i = 0; i < w.size(); ++i) {
      lw.Add(dw[i]);
      lv.Add(dv[i]);
    }
    const RefDouble rd = ref_exhaustive_double(dw, dv, 7.3, {});
    const double got = TKnapsackSolver::SolveKnapsackExhaustive(lw, lv, 7.3, x);
    // Compares the bytes, so a difference in the last bit or in the sign of zero counts as a
    // failure.
    EXPECT_EQ(std::memcmp(&got, &rd.Value, sizeof got), 0) << got << " vs " << rd.Value;
    EXPECT_EQ(V(x), rd.Xout);
  }
}

// --- Bounded solvers -------------------------------------------------------

TEST(BinarySplit, Table) {
  struct Case { std::int32_t N; Ints Parts; };
  // The parts double while they fit and the remainder comes last: 10 gives 1, 2, 4 and then 3.
  // Subsets of the parts reach each count from 0 to 10 and none above it. A count of 0 or less
  // gives no parts.
  const Case cases[] = {{10, {1, 2, 4, 3}}, {7, {1, 2, 4}}, {8, {1, 2, 4, 1}}, {3, {1, 2}},
                        {2, {1, 1}},        {1, {1}},       {0, {}},          {-4, {}}};
  for (const Case& c : cases) {
    Ints parts;
    qorvan::knapsack_internal::knapsack_binary_split(c.N, parts);
    EXPECT_EQ(parts, c.Parts) << c.N;
  }
  Ints parts;
  qorvan::knapsack_internal::knapsack_binary_split(std::numeric_limits<std::int32_t>::max(), parts);
  EXPECT_EQ(parts.size(), 31u) << "2^31 - 1 = 1 + 2 + ... + 2^30, no overflow";
  EXPECT_EQ(parts.back(), 1 << 30);
}

TEST(SolveMultiKnapsack, Examples) {
  TKnapsackSolver solver;
  IntList nmax = L({3, 2}), x;
  EXPECT_EQ(solver.SolveMultiKnapsack(L({2, 3}), L({3, 5}), nmax, 7, x), 11);
  EXPECT_EQ(V(x), (Ints{2, 1}));
  EXPECT_EQ(V(nmax), (Ints{3, 2}));

  // A limit of 0 is raised to 1, and 5 is cut to 7 / 3 = 2.
  nmax = L({0, 5});
  (void)solver.SolveMultiKnapsack(L({2, 3}), L({3, 5}), nmax, 7, x);
  EXPECT_EQ(V(nmax), (Ints{1, 2})) << "clamped in place, at least 1";

  // Both limits would be changed by the clamp (the -1 would become 1), so the unchanged list shows
  // that capacity 0 returns before it.
  nmax = L({4, -1});
  x = L({8});
  EXPECT_EQ(solver.SolveMultiKnapsack(L({2, 3}), L({3, 5}), nmax, 0, x), 0);
  EXPECT_EQ(V(nmax), (Ints{4, -1}));
  EXPECT_EQ(V(x), (Ints{8})) << "Wmax 0: nothing written";

  // Nmax decides how many items take part: the second item is worth more but has no limit entry,
  // so two copies of the first give 8.
  nmax = L({2});
  EXPECT_EQ(solver.SolveMultiKnapsack(L({1, 1}), L({4, 9}), nmax, 5, x), 8);
  EXPECT_EQ(V(x), (Ints{2, 0})) << "items beyond Nmax are left out";

  nmax = L({3, 3});
  EXPECT_THROW((void)solver.SolveMultiKnapsack(L({1, 0}), L({1, 1}), nmax, 5, x), rtl::EDivByZero);
  EXPECT_EQ(V(nmax), (Ints{3, 3}));
  // The 9 would be clamped to 5 / 2 = 2, so this list, unlike the one before it, can show a clamp
  // that ran before the division failed.
  nmax = L({9, 3});
  EXPECT_THROW((void)solver.SolveMultiKnapsack(L({2, 0}), L({1, 1}), nmax, 5, x), rtl::EDivByZero);
  EXPECT_EQ(V(nmax), (Ints{9, 3})) << "entries before the zero weight are not clamped either";

  nmax = L({1, 1, 1});
  EXPECT_THROW((void)solver.SolveMultiKnapsack(L({1, 1}), L({1, 1}), nmax, 5, x),
               rtl::EArgumentOutOfRangeException);
  nmax = L({4, 4});
  x = L({8});
  expect_error_input([&] { (void)solver.SolveMultiKnapsack(L({1, -1}), L({1, 1}), nmax, 5, x); });
  EXPECT_EQ(V(nmax), (Ints{4, 4}));
  EXPECT_EQ(V(x), (Ints{8}));
}

TEST(SolveMultiKnapsack, UsesTheLibrarys01SolverNotAnOverride) {
  // The bounded solver calls TKnapsackSolver::SolveKnapsack itself, so a
  // subclass that overrides the virtual does not change its result.
  struct Overriding : TKnapsackSolver {
    // The result -7 and the cleared list are both unmistakable, so a call that reached this
    // override would show at once.
    std::int32_t SolveKnapsack(const IntList&, const IntList&, std::int32_t,
                               IntList& AXout) const override {
      AXout.Clear();
      return -7;
    }
  };
  const Overriding solver;
  IntList nmax = L({3, 2}), x;
  EXPECT_EQ(solver.SolveMultiKnapsack(L({2, 3}), L({3, 5}), nmax, 7, x), 11);
  EXPECT_EQ(V(x), (Ints{2, 1}));
}

TEST(SolveMultiKnapsack, EnumerationPathThatFindsNothing) {
  // Large capacity, few parts: the dispatcher enumerates; nothing of positive
  // value fits, so the temporary selection stays empty and counts are 0.
  TKnapsackSolver solver;
  // The enumeration leaves its result at 0 for a negative value, whereas the table would take the
  // first item wherever it fits and return -4. The 0 therefore also shows which path ran.
  IntList nmax = L({1}), x = L({5, 5});
  EXPECT_EQ(solver.SolveMultiKnapsack(L({100000}), L({-4}), nmax, 100000, x), 0);
  EXPECT_EQ(V(x), (Ints{0}));
}

TEST(SolveMultiKnapsackEx, Examples) {
  TKnapsackSolver solver;
  IntList nmax = L({3, 2});
  const auto r = solver.SolveMultiKnapsackEx(L({2, 3}), L({3, 5}), nmax, 7);
  ASSERT_NE(r, nullptr);
  // The limits 3 and 2 split into parts 1, 2 and 1, 1, with weights 2, 4, 3, 3 and values 3, 6, 5,
  // 5. An entry inside an item holds one flag per part, and the entry at an item's last part holds
  // one count per item. Entry 2 takes parts 1 and 2 (weight 7, value 11); entry 3 reports the same
  // choice as counts {2, 1}.
  const std::vector<std::pair<std::int32_t, Ints>> want = {
      {3, {1, 0, 0, 0}}, {9, {3, 0}}, {11, {0, 1, 1, 0}}, {11, {2, 1}}};
  ASSERT_EQ(r->Count(), 4);
  for (std::int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ((*r)[i]->MaxValue, want[static_cast<std::size_t>(i)].first) << i;
    EXPECT_EQ(V((*r)[i]->Xout), want[static_cast<std::size_t>(i)].second) << i;
  }
  IntList empty;
  // No items give a null pointer here, where SolveKnapsackEx returns an empty list. Callers have
  // to test for it before they read Count.
  EXPECT_EQ(solver.SolveMultiKnapsackEx(empty, empty, nmax, 7), nullptr);
  nmax = L({3, 2});
  expect_error_input([&] { (void)solver.SolveMultiKnapsackEx(L({2, 3}), L({3, 5}), nmax, -1); });
  EXPECT_EQ(V(nmax), (Ints{3, 2})) << "negative Wmax rejected before the clamp";
}

TEST(SolveMultiKnapsackExhaustive, Examples) {
  TKnapsackSolver solver;
  IntList nmax = L({5}), x;
  // The limit is rounded up, 4.0 / 1.5 = 2.67 to 3, although three copies weigh 4.5 and do not
  // fit. The enumeration then settles on two copies worth 4.0.
  EXPECT_EQ(solver.SolveMultiKnapsackExhaustive(DoubleList{1.5}, DoubleList{2.0}, nmax, 4.0, x), 4.0);
  EXPECT_EQ(V(nmax), (Ints{3})) << "ceil(2.67)";
  EXPECT_EQ(V(x), (Ints{2}));

  nmax = L({1000});
  // The quotient is 1e300, which no 32-bit integer can hold, so the limit has to be compared
  // before any conversion.
  EXPECT_EQ(solver.SolveMultiKnapsackExhaustive(DoubleList{1e-300}, DoubleList{1.0}, nmax, 1.0, x),
            1000.0)
      << "a quotient beyond 32 bits keeps the limit";
  EXPECT_EQ(V(nmax), (Ints{1000}));
  EXPECT_EQ(V(x), (Ints{1000}));

  nmax = L({7});
  x = L({6});
  EXPECT_EQ(solver.SolveMultiKnapsackExhaustive(DoubleList{}, DoubleList{}, nmax, 4.0, x), 0.0);
  EXPECT_EQ(V(x), (Ints{6}));
  // Weights must be strictly positive in this form. Neither zero passes, and NaN has to be caught
  // as well, although it is not smaller than 0 either.
  for (const double bad : {0.0, -0.0, -1.0, kNaN}) {
    SCOPED_TRACE(bad);
    expect_error_input([&] {
      (void)solver.SolveMultiKnapsackExhaustive(DoubleList{1.0, bad}, DoubleList{1, 1}, nmax, 4.0, x);
    });
  }
  EXPECT_THROW((void)solver.SolveMultiKnapsackExhaustive(DoubleList{1.0}, DoubleList{1.0}, nmax, kNaN, x),
               rtl::EInvalidOp);
  EXPECT_EQ(V(nmax), (Ints{7}));
  EXPECT_EQ(V(x), (Ints{6}));

  // 41 expanded items: the enumeration's sentinel, every count 0.
  DoubleList w, v;
  nmax.Clear();
  for (int i = 0; i < 41; ++i) {
    w.Add(1.0);
    v.Add(1.0);
    nmax.Add(1);
  }
  // One copy of each item makes 41 parts. In contrast to the 0/1 form, the list is rewritten here:
  // the six from the calls above is replaced by 41 zero counts.
  EXPECT_EQ(solver.SolveMultiKnapsackExhaustive(w, v, nmax, 3.0, x), kSingleMin);
  EXPECT_EQ(V(x), Ints(41, 0));
}

// --- Bounded forms: a call that raises changes nothing ----------------------

enum class Raises { ErrorInput, DivByZero, OutOfRange, InvalidOp };

// The call raises exactly the class and text of AKind.
void expect_raises(Raises AKind, const std::function<void()>& AFn) {
  try {
    AFn();
    ADD_FAILURE() << "no exception";
  } catch (const rtl::Exception& e) {
    switch (AKind) {
      case Raises::ErrorInput:
        // typeid on a reference to a polymorphic object gives its dynamic class, so a derived
        // exception fails here even if its text matches.
        EXPECT_TRUE(typeid(e) == typeid(rtl::Exception));
        EXPECT_EQ(e.Message(), "Error Input");
        break;
      case Raises::DivByZero:
        EXPECT_TRUE(typeid(e) == typeid(rtl::EDivByZero));
        EXPECT_EQ(e.Message(), "Division by zero");
        break;
      case Raises::OutOfRange:
        EXPECT_TRUE(typeid(e) == typeid(rtl::EArgumentOutOfRangeException));
        EXPECT_EQ(e.Message(), "Argument out of range");
        break;
      case Raises::InvalidOp:
        EXPECT_TRUE(typeid(e) == typeid(rtl::EInvalidOp));
        EXPECT_EQ(e.Message(), "Invalid floating point operation");
        break;
    }
  }
}

TEST(BoundedForms, RaisingCallsLeaveNmaxAndXoutUntouched) {
  // Every check that can fail runs before the first entry of Nmax is
  // clamped; the integer rows run through SolveMultiKnapsack and
  // SolveMultiKnapsackEx, the same rows in doubles (where they make sense)
  // through SolveMultiKnapsackExhaustive.
  TKnapsackSolver solver;
  struct Case {
    // The limits in the cases lie above what the capacity allows: 100 would become 10 / 2 = 5. An
    // entry clamped before the error is raised would therefore be visible.
    Ints W, Vs, Nmax;
    std::int32_t Wmax;
    Raises Int, Double;  // what each form raises
    bool Doubles;        // also run in doubles
    const char* Why;
  };
  const Case cases[] = {
      {{2, 3}, {4, 5}, {100, 100, 100}, 10, Raises::OutOfRange, Raises::OutOfRange, true,
       "Nmax longer than W: the third entry has no weight"},
      {{2, 3}, {4}, {100, 100}, 10, Raises::OutOfRange, Raises::OutOfRange, true,
       "V shorter than W and Nmax"},
      {{2, 3, 4}, {4, 5, 6}, {100, 100, 100, 100, 100}, 10, Raises::OutOfRange,
       Raises::OutOfRange, true, "Nmax two entries longer"},
      {{2, 0, 3}, {1, 1, 1}, {5, 5, 5}, 6, Raises::DivByZero, Raises::ErrorInput, true,
       "a zero weight after an entry that would be clamped"},
      {{0}, {1}, {5}, 6, Raises::DivByZero, Raises::ErrorInput, true, "a zero first weight"},
      {{2, 0}, {1, 1}, {9, 9, 9}, 6, Raises::DivByZero, Raises::ErrorInput, true,
       "zero weight and Nmax too long: the clamp meets the zero first"},
      {{2, -3}, {1, 1}, {9, 9}, 6, Raises::ErrorInput, Raises::ErrorInput, true,
       "a negative weight"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    IntList nmax = L(c.Nmax), x = L({8, 8});
    expect_raises(c.Int, [&] { (void)solver.SolveMultiKnapsack(L(c.W), L(c.Vs), nmax, c.Wmax, x); });
    EXPECT_EQ(V(nmax), c.Nmax);
    EXPECT_EQ(V(x), (Ints{8, 8}));
    // The same Nmax list is used again, which works only because the call before it left the
    // limits alone.
    expect_raises(c.Int, [&] { (void)solver.SolveMultiKnapsackEx(L(c.W), L(c.Vs), nmax, c.Wmax); });
    EXPECT_EQ(V(nmax), c.Nmax);
    if (!c.Doubles) continue;
    DoubleList dw, dv;
    for (const std::int32_t w : c.W) dw.Add(w);
    for (const std::int32_t v : c.Vs) dv.Add(v);
    expect_raises(c.Double, [&] {
      (void)solver.SolveMultiKnapsackExhaustive(dw, dv, nmax, c.Wmax, x);
    });
    EXPECT_EQ(V(nmax), c.Nmax);
    EXPECT_EQ(V(x), (Ints{8, 8}));
  }

  // Double form only: a NaN quotient (infinite capacity over an infinite
  // weight), with Nmax longer than W after it.
  const double inf = std::numeric_limits<double>::infinity();
  // The first entry is fine, since infinity over 1.0 just keeps its limit; the second divides
  // infinity by infinity and gives NaN. The third limit has no weight, but the NaN is met first.
  // The next call has no NaN, so the missing weight is what it reports.
  IntList nmax = L({4, 4, 4}), x = L({8});
  expect_raises(Raises::InvalidOp, [&] {
    (void)solver.SolveMultiKnapsackExhaustive(DoubleList{1.0, inf}, DoubleList{1, 1}, nmax, inf, x);
  });
  expect_raises(Raises::OutOfRange, [&] {
    (void)solver.SolveMultiKnapsackExhaustive(DoubleList{1.0, 2.0}, DoubleList{1, 1}, nmax, 9.0, x);
  });
  EXPECT_EQ(V(nmax), (Ints{4, 4, 4}));
  EXPECT_EQ(V(x), (Ints{8}));
}

TEST(BoundedForms, SuccessfulCallsClampNmaxInPlace) {
  // The clamp still lands in the caller's list, and a list passed as both
  // Nmax and W (or V) is read as clamped by the expansion, as an in-place
  // clamp before it would.
  TKnapsackSolver solver;
  IntList nmax = L({100, 100}), x;
  EXPECT_EQ(solver.SolveMultiKnapsack(L({2, 3}), L({4, 5}), nmax, 10, x), 20);
  EXPECT_EQ(V(nmax), (Ints{5, 3}));
  EXPECT_EQ(V(x), (Ints{5, 0}));
  nmax = L({100, 100});
  // The clamped limits 5 and 3 split into 1, 2, 2 and 1, 2, which makes five parts and so five
  // entries.
  EXPECT_EQ(solver.SolveMultiKnapsackEx(L({2, 3}), L({4, 5}), nmax, 10)->Count(), 5);
  EXPECT_EQ(V(nmax), (Ints{5, 3}));

  // W = Nmax = [2, 3], Wmax 7: clamped to [2, 2]; the expansion then sees
  // weights [2, 2]: parts 1+1 of item 0 (weights 2, 2) and 1+1 of item 1.
  IntList both = L({2, 3});
  // Three parts of weight 2 fit into 7. The best three are both parts worth 5 and one worth 3,
  // together 13.
  EXPECT_EQ(solver.SolveMultiKnapsack(both, L({3, 5}), both, 7, x), 13);
  EXPECT_EQ(V(x), (Ints{1, 2}));
  EXPECT_EQ(V(both), (Ints{2, 2}));
  IntList nv = L({3, 4});  // V = Nmax = [3, 4]: clamped to [3, 2], read as values
  EXPECT_EQ(solver.SolveMultiKnapsack(L({2, 3}), nv, nv, 7, x), 9);
  EXPECT_EQ(V(nv), (Ints{3, 2}));
  EXPECT_EQ(V(x), (Ints{3, 0}));
}

TEST(BoundedForms, ReductionMatchesTheFullTable) {
  // The bounded integer forms reduce to the 0/1 table; written out here
  // with the full table, their counts and per-prefix results must be the
  // same bit for bit (ties included: the binary parts of one item tie).
  std::mt19937 gen(1516);
  TKnapsackSolver solver;
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE(round);
    const auto n = static_cast<std::size_t>(1 + gen() % 8);
    Ints w(n), v(n), limit(n);
    for (std::size_t i = 0; i < n; ++i) {
      w[i] = static_cast<std::int32_t>(1 + gen() % 12);
      v[i] = static_cast<std::int32_t>(gen() % 6);
      // Limits run from -2 to 9, so zero and negative ones, which the clamp raises to 1, come up
      // regularly.
      limit[i] = static_cast<std::int32_t>(gen() % 12) - 2;
    }
    const auto wmax = static_cast<std::int32_t>(1 + gen() % 150);
    // Clamp, split into binary parts and expand, written out plainly.
    Ints clamped(n), ew, ev, part, owner, last;
    for (std::size_t i = 0; i < n; ++i) {
      clamped[i] = std::max(1, std::min(limit[i], wmax / w[i]));
      std::int32_t rest = clamped[i];
      const auto add_part = [&](std::int32_t AParts) {
        ew.push_back(w[i] * AParts);
        ev.push_back(v[i] * AParts);
        part.push_back(AParts);
        owner.push_back(static_cast<std::int32_t>(i));
      };
      // k is compared with what is left, not with the full count. For 10 the loop takes 1, 2 and
      // 4, stops because 8 is more than the remaining 3, and the 3 becomes the last part.
      for (std::int32_t k = 1; k <= rest; k *= 2) {
        add_part(k);
        rest -= k;
      }
      if (rest > 0) add_part(rest);
      last.push_back(static_cast<std::int32_t>(ew.size()) - 1);
    }
    const std::vector<Ints> t = ref_table(ew, ev, wmax);
    // Adds the chosen parts up to copies per item. For an entry in the middle of the table only
    // the parts up to that entry are counted.
    const auto counts = [&](const Ints& AFlags, std::size_t AEnd) {
      Ints c(n, 0);
      for (std::size_t j = 0; j < AEnd; ++j) {
        if (AFlags[j] == 1) c[static_cast<std::size_t>(owner[j])] += part[j];
      }
      return c;
    };

    IntList nmax = L(limit), x;
    EXPECT_EQ(solver.SolveMultiKnapsack(L(w), L(v), nmax, wmax, x), t.back()[static_cast<std::size_t>(wmax)]);
    EXPECT_EQ(V(nmax), clamped);
    EXPECT_EQ(V(x), counts(ref_backtrack(t, ew, ew.size() - 1, wmax), ew.size()));

    IntList nmax2 = L(limit);
    const auto ex = solver.SolveMultiKnapsackEx(L(w), L(v), nmax2, wmax);
    ASSERT_EQ(ex->Count(), static_cast<std::int32_t>(ew.size()));
    for (std::size_t e = 0; e < ew.size(); ++e) {
      const Ints flags = ref_backtrack(t, ew, e, wmax);
      // An entry at the last part of an item reports counts per item; any other entry reports the
      // raw flags of the parts. The parts of one item lie next to each other, so last holds the
      // end of each group.
      const bool per_item =
          std::find(last.begin(), last.end(), static_cast<std::int32_t>(e)) != last.end();
      const auto& entry = *(*ex)[static_cast<std::int32_t>(e)];
      EXPECT_EQ(entry.MaxValue, t[e][static_cast<std::size_t>(wmax)]) << e;
      EXPECT_EQ(V(entry.Xout), per_item ? counts(flags, e + 1) : flags) << e;
    }
  }
}

TEST(SolveMultiKnapsack, OracleAgainstBruteForce) {
  std::mt19937 gen(99);
  TKnapsackSolver solver;
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const auto n = static_cast<std::size_t>(1 + gen() % 4);
    Ints w(n), v(n), limit(n);
    for (std::size_t i = 0; i < n; ++i) {
      w[i] = static_cast<std::int32_t>(1 + gen() % 6);
      v[i] = static_cast<std::int32_t>(gen() % 10);
      limit[i] = static_cast<std::int32_t>(gen() % 6);
    }
    const auto wmax = static_cast<std::int32_t>(1 + gen() % 25);
    IntList nmax = L(limit), x;
    const std::int32_t got = solver.SolveMultiKnapsack(L(w), L(v), nmax, wmax, x);
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_EQ(nmax[static_cast<std::int32_t>(i)], std::max(1, std::min(limit[i], wmax / w[i])));
    }
    // The brute force gets the limits after the clamp, because a limit of 0 was raised to 1 and
    // the solver may use that copy.
    EXPECT_EQ(got, brute_bounded(w, v, V(nmax), wmax));
    EXPECT_LE(weight_of(w, V(x)), wmax);
    EXPECT_EQ(value_of(v, V(x)), got);
    for (std::size_t i = 0; i < n; ++i) EXPECT_LE(x[static_cast<std::int32_t>(i)], nmax[static_cast<std::int32_t>(i)]);

    // Per-prefix form: the entry at each item's last part is the optimum of
    // items 0..i within their limits.
    IntList nmax2 = L(limit);
    const auto ex = solver.SolveMultiKnapsackEx(L(w), L(v), nmax2, wmax);
    std::int32_t last = -1;
    for (std::size_t i = 0; i < n; ++i) {
      // Adds the number of parts of item i, which moves last from the previous item's final entry
      // to this one's. It starts at -1 so that a first item with one part lands on entry 0.
      last += static_cast<std::int32_t>([&] {
        Ints p;
        qorvan::knapsack_internal::knapsack_binary_split(nmax2[static_cast<std::int32_t>(i)], p);
        return p.size();
      }());
      const auto& entry = *(*ex)[last];
      Ints lim = V(nmax2);
      // A limit of 0 takes the later items out of the search, leaving the optimum of the prefix.
      for (std::size_t k = i + 1; k < n; ++k) lim[k] = 0;
      EXPECT_EQ(entry.MaxValue, brute_bounded(w, v, lim, wmax));
      ASSERT_EQ(entry.Xout.Count(), static_cast<std::int32_t>(n));
      EXPECT_LE(weight_of(w, V(entry.Xout)), wmax);
      EXPECT_EQ(value_of(v, V(entry.Xout)), entry.MaxValue);
    }
    EXPECT_EQ(last + 1, ex->Count());

    // Double form on the same data, values exact in doubles.
    DoubleList dw, dv;
    for (std::size_t i = 0; i < n; ++i) {
      dw.Add(w[i]);
      dv.Add(v[i]);
    }
    IntList nmax3 = L(limit), xd;
    const double dgot = solver.SolveMultiKnapsackExhaustive(dw, dv, nmax3, wmax, xd);
    for (std::size_t i = 0; i < n; ++i) {
      const auto up = static_cast<std::int32_t>(std::ceil(static_cast<double>(wmax) / w[i]));
      EXPECT_EQ(nmax3[static_cast<std::int32_t>(i)], std::max(1, std::min(limit[i], up)));
    }
    // A copy allowed by rounding up never fits, so the optimum is the same.
    EXPECT_EQ(dgot, static_cast<double>(got));
    EXPECT_LE(weight_of(w, V(xd)), wmax);
    EXPECT_EQ(value_of(v, V(xd)), got);
  }
}

// --- Unbounded solvers -----------------------------------------------------

TEST(SolveInfiniteKnapsack, Table) {
  TKnapsackSolver solver;
  struct Case { Ints W, Vs; std::int32_t Wmax; std::int32_t Want; Ints X, XMin; const char* Why; };
  // With weights {1, 5}, values {0, 10} and capacity 7, the last row rises for the last time at
  // column 5. The plain form reads back from 7 and fills the spare 2 with worthless copies; the
  // minimum-weight form starts at 5 and takes only the valuable item.
  const Case cases[] = {
      {{3, 4}, {4, 5}, 10, 13, {2, 1}, {2, 1}, "two copies and one"},
      {{1, 5}, {0, 10}, 7, 10, {2, 1}, {0, 1}, "spare capacity filled with worthless copies"},
      {{2}, {3}, 5, 6, {2}, {2}, "one item"},
      {{2, 3}, {1, 1}, 0, 0, {0, 0}, {0, 0}, "Wmax 0: one column, counts 0"},
      {{1}, {1073741824}, 2, kIntMin, {2}, {1}, "copy products wrap; the last step is at 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    IntList x = L({9}), xm = L({9});
    EXPECT_EQ(solver.SolveInfiniteKnapsack(L(c.W), L(c.Vs), c.Wmax, x), c.Want);
    EXPECT_EQ(V(x), c.X);
    EXPECT_EQ(solver.SolveInfiniteKnapsackofMinWeight(L(c.W), L(c.Vs), c.Wmax, xm), c.Want);
    EXPECT_EQ(V(xm), c.XMin);
  }
  IntList x = L({9});
  expect_error_input([&] { (void)solver.SolveInfiniteKnapsack(L({}), L({1}), 5, x); });
  expect_error_input([&] { (void)solver.SolveInfiniteKnapsackofMinWeight(L({}), L({1}), 5, x); });
  EXPECT_EQ(solver.SolveInfiniteKnapsack(L({}), L({}), 5, x), 0);
  EXPECT_EQ(solver.SolveInfiniteKnapsackofMinWeight(L({}), L({}), 5, x), 0);
  // A zero weight is rejected in any position: there is no limit on copies, so its count would
  // have no bound.
  for (const Ints& w : {Ints{0, 1}, Ints{1, 0}, Ints{2, -1}}) {
    expect_error_input([&] { (void)solver.SolveInfiniteKnapsack(L(w), L({1, 1}), 5, x); });
    expect_error_input([&] { (void)solver.SolveInfiniteKnapsackofMinWeight(L(w), L({1, 1}), 5, x); });
  }
  expect_error_input([&] { (void)solver.SolveInfiniteKnapsack(L({1}), L({1}), -1, x); });
  expect_error_input([&] { (void)solver.SolveInfiniteKnapsackofMinWeight(L({1}), L({1}), -1, x); });
  EXPECT_EQ(V(x), (Ints{9}));
}

TEST(SolveInfiniteKnapsack, TableHelpers) {
  const Probe probe;
  TIntMatrix t;
  EXPECT_EQ(probe.FillInfiniteKnapSackTable(L({3, 4}), L({4, 5}), 10, t), 13);
  ASSERT_EQ(t.size(), 2u);
  // Row 0 is 4 times the number of threes that fit. Row 1 also looks back in its own row, which is
  // what allows repeated copies: column 8 is max(8, 5 + 5) = 10, two copies of weight 4.
  EXPECT_EQ(t[0], (Ints{0, 0, 0, 4, 4, 4, 8, 8, 8, 12, 12}));
  EXPECT_EQ(t[1], (Ints{0, 0, 0, 4, 5, 5, 8, 9, 10, 12, 13}));
  IntList x = L({1, 2, 3});
  probe.InfiniteKnapSackGetXout(8, t, L({3, 4}), x);
  EXPECT_EQ(V(x), (Ints{0, 2}));
  probe.InfiniteKnapSackGetXout(2, t, L({3, 4}), x);
  EXPECT_EQ(V(x), (Ints{0, 0}));

  // Misuse of the helpers gives clear errors instead of reads outside.
  expect_error_input([&] { (void)probe.FillInfiniteKnapSackTable(L({}), L({}), 3, t); });
  expect_error_input([&] { (void)probe.FillInfiniteKnapSackTable(L({0}), L({1}), 3, t); });
  expect_error_input([&] { (void)probe.FillInfiniteKnapSackTable(L({1}), L({1}), -1, t); });
  x = L({5});
  // The table has columns 0 to 10, so 11 is the first capacity outside it.
  EXPECT_THROW(probe.InfiniteKnapSackGetXout(11, t, L({3, 4}), x), rtl::EArgumentOutOfRangeException);
  EXPECT_THROW(probe.InfiniteKnapSackGetXout(-1, t, L({3, 4}), x), rtl::EArgumentOutOfRangeException);
  EXPECT_THROW(probe.InfiniteKnapSackGetXout(5, t, L({3}), x), rtl::EArgumentOutOfRangeException);
  EXPECT_THROW(probe.InfiniteKnapSackGetXout(-1, TIntMatrix{}, L({3}), x),
               rtl::EArgumentOutOfRangeException)
      << "a negative Wmax raises even with no rows to check";
  EXPECT_EQ(V(x), (Ints{5}));
}

TEST(SolveInfiniteKnapsack, OracleAgainstBruteForce) {
  std::mt19937 gen(5);
  TKnapsackSolver solver;
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const auto n = static_cast<std::size_t>(1 + gen() % 4);
    Ints w(n), v(n);
    for (std::size_t i = 0; i < n; ++i) {
      w[i] = static_cast<std::int32_t>(1 + gen() % 7);
      v[i] = static_cast<std::int32_t>(gen() % 12);
    }
    const auto wmax = static_cast<std::int32_t>(gen() % 30);
    // No item can appear more often than wmax / w times, so these limits make the bounded search
    // cover the whole unbounded problem.
    Ints limit(n);
    for (std::size_t i = 0; i < n; ++i) limit[i] = wmax / w[i];
    const std::int64_t best = brute_bounded(w, v, limit, wmax);
    IntList x, xm;
    EXPECT_EQ(solver.SolveInfiniteKnapsack(L(w), L(v), wmax, x), best);
    EXPECT_EQ(solver.SolveInfiniteKnapsackofMinWeight(L(w), L(v), wmax, xm), best);
    EXPECT_LE(weight_of(w, V(x)), wmax);
    EXPECT_EQ(value_of(v, V(x)), best);
    EXPECT_EQ(value_of(v, V(xm)), best);
    // The lightest weight that reaches a positive best value (with no step
    // in the last row the read-back starts from Wmax).
    if (best == 0) continue;
    std::int64_t lightest = wmax;
    // Looks for the smallest capacity that already gives the best value, which is the least weight
    // any optimal selection can have.
    for (std::int32_t c = 0; c <= wmax; ++c) {
      if (brute_bounded(w, v, limit, c) == best) {
        lightest = c;
        break;
      }
    }
    // An upper bound is enough: the selection is already known to reach the best value, so it
    // cannot weigh less than lightest.
    EXPECT_LE(weight_of(w, V(xm)), lightest);
  }
}

// --- Table sizes -------------------------------------------------------------

TEST(KnapsackTables, SizesAreComputedIn64Bits) {
  // The result is 6442450944 cells, more than 32 bits can hold. The second call asks for close to
  // 2^62 cells, which must raise instead of giving a size.
  EXPECT_EQ(qorvan::knapsack_internal::knapsack_table_cells(3, std::int64_t{1} << 31),
            std::size_t{3} << 31);
  EXPECT_THROW(
      (void)qorvan::knapsack_internal::knapsack_table_cells(2147483647, std::int64_t{1} << 31),
      std::bad_alloc);
}

TEST(KnapsackTables, TableBeyondMemoryIsABadAllocBeforeAnythingIsWritten) {
  // Sanitizer allocators abort instead of throwing on such requests.
  if (QORVAN_KNAPSACK_HUGE_ALLOC_TEST == 0) GTEST_SKIP() << "sanitizer build";
  if (QORVAN_KNAPSACK_HUGE_ALLOC_TEST == 2) {
    GTEST_SKIP() << "under Wine, a request beyond the address space reserves memory "
                    "page by page (tens of GB, minutes) before it fails";
  }
  // 100000 x 2^31 cells: far beyond any address space.
  const IntList w = L(Ints(100000, 1)), v = L(Ints(100000, 1));
  TKnapsackSolver solver;
  IntList x = L({3});
  // The largest 32-bit capacity needs 2^31 columns, one more than a 32-bit signed integer can
  // hold, so the column count has to be formed in 64 bits.
  const std::int32_t big = std::numeric_limits<std::int32_t>::max();
  // The 0/1 table keeps one bit per cell: 2^21 x 2^31 bits (2^49 bytes) is
  // beyond a 48-bit address space whatever the system's overcommit policy.
  const IntList w01 = L(Ints(std::size_t{1} << 21, 1));
  EXPECT_THROW((void)TKnapsackSolver::SolveKnapsackDyn(w01, w01, big, x), std::bad_alloc);
  EXPECT_THROW((void)solver.SolveKnapsackEx(w01, w01, big), std::bad_alloc);
  EXPECT_THROW((void)solver.SolveInfiniteKnapsack(w, v, big, x), std::bad_alloc);
  // The one list shared by the failed calls still has its old entry, so the table is requested
  // before Xout is written.
  EXPECT_EQ(V(x), (Ints{3}));
}

}  // namespace
