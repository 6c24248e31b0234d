#include "qorvan/knapsack/KnapsackSolver.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "knapsack/KnapsackKernels.hpp"
#include "qorvan/errors/Messages.hpp"
#include "qorvan/rtl/Exceptions.hpp"
#include "qorvan/rtl/Math.hpp"
#include "qorvan/rtl/Wrap.hpp"

namespace qorvan::MathAlgo {

namespace {

using IntList = rtl::TList<std::int32_t>;
using DoubleList = rtl::TList<double>;

constexpr std::int32_t kIntSentinel = std::numeric_limits<std::int32_t>::min();
constexpr double kDoubleSentinel = -3.4028234663852886e38;  // -MaxSingle
constexpr std::int32_t kMaxIntExhaustive = 31;
constexpr std::int32_t kMaxDoubleExhaustive = 40;

[[noreturn]] void raise_error_input() { throw rtl::Exception(messages::ErrorInput); }

void require_non_negative(const IntList& W) {
  for (const std::int32_t w : W) {
    if (w < 0) raise_error_input();
  }
}

// Room for ACount entries in Xout, so that writing them later cannot fail;
// the content is not changed.
void reserve_counts(IntList& AXout, std::int32_t ACount) {
  if (AXout.Capacity() < ACount) AXout.SetCapacity(ACount);
}

// Replaces the content of AXout with the n flags of AMask (bit b = item n-1-b).
// The room is made first, so a failed allocation leaves AXout as it was.
void write_mask(std::uint64_t AMask, std::int32_t ACount, IntList& AXout) {
  reserve_counts(AXout, ACount);
  AXout.Clear();
  AXout.SetCount(ACount);
  for (std::int32_t b = 0; b < ACount; ++b) {
    if ((AMask >> b) & 1u) AXout[ACount - 1 - b] = 1;
  }
}

// As write_mask, with the values themselves.
void write_values(const std::vector<std::int32_t>& AValues, IntList& AXout) {
  reserve_counts(AXout, static_cast<std::int32_t>(AValues.size()));
  AXout.Clear();
  AXout.SetCount(static_cast<std::int32_t>(AValues.size()));
  for (std::size_t i = 0; i < AValues.size(); ++i) {
    AXout[static_cast<std::int32_t>(i)] = AValues[i];
  }
}

// Sets the capacity of Xout to n when that keeps its content (the platform
// list refuses a capacity below its count).
void reserve_flags(IntList& AXout, std::int32_t ACount) {
  if (AXout.Count() <= ACount) AXout.SetCapacity(ACount);
}

// The bounded problem expanded into 0/1 items: each item's clamped limit is
// split into binary parts, each part one item of weight W*p and value V*p.
template <typename T>
struct Expansion {
  rtl::TList<T> W;
  rtl::TList<T> V;
  std::vector<std::int32_t> Part;
  std::vector<std::int32_t> Owner;  // the input item of each expanded item
  std::vector<std::int32_t> Last;   // last expanded index of each input item

