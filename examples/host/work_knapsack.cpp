// Knapsack solvers through the solver interface, as a host drives them.
#include <string>

#include "Work.hpp"
#include "qorvan/MathAlgo.hpp"

namespace host {

// Solves small instances whose optimum can be worked out by hand, first through the
// reference-counted interface and then on a plain local solver. The list x is reused as the output
// of successive calls, so each check reads it right after its own call.
void work_knapsack() {
  using qorvan::MathAlgo::ILinearProgrammingSolver;
  using qorvan::MathAlgo::TKnapsackSolver;
  using IntList = qorvan::rtl::TList<std::int32_t>;
  namespace rtl = qorvan::rtl;
  section("knapsack solvers");
  auto solver = rtl::MakeInterfaced<ILinearProgrammingSolver, TKnapsackSolver>();

  IntList x;
  // Items 0 and 1 weigh 2 + 3 = 5 and are worth 3 + 4 = 7.
  check(solver->SolveKnapsack(IntList{2, 3, 4}, IntList{3, 4, 5}, 5, x) == 7 &&
            x == IntList{1, 1, 0},
        "SolveKnapsack([2,3,4], [3,4,5], 5) = 7, Xout [1,1,0]");
  // A named list, because the solver may write the limits back. The best choice weighs 2*2 + 3 = 7
  // and is worth 2*3 + 5 = 11.
  IntList nmax{3, 2};
  check(solver->SolveMultiKnapsack(IntList{2, 3}, IntList{3, 5}, nmax, 7, x) == 11 &&
            x == IntList{2, 1},
        "SolveMultiKnapsack([2,3], [3,5], [3,2], 7) = 11, Xout [2,1]");
  check(solver->SolveInfiniteKnapsack(IntList{3, 4}, IntList{4, 5}, 10, x) == 13 &&
            x == IntList{2, 1},
        "SolveInfiniteKnapsack([3,4], [4,5], 10) = 13, Xout [2,1]");

  void* raw = nullptr;
  const bool found = solver->QueryInterface(rtl::IID_Null, &raw) == rtl::S_OK && raw != nullptr;
  // Gives back the reference that the successful query added; without it the solver would outlive
  // its smart pointer.
  if (found) static_cast<ILinearProgrammingSolver*>(raw)->_Release();
  check(found, "QueryInterface(IID_Null) gives the solver interface");

  const TKnapsackSolver local;
  const auto prefixes = local.SolveKnapsackEx(IntList{2, 3, 4}, IntList{3, 4, 5}, 5);
  check(prefixes->Count() == 3 && (*prefixes)[2]->MaxValue == 7,
        "SolveKnapsackEx: one result per prefix, last 7");

  // Two weights but one value: the mismatched lengths are what triggers the error.
  try {
    (void)TKnapsackSolver::SolveKnapsackDyn(IntList{1, 2}, IntList{1}, 5, x);
    check(false, "Error Input raised");
  } catch (const rtl::Exception& e) {
    check(std::string(e.what()) == qorvan::messages::ErrorInput,
          std::string("caught across the boundary: ") + e.what());
  }
}

}  // namespace host
