#ifndef QORVAN_KNAPSACK_KNAPSACKSOLVER_HPP
#define QORVAN_KNAPSACK_KNAPSACKSOLVER_HPP

#include <cstdint>
#include <memory>
#include <vector>

#include "qorvan/export.h"
#include "qorvan/rtl/Interface.hpp"
#include "qorvan/rtl/List.hpp"
#include "qorvan/rtl/Object.hpp"
#include "qorvan/rtl/ObjectList.hpp"

namespace qorvan::MathAlgo {

/// Rows of 32-bit integers, each with its own length (the unbounded
/// solver's table).
using TIntMatrix = std::vector<std::vector<std::int32_t>>;

/// The solver's published face. Its interface identifier is all zeros
/// (rtl::IID_Null): QueryInterface(rtl::IID_Null, ...) on a TKnapsackSolver
/// answers with this interface. The methods are those of TKnapsackSolver
/// with the same names.
class QORVAN_API ILinearProgrammingSolver : public virtual rtl::IInterface {
 public:
  /// As TKnapsackSolver::SolveKnapsack.
  virtual std::int32_t SolveKnapsack(const rtl::TList<std::int32_t>& W,
                                     const rtl::TList<std::int32_t>& V, std::int32_t Wmax,
                                     rtl::TList<std::int32_t>& Xout) const = 0;
  /// As TKnapsackSolver::SolveMultiKnapsack.
  virtual std::int32_t SolveMultiKnapsack(const rtl::TList<std::int32_t>& W,
                                          const rtl::TList<std::int32_t>& V,
                                          rtl::TList<std::int32_t>& Nmax, std::int32_t Wmax,
                                          rtl::TList<std::int32_t>& Xout) const = 0;
  /// As TKnapsackSolver::SolveInfiniteKnapsack.
  virtual std::int32_t SolveInfiniteKnapsack(const rtl::TList<std::int32_t>& W,
                                             const rtl::TList<std::int32_t>& V,
                                             std::int32_t Wmax,
                                             rtl::TList<std::int32_t>& Xout) const = 0;

 protected:
  ILinearProgrammingSolver() = default;
  /// Copy (member-wise).
  ILinearProgrammingSolver(const ILinearProgrammingSolver&) = default;
  /// Copy assignment (member-wise).
  ILinearProgrammingSolver& operator=(const ILinearProgrammingSolver&) = default;
  ~ILinearProgrammingSolver() = default;
};

/// One result of a per-prefix solver: a selection over all items of the
/// problem and its total value.
class QORVAN_API TKnapsackResult : public rtl::TObject {
 public:
  /// An empty Xout and MaxValue = v.
  explicit TKnapsackResult(std::int32_t v);
  ~TKnapsackResult() override;

