#ifndef QORVAN_SRC_KNAPSACK_KNAPSACKKERNELS_HPP
#define QORVAN_SRC_KNAPSACK_KNAPSACKKERNELS_HPP

// Internal engines of the knapsack solvers: the 0/1 table, the two subset
// enumerations and the binary split. They work on plain arrays; the public
// methods check their arguments and hand off to them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace qorvan::knapsack_internal {

/// Cells of a rows x cols table, computed in 64 bits. Raises std::bad_alloc
/// when the table's bytes exceed what an allocation can ever hold.
[[nodiscard]] std::size_t knapsack_table_cells(std::int64_t ARows, std::int64_t ACols);

/// The 0/1 table in compact form. The full table T[i][j] (best value of
/// items 0..i at capacity j, every column, column 0 too, following the same
/// recurrence, so zero weights count at every capacity) is computed one row
/// at a time in a single row of values; what the read-back needs is kept:
/// T[i][Wmax] of every row and, for rows i >= 1, one bit per cell telling
/// whether T[i][j] differs from T[i-1][j]. Values and selections are those of
/// the full table; memory is 4 (Wmax+1) bytes plus (n-1) (Wmax+1) bits.
/// Weights must be >= 0 and Wmax >= 0; sums wrap in 32 bits. Raises
/// std::bad_alloc (before any large write) when the bits cannot be held.
class Knapsack01Table {
 public:
  Knapsack01Table(const std::int32_t* AW, const std::int32_t* AV, std::int32_t ACount,
                  std::int32_t AWmax);

  /// T[ARow][Wmax].
  [[nodiscard]] std::int32_t Best(std::int32_t ARow) const noexcept {
    return FBest[static_cast<std::size_t>(ARow)];
  }
  /// Whether T[ARow][ACol] differs from T[ARow-1][ACol], for ARow >= 1.
  [[nodiscard]] bool Changed(std::int32_t ARow, std::int32_t ACol) const noexcept {
    const auto col = static_cast<std::size_t>(ACol);
    const std::uint64_t word =
        FChanged[(static_cast<std::size_t>(ARow) - 1) * FWords + col / 64];
    return ((word >> (col % 64)) & 1u) != 0;
  }
  /// Flags of the selection read back from row ARow at capacity Wmax into
  /// AFlags[0..ARow] (entries must be 0 on entry): item k >= 1 is taken when
  /// it changes its row's value, item 0 when it fits what is left.
  void Backtrack(const std::int32_t* AW, std::int32_t ARow, std::int32_t* AFlags) const noexcept;

 private:
  std::size_t FCols;   // Wmax + 1
  std::size_t FWords;  // 64-bit words per row of bits
  std::unique_ptr<std::uint64_t[]> FChanged;  // rows 1..n-1, FWords each
  std::vector<std::int32_t> FBest;
};

/// One row of the 0/1 table computed in place: ARow holds row i-1 of ACols
/// cells on entry and row i (item weight AW, value AV) on return; bit j of
/// ABits (ceil(ACols/64) words, bit j%64 of word j/64) is set when cell j
/// changed. Uses the platform kernel rtl_internal::max_plus_blocks.
void knapsack01_row(std::int32_t* ARow, std::size_t ACols, std::size_t AW, std::int32_t AV,
                    std::uint64_t* ABits) noexcept;
/// The same with the portable kernel only, so both can be compared.
void knapsack01_row_portable(std::int32_t* ARow, std::size_t ACols, std::size_t AW,
                             std::int32_t AV, std::uint64_t* ABits) noexcept;

/// Words of the compact table's bits for ARows rows of ACols cells, in 64
/// bits. Raises std::bad_alloc when they exceed what an allocation can hold.
[[nodiscard]] std::size_t knapsack_bit_words(std::int64_t ARows, std::int64_t ACols);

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

}  // namespace qorvan::knapsack_internal

#endif
