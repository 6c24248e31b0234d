#ifndef QORVAN_SRC_KNAPSACK_KNAPSACKKERNELS_HPP
#define QORVAN_SRC_KNAPSACK_KNAPSACKKERNELS_HPP

// Internal engines of the knapsack solvers: the 0/1 table, the two subset
// enumerations and the binary split. They work on plain arrays; the public
// methods check their arguments and hand off to them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace qorvan::detail {

/// Cells of a rows x cols table, computed in 64 bits. Raises std::bad_alloc
/// when the table's bytes exceed what an allocation can ever hold.
[[nodiscard]] std::size_t knapsack_table_cells(std::int64_t ARows, std::int64_t ACols);

/// The 0/1 table: row i holds the best value of items 0..i for every
/// capacity 0..Wmax, in one contiguous block. Every column, column 0 too,
/// follows the same recurrence, so zero weights count at every capacity.
/// Weights must be >= 0 and Wmax >= 0; sums wrap in 32 bits.
class Knapsack01Table {
 public:
  Knapsack01Table(const std::int32_t* AW, const std::int32_t* AV, std::int32_t ACount,
                  std::int32_t AWmax);

  [[nodiscard]] std::int32_t At(std::int32_t ARow, std::int32_t ACol) const noexcept {
    return FCells[static_cast<std::size_t>(ARow) * FCols + static_cast<std::size_t>(ACol)];
  }
  /// Flags of the selection read back from row ARow at capacity Wmax into
  /// AFlags[0..ARow] (entries must be 0 on entry): item k >= 1 is taken when
  /// it changes its row's value, item 0 when it fits what is left.
  void Backtrack(const std::int32_t* AW, std::int32_t ARow, std::int32_t* AFlags) const noexcept;

 private:
  std::size_t FCols;
  std::unique_ptr<std::int32_t[]> FCells;
};

/// Outcome of a subset enumeration: the best value, and the mask of the first
/// subset (in increasing mask order) that reaches it, if any subset beat the
/// initial value.
template <typename T>
struct ExhaustiveBest {
  T Best;
  std::uint64_t Mask;
  bool Found;
};

/// Integer enumeration over n <= 31 items (bit b of a mask is item n-1-b):
/// the largest wrapped value sum above 0 among subsets whose wrapped weight
/// sum is <= AWmax, and the smallest mask reaching it.
[[nodiscard]] ExhaustiveBest<std::int32_t> knapsack_exhaustive_int(const std::int32_t* AW,
                                                                   const std::int32_t* AV,
                                                                   std::int32_t ACount,
                                                                   std::int32_t AWmax);

/// Double enumeration over n <= 40 items: each subset's sums are folded from
/// 0.0 adding items from the highest index down, exactly as a per-mask walk
/// would; the largest value sum above AInitial among subsets with
/// AWmax >= weight sum, and the smallest mask reaching it.
[[nodiscard]] ExhaustiveBest<double> knapsack_exhaustive_double(const double* AW,
                                                                const double* AV,
                                                                std::int32_t ACount, double AWmax,
                                                                double AInitial);

/// Binary split of a count: 1, 2, 4, ... while they fit, then the rest.
/// Nothing for N <= 0.
void knapsack_binary_split(std::int32_t N, std::vector<std::int32_t>& AParts);

}  // namespace qorvan::detail

#endif
