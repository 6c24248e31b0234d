// Every allocation of each solver made to fail in turn: the call raises
// std::bad_alloc, the caller's lists (Xout, Nmax, and W when it is Xout) are
// as before, nothing leaks, and the call repeated without the failure gives
// the reference answer.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qorvan/MathAlgo.hpp"
#include "support/AllocFault.hpp"

namespace {

using qorvan::MathAlgo::TIntMatrix;
using qorvan::MathAlgo::TKnapsackResultList;
using qorvan::MathAlgo::TKnapsackSolver;
using qorvan::test_support::AllocFault;
using qorvan::test_support::SweepAllocations;
namespace rtl = qorvan::rtl;
using IntList = rtl::TList<std::int32_t>;
using DoubleList = rtl::TList<double>;
using Ints = std::vector<std::int32_t>;

// The using-declarations lift the two table members into a struct's public scope, so the last test
// can drive the fill and the read-back as separate steps.
struct Probe : TKnapsackSolver {
  using TKnapsackSolver::FillInfiniteKnapSackTable;
  using TKnapsackSolver::InfiniteKnapSackGetXout;
};

// A list whose capacity equals its count, so that any growth allocates.
IntList tight(const Ints& AItems) {
  // Reserving the exact size before adding keeps Add from growing the list itself and leaving
  // spare room. With spare room, a solver could write five entries into a three-entry Xout without
  // allocating, and that point would drop out of the sweep.
  IntList out;
  out.SetCapacity(static_cast<std::int32_t>(AItems.size()));
  for (const std::int32_t x : AItems) out.Add(x);
  return out;
}

// The solvers' calls that take W, V, (Nmax,) Wmax and Xout; Xout starts as
// three stale entries with no spare room, so writing five entries grows it.
struct XoutCase {
  std::string name;
  // One signature serves every solver: a case that has no use for Nmax ignores the parameter. W is
  // const here while Xout is not, yet both may name the same list, so W can change during the
  // call.
  std::function<std::int32_t(const TKnapsackSolver&, const IntList& W, const IntList& V,
                             IntList& Nmax, IntList& Xout)>
      call;
  bool xout_is_w;  // the call is given W itself as Xout
};

std::vector<XoutCase> xout_cases() {
  // Wmax 1,000,000 with 5 items takes the enumeration in SolveKnapsack;
  // 50 the table.
  return {
      {"Dyn", [](const TKnapsackSolver&, const IntList& W, const IntList& V, IntList&,
                 IntList& X) { return TKnapsackSolver::SolveKnapsackDyn(W, V, 50, X); },
       false},
      {"DynIntoW", [](const TKnapsackSolver&, const IntList& W, const IntList& V, IntList&,
                      IntList& X) { return TKnapsackSolver::SolveKnapsackDyn(W, V, 50, X); },
       true},
      {"TableDispatch", [](const TKnapsackSolver& s, const IntList& W, const IntList& V,
                           IntList&, IntList& X) { return s.SolveKnapsack(W, V, 50, X); },
       false},
      {"EnumerationDispatch",
       [](const TKnapsackSolver& s, const IntList& W, const IntList& V, IntList&, IntList& X) {
         return s.SolveKnapsack(W, V, 1000000, X);
       },
       false},
      {"ExhaustiveInt", [](const TKnapsackSolver&, const IntList& W, const IntList& V, IntList&,
                           IntList& X) { return TKnapsackSolver::SolveKnapsackExhaustive(W, V, 50, X); },
       false},
      {"Multi", [](const TKnapsackSolver& s, const IntList& W, const IntList& V, IntList& N,
                   IntList& X) { return s.SolveMultiKnapsack(W, V, N, 50, X); },
       false},
      {"Infinite", [](const TKnapsackSolver& s, const IntList& W, const IntList& V, IntList&,
                      IntList& X) { return s.SolveInfiniteKnapsack(W, V, 50, X); },
       false},
      {"InfiniteIntoW", [](const TKnapsackSolver& s, const IntList& W, const IntList& V,
                           IntList&, IntList& X) { return s.SolveInfiniteKnapsack(W, V, 50, X); },
       true},
      {"InfiniteMinWeight",
       [](const TKnapsackSolver& s, const IntList& W, const IntList& V, IntList&, IntList& X) {
         return s.SolveInfiniteKnapsackofMinWeight(W, V, 50, X);
       },
       false},
      {"InfiniteMinWeightIntoW",
       [](const TKnapsackSolver& s, const IntList& W, const IntList& V, IntList&, IntList& X) {
         return s.SolveInfiniteKnapsackofMinWeight(W, V, 50, X);
       },
       true},
  };
}

// For each case a reference call runs first, then the sweep runs the body with failures injected.
// A failed call must leave all four lists equal to their inputs. After that, failed runs are
// repeated on the same lists, and both kinds of run meet the same checks against the reference.
TEST(KnapsackAllocSweep, EveryFailedAllocationLeavesTheListsAsTheyWere) {
  const Ints w = {12, 7, 11, 8, 9};
  const Ints v = {24, 13, 23, 15, 16};
  // Only the 9 is clamped by the bounded solver at capacity 50: 50 / 11 = 4, giving {3, 2, 4, 1,
  // 4}. A clamp that reached the list before a later allocation failed would therefore show up as
  // a 4 in place of the 9.
  const Ints nmax = {3, 2, 9, 1, 4};
  const Ints stale = {7, 7, 7};
  const TKnapsackSolver solver;
  for (const XoutCase& c : xout_cases()) {
    SCOPED_TRACE(c.name);
    // The reference: the same call on fresh lists, nothing failing.
    IntList ref_w = tight(w), ref_n = tight(nmax), ref_x = tight(stale);
    const std::int32_t ref_result =
        c.call(solver, ref_w, tight(v), ref_n, c.xout_is_w ? ref_w : ref_x);
    // Copied after the call, because for the IntoW cases the answer replaces the weights in ref_w.
    // At capacity 50 the 0/1 cases take all five items: the weights add up to 47 and the values to
    // 91.
    const IntList ref_out = c.xout_is_w ? ref_w : ref_x;
    const std::int64_t points = SweepAllocations([&](AllocFault& fault) {
      // The lists are rebuilt on every pass of the sweep, since a completed call overwrites Xout
      // and may clamp Nmax. They are built outside fault.Run, so the callable handed to Run holds
      // nothing but the solver call.
      IntList W = tight(w), V = tight(v), N = tight(nmax), X = tight(stale);
      IntList& out = c.xout_is_w ? W : X;
      std::int32_t result = 0;
      // A false return is the failed call. result is then not a valid answer, so the branch must
      // repeat the call before the checks below it.
      if (!fault.Run([&] { result = c.call(solver, W, V, N, out); })) {
        // This holds for the IntoW cases too: there W is the output list, and it must still
        // contain the weights because the repeated call reads them again.
        EXPECT_EQ(W.Vector(), w);
        EXPECT_EQ(V.Vector(), v);
        EXPECT_EQ(N.Vector(), nmax);
        EXPECT_EQ(X.Vector(), stale);
        // The same lists, called again with nothing failing.
        result = c.call(solver, W, V, N, out);
      }
      EXPECT_EQ(result, ref_result);
      EXPECT_EQ(out.Vector(), ref_out.Vector());
      // Compared with the reference's Nmax and not with nmax, because a successful bounded call
      // leaves the clamped limits behind.
      EXPECT_EQ(N.Vector(), ref_n.Vector());
    });
    // With no failure point at all the checks in the failure branch would never run, and the case
    // would pass without testing anything.
    EXPECT_GT(points, 0);
  }
}

// The same sweep for the enumerations over doubles. The stale Xout has two entries and the answer
// four, so the write has to grow the list. In the plain form at 4.0, items 2 and 3 tie with items
// 0 and 1 (weight 3.75, value 5.5), so the repeated call must also settle ties the same way.
TEST(KnapsackAllocSweep, DoubleFormsLeaveTheListsAsTheyWere) {
  const std::vector<double> w = {1.5, 2.25, 0.75, 3.0};
  const std::vector<double> v = {2.0, 3.5, 1.0, 4.5};
  const Ints nmax = {2, 3, 1, 2};
  const Ints stale = {7, 7};
  const auto make = [](const std::vector<double>& AItems) {
    DoubleList out;
    for (const double x : AItems) out.Add(x);
    return out;
  };
  const TKnapsackSolver solver;
  using Call = std::function<double(const DoubleList&, const DoubleList&, IntList&, IntList&)>;
  const std::vector<std::pair<std::string, Call>> cases = {
      {"Exhaustive",
       [](const DoubleList& W, const DoubleList& V, IntList&, IntList& X) {
         return TKnapsackSolver::SolveKnapsackExhaustive(W, V, 4.0, X);
       }},
      {"MultiExhaustive",
       [&solver](const DoubleList& W, const DoubleList& V, IntList& N, IntList& X) {
         // The solver is captured by reference, so it has to be declared before the cases and
         // outlive them.
         return solver.SolveMultiKnapsackExhaustive(W, V, N, 6.0, X);
       }},
  };
  for (const auto& entry : cases) {
    const std::string& name = entry.first;
    // A named reference, not a structured binding: the lambdas below capture call, and C++17 does
    // not allow a lambda to capture a structured binding.
    const auto& call = entry.second;
    SCOPED_TRACE(name);
    IntList ref_n = tight(nmax), ref_x = tight(stale);
    const double ref_result = call(make(w), make(v), ref_n, ref_x);
    const std::int64_t points = SweepAllocations([&](AllocFault& fault) {
      const DoubleList W = make(w), V = make(v);
      IntList N = tight(nmax), X = tight(stale);
      double result = 0.0;
      if (!fault.Run([&] { result = call(W, V, N, X); })) {
        EXPECT_EQ(N.Vector(), nmax);
        EXPECT_EQ(X.Vector(), stale);
        result = call(W, V, N, X);
      }
      // Exact comparison of doubles is right here, because the same additions run in the same
      // order in both calls.
      EXPECT_EQ(result, ref_result);
      EXPECT_EQ(X.Vector(), ref_x.Vector());
      EXPECT_EQ(N.Vector(), ref_n.Vector());
    });
    EXPECT_GT(points, 0);
  }
}

// The forms that return new objects, and the table and its read-back.
TEST(KnapsackAllocSweep, NewResultsAndTheTableLeaveTheInputsAsTheyWere) {
  const Ints w = {12, 7, 11, 8, 9};
  const Ints v = {24, 13, 23, 15, 16};
  const Ints nmax = {3, 2, 9, 1, 4};
  const TKnapsackSolver solver;
  // Turns a result list into plain vectors that compare with ==: each row is the Xout entries
  // followed by MaxValue. The copy is also independent of the list, so a reference can be taken
  // from a temporary that dies at the end of the statement. A null list becomes an empty vector.
  const auto flatten = [](const TKnapsackResultList* AList) {
    std::vector<Ints> out;
    if (AList == nullptr) return out;
    for (std::int32_t i = 0; i < AList->Count(); ++i) {
      Ints row = (*AList)[i]->Xout.Vector();
      row.push_back((*AList)[i]->MaxValue);
      out.push_back(row);
    }
    return out;
  };
  {
    SCOPED_TRACE("SolveKnapsackEx");
    const auto ref = flatten(solver.SolveKnapsackEx(tight(w), tight(v), 40).get());
    EXPECT_GT(SweepAllocations([&](AllocFault& fault) {
                const IntList W = tight(w), V = tight(v);
                std::unique_ptr<TKnapsackResultList> got;
                if (!fault.Run([&] { got = solver.SolveKnapsackEx(W, V, 40); })) {
                  // The exception leaves the call before the assignment to got happens, so the
                  // pointer keeps its null.
                  EXPECT_EQ(got, nullptr);
                  got = solver.SolveKnapsackEx(W, V, 40);
                }
                EXPECT_EQ(flatten(got.get()), ref);
              }),
              0);
  }
  {
    SCOPED_TRACE("SolveMultiKnapsackEx");
    IntList ref_n = tight(nmax);
    // ref_n is clamped by this call. At capacity 40 the 9 becomes 40 / 11 = 3 and the other limits
    // stay, so the failure branch can tell a clamped list from an untouched one.
    const auto ref = flatten(solver.SolveMultiKnapsackEx(tight(w), tight(v), ref_n, 40).get());
    EXPECT_GT(SweepAllocations([&](AllocFault& fault) {
                const IntList W = tight(w), V = tight(v);
                IntList N = tight(nmax);
                std::unique_ptr<TKnapsackResultList> got;
                if (!fault.Run([&] { got = solver.SolveMultiKnapsackEx(W, V, N, 40); })) {
                  EXPECT_EQ(N.Vector(), nmax);
                  got = solver.SolveMultiKnapsackEx(W, V, N, 40);
                }
                EXPECT_EQ(flatten(got.get()), ref);
                EXPECT_EQ(N.Vector(), ref_n.Vector());
              }),
              0);
  }
  {
    SCOPED_TRACE("FillInfiniteKnapSackTable and InfiniteKnapSackGetXout");
    const Probe probe;
    TIntMatrix ref_table;
    const std::int32_t ref_best = probe.FillInfiniteKnapSackTable(tight(w), tight(v), 30, ref_table);
    IntList ref_x = tight({7});
    probe.InfiniteKnapSackGetXout(30, ref_table, tight(w), ref_x);
    // A ragged table that no fill could produce, so a partly built or resized table cannot be
    // mistaken for the old content.
    const TIntMatrix stale_table = {{1, 2}, {3}};
    // One sweep covers both steps. Whichever call fails is checked and repeated at once, so the
    // read-back always starts from a complete table.
    EXPECT_GT(SweepAllocations([&](AllocFault& fault) {
                const IntList W = tight(w), V = tight(v);
                TIntMatrix table = stale_table;
                std::int32_t best = 0;
                if (!fault.Run([&] { best = probe.FillInfiniteKnapSackTable(W, V, 30, table); })) {
                  EXPECT_EQ(table, stale_table);
                  best = probe.FillInfiniteKnapSackTable(W, V, 30, table);
                }
                EXPECT_EQ(best, ref_best);
                EXPECT_EQ(table, ref_table);
                IntList X = tight({7});
                if (!fault.Run([&] { probe.InfiniteKnapSackGetXout(30, table, W, X); })) {
                  EXPECT_EQ(X.Vector(), Ints{7});
                  probe.InfiniteKnapSackGetXout(30, table, W, X);
                }
                EXPECT_EQ(X.Vector(), ref_x.Vector());
              }),
              0);
  }
}

}  // namespace