  // Per-item counts of a 0/1 selection over expanded items 0..AEnd-1.
  [[nodiscard]] std::vector<std::int32_t> MapBack(const IntList& AFlags, std::int32_t AEnd,
                                                  std::int32_t AItems) const {
    std::vector<std::int32_t> counts(static_cast<std::size_t>(AItems), 0);
    for (std::int32_t j = 0; j < AEnd; ++j) {
      if (AFlags[j] == 1) {
        const auto k = static_cast<std::size_t>(j);
        counts[static_cast<std::size_t>(Owner[k])] += Part[k];
      }
    }
    return counts;
  }
};

// Expands items 0..count of ALimits - 1; W[i] and V[i] are read through the
// lists' checked access, so lists shorter than ALimits raise
// EArgumentOutOfRangeException.
template <typename T>
Expansion<T> expand(const rtl::TList<T>& W, const rtl::TList<T>& V,
                    const std::vector<std::int32_t>& ALimits) {
  Expansion<T> ex;
  const auto items = static_cast<std::int32_t>(ALimits.size());
  const auto reserve = static_cast<std::int32_t>(
      std::min<std::int64_t>(std::int64_t{8} * items, std::int64_t{1} << 20));
  ex.W.SetCapacity(reserve);
  ex.V.SetCapacity(reserve);
  std::vector<std::int32_t> parts;
  parts.reserve(10);
  for (std::int32_t i = 0; i < items; ++i) {
    parts.clear();
    knapsack_internal::knapsack_binary_split(ALimits[static_cast<std::size_t>(i)], parts);
    for (const std::int32_t p : parts) {
      if constexpr (std::is_same_v<T, double>) {
        ex.W.Add(W[i] * static_cast<double>(p));
        ex.V.Add(V[i] * static_cast<double>(p));
      } else {
        ex.W.Add(rtl::WrapMul(W[i], p));
        ex.V.Add(rtl::WrapMul(V[i], p));
      }
      ex.Part.push_back(p);
      ex.Owner.push_back(i);
    }
    ex.Last.push_back(ex.W.Count() - 1);
  }
  return ex;
}

// The bounded forms compute the clamped limits into a copy and write them
// back into Nmax only once everything that can raise has run, so a call
// that raises leaves Nmax (and Xout) as they were.

// max(1, min(Nmax[i], Wmax div W[i])) for every entry of Nmax, in order: a
// zero weight raises EDivByZero, Nmax longer than W the list's index error.
std::vector<std::int32_t> clamp_int(const IntList& W, const IntList& Nmax, std::int32_t Wmax) {
  std::vector<std::int32_t> limits(static_cast<std::size_t>(Nmax.Count()));
  for (std::int32_t i = 0; i < Nmax.Count(); ++i) {
    const std::int32_t fit = rtl::WrapDiv(Wmax, W[i]);
    limits[static_cast<std::size_t>(i)] = rtl::Max(std::int32_t{1}, rtl::Min(Nmax[i], fit));
  }
  return limits;
}

// max(1, min(Nmax[i], ceil(Wmax / W[i]))). The minimum is taken before
// converting, so a quotient beyond the 32-bit range simply keeps Nmax[i];
// callers have rejected NaN quotients.
std::vector<std::int32_t> clamp_double(const DoubleList& W, const IntList& Nmax, double Wmax) {
  std::vector<std::int32_t> limits(static_cast<std::size_t>(Nmax.Count()));
  for (std::int32_t i = 0; i < Nmax.Count(); ++i) {
    const double q = Wmax / W[i];
    const std::int32_t n = Nmax[i];
    std::int32_t fit = n;
    if (q < static_cast<double>(n)) fit = q <= 1.0 ? 1 : rtl::Ceil(q);
    limits[static_cast<std::size_t>(i)] = rtl::Max(std::int32_t{1}, fit);
  }
  return limits;
}

// A list that is also Nmax is read after the clamp as the clamped limits,
// as when Nmax is clamped in place before the expansion.
class AfterClamp {
 public:
  AfterClamp(const IntList& AList, const IntList& Nmax, const std::vector<std::int32_t>& ALimits)
      : FList(AList) {
    if (&AList == &Nmax) {
      for (const std::int32_t x : ALimits) FCopy.Add(x);
      FUseCopy = true;
    }
  }
  [[nodiscard]] const IntList& List() const noexcept { return FUseCopy ? FCopy : FList; }

