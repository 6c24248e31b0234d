// Knapsack solvers against brute force on small instances: the best value
// equals the optimum over all selections, and the selection written to Xout
// is feasible and adds up to the returned value.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "FuzzInput.hpp"
#include "qorvan/MathAlgo.hpp"

namespace ma = qorvan::MathAlgo;
using IntList = qorvan::rtl::TList<std::int32_t>;

namespace {

struct Instance {
  std::vector<std::int32_t> W, V, N;
  std::int32_t Wmax = 0;
};

IntList to_list(const std::vector<std::int32_t>& A) {
  IntList out;
  for (const std::int32_t x : A) out.Add(x);
  return out;
}

// Best total value over count vectors 0 <= x[i] <= Limit[i] within Wmax.
std::int64_t brute(const Instance& AIn, const std::vector<std::int32_t>& ALimit) {
  std::int64_t best = 0;
  std::vector<std::int32_t> x(AIn.W.size(), 0);
  for (;;) {
    std::int64_t w = 0, v = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      w += std::int64_t{AIn.W[i]} * x[i];
      v += std::int64_t{AIn.V[i]} * x[i];
    }
    if (w <= AIn.Wmax) best = std::max(best, v);
    std::size_t i = 0;
    while (i < x.size() && x[i] == ALimit[i]) x[i++] = 0;
    if (i == x.size()) return best;
    ++x[i];
  }
}

void expect_selection(const Instance& AIn, const IntList& AXout, std::int64_t AValue,
                      const std::vector<std::int32_t>& ALimit, const char* AWhat) {
  fuzz::expect(AXout.Count() == static_cast<std::int32_t>(AIn.W.size()), AWhat);
  std::int64_t w = 0, v = 0;
  for (std::size_t i = 0; i < AIn.W.size(); ++i) {
    const std::int32_t x = AXout[static_cast<std::int32_t>(i)];
    fuzz::expect(x >= 0 && x <= ALimit[i], AWhat);
    w += std::int64_t{AIn.W[i]} * x;
    v += std::int64_t{AIn.V[i]} * x;
  }
  fuzz::expect(w <= AIn.Wmax && v == AValue, AWhat);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  fuzz::Input in(AData, ASize);
  Instance inst;
  const auto n = in.Below(9) + 1;
  for (std::uint32_t i = 0; i < n; ++i) {
    inst.W.push_back(static_cast<std::int32_t>(in.Below(16)));
    inst.V.push_back(static_cast<std::int32_t>(in.Below(40)));
    inst.N.push_back(static_cast<std::int32_t>(in.Below(4)));
  }
  inst.Wmax = static_cast<std::int32_t>(in.Below(48)) + 1;
  const std::vector<std::int32_t> ones(n, 1);
  const IntList W = to_list(inst.W);
  const IntList V = to_list(inst.V);
  const std::int64_t best01 = brute(inst, ones);

  IntList x1;
  fuzz::expect(ma::TKnapsackSolver::SolveKnapsackDyn(W, V, inst.Wmax, x1) == best01, "Dyn value");
  expect_selection(inst, x1, best01, ones, "Dyn selection");

  IntList x2;
  const std::int32_t ex = ma::TKnapsackSolver::SolveKnapsackExhaustive(W, V, inst.Wmax, x2);
  fuzz::expect(ex == best01, "Exhaustive value");
  if (best01 > 0) expect_selection(inst, x2, best01, ones, "Exhaustive selection");

  const auto solver = qorvan::rtl::MakeInterfaced<ma::ILinearProgrammingSolver, ma::TKnapsackSolver>();
  IntList x3;
  fuzz::expect(solver->SolveKnapsack(W, V, inst.Wmax, x3) == best01, "SolveKnapsack value");

  // Bounded: the limits are clamped in place to max(1, min(N, Wmax div W));
  // a zero weight is outside what the integer form accepts here.
  if (std::find(inst.W.begin(), inst.W.end(), 0) == inst.W.end()) {
    IntList nmax = to_list(inst.N);
    IntList x4;
    const std::int32_t multi = solver->SolveMultiKnapsack(W, V, nmax, inst.Wmax, x4);
    std::vector<std::int32_t> clamped;
    for (std::size_t i = 0; i < n; ++i) {
      clamped.push_back(std::max(1, std::min(inst.N[i], inst.Wmax / inst.W[i])));
      fuzz::expect(nmax[static_cast<std::int32_t>(i)] == clamped[i], "Nmax clamped in place");
    }
    fuzz::expect(multi == brute(inst, clamped), "Multi value");
    expect_selection(inst, x4, multi, clamped, "Multi selection");

    // Unbounded (every weight >= 1 here): counts up to Wmax / W[i]; the
    // optimum by the plain recurrence over capacities.
    std::vector<std::int32_t> unbounded;
    for (std::size_t i = 0; i < n; ++i) unbounded.push_back(inst.Wmax / inst.W[i]);
    std::vector<std::int64_t> by_capacity(static_cast<std::size_t>(inst.Wmax) + 1, 0);
    for (std::int32_t c = 1; c <= inst.Wmax; ++c) {
      for (std::size_t i = 0; i < n; ++i) {
        if (inst.W[i] <= c) {
          by_capacity[static_cast<std::size_t>(c)] =
              std::max(by_capacity[static_cast<std::size_t>(c)],
                       by_capacity[static_cast<std::size_t>(c - inst.W[i])] + inst.V[i]);
        }
      }
    }
    const std::int64_t best_inf = by_capacity.back();
    IntList x5, x6;
    fuzz::expect(solver->SolveInfiniteKnapsack(W, V, inst.Wmax, x5) == best_inf, "Infinite value");
    expect_selection(inst, x5, best_inf, unbounded, "Infinite selection");
    fuzz::expect(ma::TKnapsackSolver().SolveInfiniteKnapsackofMinWeight(W, V, inst.Wmax, x6) == best_inf,
                 "MinWeight value");
    expect_selection(inst, x6, best_inf, unbounded, "MinWeight selection");
  }
  return 0;
}