  /// The selection: how many of each item (0 or 1 in the 0/1 solvers).
  rtl::TList<std::int32_t> Xout;
  /// The total value of the selection.
  std::int32_t MaxValue;
};

/// The per-prefix results of SolveKnapsackEx and SolveMultiKnapsackEx, owned by the list.
using TKnapsackResultList = rtl::TObjectList<TKnapsackResult>;

/// Knapsack solvers: choose items (weight W[i], value V[i]) within the
/// capacity Wmax so that the total value is largest. Stateless: one instance,
/// reference counted through its interface, serves any number of calls on
/// any threads (the lists passed in are not locked).
///
/// Shared rules:
/// - W and V are only read; Xout is the caller's list and receives one entry
///   per item (a 0/1 flag, or a count for the bounded and unbounded forms).
///   Xout may be the same list as W or V: the inputs are read before it is
///   written. A call that raises std::bad_alloc leaves Xout (and Nmax) as
///   they were.
/// - Integer solvers add in 32-bit arithmetic that wraps on overflow; keep
///   totals within range for meaningful results.
/// - A negative weight raises rtl::Exception("Error Input") before anything
///   is written (after the count check and the early returns each method
///   lists). Tables of n x (Wmax+1) cells are sized in 64 bits; a table that
///   cannot be allocated raises std::bad_alloc before anything is written.
class QORVAN_API TKnapsackSolver : public rtl::TInterfacedObject,
                                   public ILinearProgrammingSolver {
 public:
  /// Also answers rtl::IID_Null with ILinearProgrammingSolver.
  rtl::HRESULT QueryInterface(const rtl::TGUID& AIID, void** AObj) override;

  /// 0/1 knapsack. If Wmax > 90000 and n < 24 and Wmax*n / 2^(n+2) exceeds
  /// 1.05 (n < 18) or 2.2 (otherwise), solves by enumeration
  /// (SolveKnapsackExhaustive), else by table (SolveKnapsackDyn); returns
  /// that solver's result with its effect on Xout.
  std::int32_t SolveKnapsack(const rtl::TList<std::int32_t>& W,
                             const rtl::TList<std::int32_t>& V, std::int32_t Wmax,
                             rtl::TList<std::int32_t>& Xout) const override;

  /// Best value and selection of every prefix 0..i of the items: one result
  /// per item, each Xout with n flags (items after i are 0). Counts of W and
  /// V differ or Wmax < 0: "Error Input". n = 0: an empty list.
  /// O(n * (Wmax+1)) time; the table takes Wmax+1 values plus one bit per
  /// cell, the results n^2 entries.
  [[nodiscard]] std::unique_ptr<TKnapsackResultList> SolveKnapsackEx(
      const rtl::TList<std::int32_t>& W, const rtl::TList<std::int32_t>& V,
      std::int32_t Wmax) const;

  /// Bounded knapsack: item i at most Nmax[i] times. Nmax is clamped in
  /// place to max(1, min(Nmax[i], Wmax div W[i])) and stays so; each limit
  /// is split into binary parts solved as 0/1 items by SolveKnapsack; Xout
  /// receives one count per item of W. W empty or Wmax <= 0: returns 0,
  /// nothing written. A zero weight raises rtl::EDivByZero, Nmax longer than
  /// W or V rtl::EArgumentOutOfRangeException; every check (and the table's
  /// allocation) comes before Nmax is written, so a call that raises leaves
  /// Nmax and Xout as they were.
  std::int32_t SolveMultiKnapsack(const rtl::TList<std::int32_t>& W,
                                  const rtl::TList<std::int32_t>& V,
                                  rtl::TList<std::int32_t>& Nmax, std::int32_t Wmax,
                                  rtl::TList<std::int32_t>& Xout) const override;

  /// Bounded knapsack per prefix of the expanded (binary-split) items, by
  /// SolveKnapsackEx: one result per expanded item. The result at the last
  /// part of item i holds the best value over items 0..i and per-item counts
  /// (one per item of W); the others keep 0/1 flags over the expanded items.
  /// W empty: null. Wmax < 0 or a negative weight: "Error Input". Clamping
  /// and its errors as in SolveMultiKnapsack; a call that raises leaves Nmax
  /// as it was.
  [[nodiscard]] std::unique_ptr<TKnapsackResultList> SolveMultiKnapsackEx(
      const rtl::TList<std::int32_t>& W, const rtl::TList<std::int32_t>& V,
      rtl::TList<std::int32_t>& Nmax, std::int32_t Wmax) const;

  /// Bounded knapsack in doubles by enumeration (double
  /// SolveKnapsackExhaustive). Nmax is clamped in place to
  /// max(1, min(Nmax[i], ceil(Wmax / W[i]))). W empty: returns 0.0, nothing
  /// written. A weight that is zero, negative or NaN: "Error Input"; a NaN
  /// quotient Wmax / W[i]: rtl::EInvalidOp; Nmax longer than W or V:
  /// rtl::EArgumentOutOfRangeException. A call that raises leaves Nmax and
  /// Xout as they were. More than 40 expanded items: returns
  /// -3.4028234663852886e38, Xout all 0.
  double SolveMultiKnapsackExhaustive(const rtl::TList<double>& W, const rtl::TList<double>& V,
                                      rtl::TList<std::int32_t>& Nmax, double Wmax,
                                      rtl::TList<std::int32_t>& Xout) const;

  /// Unbounded knapsack by table; Xout receives counts read back from
  /// capacity Wmax (spare capacity filled with copies of item 0). Counts of
  /// W and V differ: "Error Input"; W empty: 0, Xout untouched; a weight
  /// below 1 or Wmax < 0: "Error Input". O(n * (Wmax+1)).
  std::int32_t SolveInfiniteKnapsack(const rtl::TList<std::int32_t>& W,
                                     const rtl::TList<std::int32_t>& V, std::int32_t Wmax,
                                     rtl::TList<std::int32_t>& Xout) const override;

  /// As SolveInfiniteKnapsack, but reads the selection back from the largest
  /// capacity c <= Wmax where the last row steps up (L[c-1] < L[c]); with
  /// non-negative values a lightest best selection. Returns the same value.
  std::int32_t SolveInfiniteKnapsackofMinWeight(const rtl::TList<std::int32_t>& W,
                                                const rtl::TList<std::int32_t>& V,
                                                std::int32_t Wmax,
                                                rtl::TList<std::int32_t>& Xout) const;

  /// 0/1 knapsack by dynamic programming over capacities 0..Wmax, O(n *
  /// (Wmax+1)) time; memory Wmax+1 values plus one bit per table cell (the
  /// read-back needs only whether each cell changed). Counts of W and V differ:
  /// "Error Input" (checked first). n = 0 or Wmax <= 0: returns 0, Xout
  /// untouched. Otherwise Xout gets n flags; among optimal selections later
  /// items are left out (an item i >= 1 is taken only when it strictly
  /// raises its row's value; item 0 whenever it fits).
  static std::int32_t SolveKnapsackDyn(const rtl::TList<std::int32_t>& W,
                                       const rtl::TList<std::int32_t>& V, std::int32_t Wmax,
                                       rtl::TList<std::int32_t>& Xout);

  /// 0/1 knapsack by enumerating every subset (masks in increasing order,
  /// bit b = item n-1-b). n > 31: returns -2147483648, Xout untouched.
  /// Returns the best positive value and writes the first subset met with
  /// it (ties favour later items); if no subset of positive value fits,
  /// returns 0 and leaves Xout's content as it was. V shorter than W raises
  /// rtl::EArgumentOutOfRangeException. O(2^n).
  static std::int32_t SolveKnapsackExhaustive(const rtl::TList<std::int32_t>& W,
                                              const rtl::TList<std::int32_t>& V,
                                              std::int32_t Wmax, rtl::TList<std::int32_t>& Xout);

  /// Double form: sums add the selected items from the highest index down,
  /// starting at 0.0; a subset fits when Wmax >= its weight (NaN never
  /// fits). n > 40, or Wmax < 0 or NaN: returns -3.4028234663852886e38,
  /// Xout untouched; otherwise Xout always receives n flags. NaN weights are
  /// allowed (such subsets never fit); negative weights: "Error Input".
  static double SolveKnapsackExhaustive(const rtl::TList<double>& W, const rtl::TList<double>& V,
                                        double Wmax, rtl::TList<std::int32_t>& Xout);

 protected:
  /// Sizes T to n rows of Wmax+1 cells and fills the unbounded table;
  /// returns T[n-1][Wmax]. n = 0, counts of W and V that differ, a weight
  /// below 1 or Wmax < 0: "Error Input". A call that raises leaves T as it
  /// was.
  std::int32_t FillInfiniteKnapSackTable(const rtl::TList<std::int32_t>& W,
                                         const rtl::TList<std::int32_t>& V, std::int32_t Wmax,
                                         TIntMatrix& T) const;
  /// Reads counts back from capacity Wmax of T into Xout (cleared, one entry
  /// per row). Wmax < 0, a row of Wmax cells or fewer, or fewer weights than
  /// rows: rtl::EArgumentOutOfRangeException, Xout untouched.
  void InfiniteKnapSackGetXout(std::int32_t Wmax, const TIntMatrix& T,
                               const rtl::TList<std::int32_t>& W,
                               rtl::TList<std::int32_t>& Xout) const;
};

}  // namespace qorvan::MathAlgo

#endif