 private:
  const IntList& FList;
  IntList FCopy;
  bool FUseCopy = false;
};

// Writes the clamped limits into Nmax (of the same count: nothing raises).
void commit_limits(const std::vector<std::int32_t>& ALimits, IntList& Nmax) {
  for (std::size_t i = 0; i < ALimits.size(); ++i) Nmax[static_cast<std::int32_t>(i)] = ALimits[i];
}

}  // namespace

TKnapsackResult::TKnapsackResult(std::int32_t v) : MaxValue(v) {}
TKnapsackResult::~TKnapsackResult() = default;

rtl::HRESULT TKnapsackSolver::QueryInterface(const rtl::TGUID& AIID, void** AObj) {
  // The solver interface is declared with the all-zero identifier, so a
  // query for that identifier is a query for it.
  if (AObj != nullptr && AIID == rtl::IID_Null) {
    *AObj = static_cast<ILinearProgrammingSolver*>(this);
    _AddRef();
    return rtl::S_OK;
  }
  return rtl::TInterfacedObject::QueryInterface(AIID, AObj);
}

std::int32_t TKnapsackSolver::SolveKnapsack(const IntList& W, const IntList& V,
                                            std::int32_t Wmax, IntList& Xout) const {
  const std::int32_t n = W.Count();
  if (Wmax > 90000 && n < 24) {
    // Table cells n * Wmax against 4 * 2^n enumeration steps; the product is
    // exact in 64 bits and in a double.
    const double r = static_cast<double>(std::int64_t{Wmax} * n) /
                     std::ldexp(1.0, n + 2);
    const double threshold = n < 18 ? 1.05 : 2.2;
    if (r > threshold) return SolveKnapsackExhaustive(W, V, Wmax, Xout);
  }
  return SolveKnapsackDyn(W, V, Wmax, Xout);
}

std::int32_t TKnapsackSolver::SolveKnapsackDyn(const IntList& W, const IntList& V,
                                               std::int32_t Wmax, IntList& Xout) {
  if (W.Count() != V.Count()) raise_error_input();
  const std::int32_t n = W.Count();
  if (n == 0 || Wmax <= 0) return 0;
  require_non_negative(W);
  const std::vector<std::int32_t> w = W.Vector();  // Xout may be W itself
  const knapsack_internal::Knapsack01Table table(w.data(), V.Vector().data(), n, Wmax);
  std::vector<std::int32_t> flags(static_cast<std::size_t>(n), 0);
  table.Backtrack(w.data(), n - 1, flags.data());
  const std::int32_t result = table.Best(n - 1);
  write_values(flags, Xout);
  return result;
}

std::unique_ptr<TKnapsackResultList> TKnapsackSolver::SolveKnapsackEx(const IntList& W,
                                                                      const IntList& V,
                                                                      std::int32_t Wmax) const {
  if (W.Count() != V.Count()) raise_error_input();
  auto results = std::make_unique<TKnapsackResultList>();
  const std::int32_t n = W.Count();
  if (n == 0) return results;
  if (Wmax < 0) raise_error_input();
  require_non_negative(W);
  const knapsack_internal::Knapsack01Table table(W.Vector().data(), V.Vector().data(), n, Wmax);
  results->SetCapacity(n);
  std::vector<std::int32_t> flags(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) {
    auto result = std::make_unique<TKnapsackResult>(table.Best(i));
    std::fill(flags.begin(), flags.end(), 0);
    table.Backtrack(W.Vector().data(), i, flags.data());
    write_values(flags, result->Xout);
    results->Add(std::move(result));
  }
  return results;
}

std::int32_t TKnapsackSolver::SolveKnapsackExhaustive(const IntList& W, const IntList& V,
                                                      std::int32_t Wmax, IntList& Xout) {
  const std::int32_t n = W.Count();
  if (n > kMaxIntExhaustive) return kIntSentinel;
  require_non_negative(W);
  // Every non-empty enumeration reads the value of item n-1 at mask 1.
  if (n > 0 && V.Count() < n) throw rtl::EArgumentOutOfRangeException();
  reserve_flags(Xout, n);
  const auto best =
      knapsack_internal::knapsack_exhaustive_int(W.Vector().data(), V.Vector().data(), n, Wmax);
  if (best.Found) write_mask(best.Mask, n, Xout);
  return best.Best;
}

double TKnapsackSolver::SolveKnapsackExhaustive(const DoubleList& W, const DoubleList& V,
                                                double Wmax, IntList& Xout) {
  const std::int32_t n = W.Count();
  if (n > kMaxDoubleExhaustive) return kDoubleSentinel;
  for (const double w : W) {
    if (w < 0.0) raise_error_input();
  }
  if (n > 0 && V.Count() < n) throw rtl::EArgumentOutOfRangeException();
  reserve_flags(Xout, n);
  const auto best = knapsack_internal::knapsack_exhaustive_double(
      W.Vector().data(), V.Vector().data(), n, Wmax, kDoubleSentinel);
  if (best.Found) write_mask(best.Mask, n, Xout);
  return best.Best;
}

std::int32_t TKnapsackSolver::SolveMultiKnapsack(const IntList& W, const IntList& V,
                                                 IntList& Nmax, std::int32_t Wmax,
                                                 IntList& Xout) const {
  if (W.Count() == 0 || Wmax <= 0) return 0;
  require_non_negative(W);
  const std::vector<std::int32_t> limits = clamp_int(W, Nmax, Wmax);
  const AfterClamp w(W, Nmax, limits), v(V, Nmax, limits);
  const Expansion<std::int32_t> ex = expand(w.List(), v.List(), limits);
  IntList selection;
  // Qualified: the reduction always uses this class's dispatcher.
  const std::int32_t result = TKnapsackSolver::SolveKnapsack(ex.W, ex.V, Wmax, selection);
  // An enumeration that found nothing leaves the selection empty.
  const std::vector<std::int32_t> counts = ex.MapBack(selection, selection.Count(), W.Count());
  reserve_counts(Xout, W.Count());
  commit_limits(limits, Nmax);
  write_values(counts, Xout);
  return result;
}

std::unique_ptr<TKnapsackResultList> TKnapsackSolver::SolveMultiKnapsackEx(
    const IntList& W, const IntList& V, IntList& Nmax, std::int32_t Wmax) const {
  if (W.Count() == 0) return nullptr;
  if (Wmax < 0) raise_error_input();
  require_non_negative(W);
  const std::vector<std::int32_t> limits = clamp_int(W, Nmax, Wmax);
  const AfterClamp w(W, Nmax, limits), v(V, Nmax, limits);
  const Expansion<std::int32_t> ex = expand(w.List(), v.List(), limits);
  std::unique_ptr<TKnapsackResultList> results = SolveKnapsackEx(ex.W, ex.V, Wmax);
  for (const std::int32_t e : ex.Last) {
    TKnapsackResult& entry = *(*results)[e];
    write_values(ex.MapBack(entry.Xout, e + 1, W.Count()), entry.Xout);
  }
  commit_limits(limits, Nmax);
  return results;
}

double TKnapsackSolver::SolveMultiKnapsackExhaustive(const DoubleList& W, const DoubleList& V,
                                                     IntList& Nmax, double Wmax,
                                                     IntList& Xout) const {
  if (W.Count() == 0) return 0.0;
  for (const double w : W) {
    if (!(w > 0.0)) raise_error_input();  // zero, negative or NaN
  }
  const std::int32_t checked = rtl::Min(W.Count(), Nmax.Count());
  for (std::int32_t i = 0; i < checked; ++i) {
    if (std::isnan(Wmax / W[i])) throw rtl::EInvalidOp();
  }
  const std::vector<std::int32_t> limits = clamp_double(W, Nmax, Wmax);
  const Expansion<double> ex = expand(W, V, limits);
  IntList selection;
  const double result = SolveKnapsackExhaustive(ex.W, ex.V, Wmax, selection);
  const std::vector<std::int32_t> counts = ex.MapBack(selection, selection.Count(), W.Count());
  reserve_counts(Xout, W.Count());
  commit_limits(limits, Nmax);
  write_values(counts, Xout);
  return result;
}

std::int32_t TKnapsackSolver::FillInfiniteKnapSackTable(const IntList& W, const IntList& V,
                                                        std::int32_t Wmax,
                                                        TIntMatrix& T) const {
  const std::int32_t n = W.Count();
  if (n == 0 || V.Count() != n || Wmax < 0) raise_error_input();
  for (const std::int32_t w : W) {
    if (w < 1) raise_error_input();
  }
  const auto cols = static_cast<std::size_t>(Wmax) + 1;
  (void)knapsack_internal::knapsack_table_cells(n, std::int64_t{Wmax} + 1);
  // Built aside and moved into T at the end, so a failed allocation leaves
  // T as it was. Every row is reserved before any is written: a table that
  // does not fit fails at once instead of after gigabytes of zeroing.
  TIntMatrix table(static_cast<std::size_t>(n));
  for (std::vector<std::int32_t>& row : table) row.reserve(cols);
  const std::int32_t* w = W.Vector().data();
  const std::int32_t* v = V.Vector().data();
  std::vector<std::int32_t>& first = table[0];
  first.resize(cols);
  for (std::size_t j = 1; j < cols; ++j) {
    // Wmax and w[0] >= 1 are both positive, so the quotient is plain.
    const auto copies = static_cast<std::int32_t>(j / static_cast<std::size_t>(w[0]));
    first[j] = rtl::WrapMul(copies, v[0]);
  }
  for (std::size_t i = 1; i < static_cast<std::size_t>(n); ++i) {
    const std::vector<std::int32_t>& prev = table[i - 1];
    std::vector<std::int32_t>& row = table[i];
    row.resize(cols);
    const auto wi = static_cast<std::size_t>(w[i]);
    const std::int32_t vi = v[i];
    const std::size_t split = std::min(wi, cols);
    for (std::size_t j = 1; j < split; ++j) row[j] = prev[j];
    for (std::size_t j = split; j < cols; ++j) {
      row[j] = rtl::Max(prev[j], rtl::WrapAdd(row[j - wi], vi));
    }
  }
  T = std::move(table);
  return T[static_cast<std::size_t>(n) - 1][cols - 1];
}

void TKnapsackSolver::InfiniteKnapSackGetXout(std::int32_t Wmax, const TIntMatrix& T,
                                              const IntList& W, IntList& Xout) const {
  // Defined for any table: the reads below stay inside it.
  if (Wmax < 0 || T.size() > static_cast<std::size_t>(W.Count())) {
    throw rtl::EArgumentOutOfRangeException();
  }
  for (const std::vector<std::int32_t>& row : T) {
    if (row.size() <= static_cast<std::size_t>(Wmax)) throw rtl::EArgumentOutOfRangeException();
  }
  const auto rows = static_cast<std::int32_t>(T.size());
  std::vector<std::int32_t> counts(T.size(), 0);
  std::int32_t j = Wmax;
  for (std::int32_t i = rows - 1; i >= 1; --i) {
    const auto& row = T[static_cast<std::size_t>(i)];
    const auto& prev = T[static_cast<std::size_t>(i) - 1];
    const std::int32_t wi = W[i];
    // In a filled table a cell above the previous row's means j >= W[i];
    // the test guards the read against any other table.
    while (wi >= 1 && j >= wi &&
           row[static_cast<std::size_t>(j)] > prev[static_cast<std::size_t>(j)]) {
      ++counts[static_cast<std::size_t>(i)];
      j -= wi;
    }
  }
  if (rows > 0 && W[0] >= 1 && j >= W[0]) counts[0] = j / W[0];
  // Built aside with a capacity of exactly rows, then moved in: a failed
  // allocation leaves Xout (which may be W itself) as it was.
  IntList result;
  result.SetCapacity(rows);
  write_values(counts, result);
  Xout = std::move(result);
}

std::int32_t TKnapsackSolver::SolveInfiniteKnapsack(const IntList& W, const IntList& V,
                                                    std::int32_t Wmax, IntList& Xout) const {
  if (W.Count() != V.Count()) raise_error_input();
  if (W.Count() == 0) return 0;
  if (Wmax < 0) raise_error_input();
  for (const std::int32_t w : W) {
    if (w < 1) raise_error_input();
  }
  const IntList weights(W);  // Xout may be W itself
  TIntMatrix table;
  const std::int32_t result = FillInfiniteKnapSackTable(weights, V, Wmax, table);
  InfiniteKnapSackGetXout(Wmax, table, weights, Xout);
  return result;
}

std::int32_t TKnapsackSolver::SolveInfiniteKnapsackofMinWeight(const IntList& W,
                                                               const IntList& V,
                                                               std::int32_t Wmax,
                                                               IntList& Xout) const {
  if (W.Count() != V.Count()) raise_error_input();
  if (W.Count() == 0) return 0;
  if (Wmax < 0) raise_error_input();
  for (const std::int32_t w : W) {
    if (w < 1) raise_error_input();
  }
  const IntList weights(W);
  TIntMatrix table;
  const std::int32_t result = FillInfiniteKnapSackTable(weights, V, Wmax, table);
  const std::vector<std::int32_t>& last = table.back();
  std::int32_t c = Wmax;
  for (std::int32_t j = Wmax; j >= 1; --j) {
    if (last[static_cast<std::size_t>(j) - 1] < last[static_cast<std::size_t>(j)]) {
      c = j;
      break;
    }
  }
  InfiniteKnapSackGetXout(c, table, weights, Xout);
  return result;
}

}  // namespace qorvan::MathAlgo
