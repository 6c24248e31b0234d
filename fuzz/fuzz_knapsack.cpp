// Knapsack solvers against brute force on small instances: the best value
// equals the optimum over all selections, and the selection written to Xout
// is feasible and adds up to the returned value. Some inputs are malformed
// (V or Nmax of another length, negative weights, capacities <= 0, NaN and
// infinite doubles): every solver is called on them too, and a call that
// raises must leave Nmax and Xout exactly as they were.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "FuzzInput.hpp"
#include "qorvan/MathAlgo.hpp"

namespace ma = qorvan::MathAlgo;
using IntList = qorvan::rtl::TList<std::int32_t>;
using DoubleList = qorvan::rtl::TList<double>;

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

// Runs AFn; if it raises one of the library's exceptions, Nmax and Xout
// must be unchanged. Returns whether it raised.
template <typename Fn>
bool raises_cleanly(Fn AFn, const IntList& ANmax, const IntList& AXout, const char* AWhat) {
  const std::vector<std::int32_t> nmax = ANmax.Vector();
  const std::vector<std::int32_t> xout = AXout.Vector();
  try {
    AFn();
    return false;
  } catch (const qorvan::rtl::Exception&) {
    fuzz::expect(ANmax.Vector() == nmax && AXout.Vector() == xout, AWhat);
    return true;
  }
}

std::vector<std::int32_t> some_ints(fuzz::Input& AIn, std::uint32_t ACount) {
  std::vector<std::int32_t> out;
  for (std::uint32_t i = 0; i < ACount; ++i) out.push_back(static_cast<std::int32_t>(AIn.Below(7)));
  return out;
}

// Every solver on a possibly malformed instance: raising calls change nothing;
// a bounded call that succeeds has clamped every entry of Nmax in place.
void misuse(fuzz::Input& AIn) {
  const std::uint32_t shape = AIn.Below(32);
  const auto n = AIn.Below(6) + 1;
  const auto lengths = [&](std::uint32_t ABit) {
    return (shape >> ABit) & 1u ? static_cast<std::uint32_t>(std::max<std::int64_t>(
                                      0, std::int64_t{n} + AIn.Below(5) - 2))
                                : n;
  };
  const std::uint32_t v_count = lengths(0), n_count = lengths(1);
  std::vector<std::int32_t> w, v, nmax0;
  for (std::uint32_t i = 0; i < n; ++i) {
    w.push_back(static_cast<std::int32_t>(AIn.Below(12)) - ((shape >> 2) & 1u ? 3 : 0));
  }
  for (std::uint32_t i = 0; i < v_count; ++i) v.push_back(static_cast<std::int32_t>(AIn.Below(30)));
  for (std::uint32_t i = 0; i < n_count; ++i) {
    nmax0.push_back(static_cast<std::int32_t>(AIn.Below(8)) - 2);
  }
  const auto wmax = static_cast<std::int32_t>(AIn.Below(40)) - ((shape >> 3) & 1u ? 5 : 0);
  const IntList W = to_list(w), V = to_list(v);
  const std::vector<std::int32_t> xout0 = some_ints(AIn, AIn.Below(4));

  const auto solver = qorvan::rtl::MakeInterfaced<ma::ILinearProgrammingSolver, ma::TKnapsackSolver>();
  const ma::TKnapsackSolver plain;
  const IntList none;
  IntList x = to_list(xout0), nmax = to_list(nmax0);
  (void)raises_cleanly([&] { (void)ma::TKnapsackSolver::SolveKnapsackDyn(W, V, wmax, x); }, none, x,
                       "Dyn raised and changed Xout");
  x = to_list(xout0);
  (void)raises_cleanly([&] { (void)solver->SolveKnapsack(W, V, wmax, x); }, none, x,
                       "SolveKnapsack raised and changed Xout");
  (void)raises_cleanly([&] { (void)plain.SolveKnapsackEx(W, V, wmax); }, none, none, "Ex");
  x = to_list(xout0);
  (void)raises_cleanly([&] { (void)solver->SolveInfiniteKnapsack(W, V, wmax, x); }, none, x,
                       "Infinite raised and changed Xout");
  x = to_list(xout0);
  (void)raises_cleanly([&] { (void)plain.SolveInfiniteKnapsackofMinWeight(W, V, wmax, x); }, none,
                       x, "MinWeight raised and changed Xout");

  // max(1, min(N, Wmax div W)) for every entry of Nmax (all weights nonzero
  // when the clamp succeeded).
  const auto expect_clamped = [&](const IntList& ANmax, const char* AWhat) {
    fuzz::expect(ANmax.Count() == static_cast<std::int32_t>(nmax0.size()), AWhat);
    for (std::size_t i = 0; i < nmax0.size(); ++i) {
      const std::int32_t want = std::max(1, std::min(nmax0[i], wmax / w[i]));
      fuzz::expect(ANmax[static_cast<std::int32_t>(i)] == want, AWhat);
    }
  };
  x = to_list(xout0);
  if (!raises_cleanly([&] { (void)solver->SolveMultiKnapsack(W, V, nmax, wmax, x); }, nmax, x,
                      "Multi raised and changed Nmax or Xout")) {
    if (wmax > 0) {
      expect_clamped(nmax, "Multi clamps Nmax in place");
      fuzz::expect(x.Count() == static_cast<std::int32_t>(n), "Multi writes one count per item");
    } else {
      fuzz::expect(nmax.Vector() == nmax0 && x.Vector() == xout0, "Multi with Wmax <= 0 writes nothing");
    }
  }
  nmax = to_list(nmax0);
  if (!raises_cleanly([&] { (void)plain.SolveMultiKnapsackEx(W, V, nmax, wmax); }, nmax, none,
                      "MultiEx raised and changed Nmax")) {
    expect_clamped(nmax, "MultiEx clamps Nmax in place");
  }

  // The double form, with NaN and infinite weights or capacity at times.
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  const double kInf = std::numeric_limits<double>::infinity();
  const double specials[] = {kNaN, kInf, -kInf, 0.0, -0.0, 0.5};
  DoubleList dw, dv;
  for (const std::int32_t x0 : w) {
    dw.Add((shape >> 4) & 1u && AIn.Below(4) == 0 ? specials[AIn.Below(6)] : x0);
  }
  for (const std::int32_t x0 : v) dv.Add(x0);
  const double dwmax = (shape >> 4) & 1u && AIn.Below(3) == 0 ? specials[AIn.Below(6)] : wmax;
  nmax = to_list(nmax0);
  x = to_list(xout0);
  if (!raises_cleanly([&] { (void)plain.SolveMultiKnapsackExhaustive(dw, dv, nmax, dwmax, x); }, nmax,
                      x, "MultiExhaustive raised and changed Nmax or Xout")) {
    fuzz::expect(nmax.Count() == static_cast<std::int32_t>(nmax0.size()), "MultiExhaustive Nmax count");
    for (std::size_t i = 0; i < nmax0.size(); ++i) {
      const double q = dwmax / dw[static_cast<std::int32_t>(i)];
      const std::int32_t limit = nmax0[i];
      const std::int32_t fit = q < limit ? (q <= 1.0 ? 1 : static_cast<std::int32_t>(std::ceil(q))) : limit;
      fuzz::expect(nmax[static_cast<std::int32_t>(i)] == std::max(1, fit),
                   "MultiExhaustive clamps Nmax in place");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  fuzz::Input in(AData, ASize);
  // One input in four is a misuse case; the others are well-formed instances.
  if (in.Below(4) == 0) {
    misuse(in);
    return 0;
  }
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
