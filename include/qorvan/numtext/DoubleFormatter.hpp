#ifndef QORVAN_NUMTEXT_DOUBLEFORMATTER_HPP
#define QORVAN_NUMTEXT_DOUBLEFORMATTER_HPP

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "qorvan/export.h"
#include "qorvan/errors/Messages.hpp"
#include "qorvan/rtl/List.hpp"
#include "qorvan/rtl/Object.hpp"
#include "qorvan/rtl/ObjectList.hpp"

namespace qorvan::CADUtils {

/// Exact decimal text of doubles, built on two class-level tables of
/// decimal digit lists (powers of two and of five). The module's start-up
/// creates the tables empty; the first construction fills them (once, safe
/// against concurrent first constructions); the module's last shut-down
/// frees them. After that, any number of formatters may be created and used
/// from any number of threads at once. Formatting must not overlap with the
/// module's Initialize or Finalize.
class QORVAN_API TDoubleFormatter : public rtl::TObject {
 public:
  /// Decimal digits 0..9, one per element, most significant first.
  class QORVAN_API TByteList : public rtl::TList<std::uint16_t> {
   public:
    using rtl::TList<std::uint16_t>::TList;
    TByteList() = default;
    /// Copy (member-wise).
    TByteList(const TByteList&) = default;
    /// Move (member-wise).
    TByteList(TByteList&&) noexcept = default;
    /// Copy assignment (member-wise).
    TByteList& operator=(const TByteList&) = default;
    /// Move assignment (member-wise).
    TByteList& operator=(TByteList&&) noexcept = default;
    ~TByteList() override;
  };
  /// Element i holds bit 63 - i of a double's representation (element 0 is
  /// the sign, 1..11 the biased exponent, 12..63 the fraction bits).
  using TBinary = std::array<std::uint8_t, 64>;
  /// A list of doubles.
  using TData = std::vector<double>;
  /// A power table: entry k holds the digit list of 2^k (Pow2) or 5^k (Pow5).
  using TPowerTable = rtl::TObjectList<TByteList>;

  /// Fills Pow2 (2^0..2^1024) and Pow5 (5^0..5^1076) when they are still
  /// empty; later constructions find them filled and do nothing. Raises
  /// rtl::Exception (messages::DoubleFormatterNoTables) when the module is
  /// not initialised; out of memory propagates and leaves the tables empty.
  TDoubleFormatter();
  ~TDoubleFormatter() override;
  /// Copy (member-wise).
  TDoubleFormatter(const TDoubleFormatter&) = default;
  /// Copy assignment (member-wise).
  TDoubleFormatter& operator=(const TDoubleFormatter&) = default;

  /// Value in scientific notation with SignificantDigitCount (N) digits,
  /// rounded from its exact decimal value (halves away from zero):
  /// "1.235E2", "1.E0" for N = 1, "-0.0E0", "INF", "-INF", "NAN" (every NaN).
  /// N larger than the exact digits pads with zeros (the text grows with N);
  /// N <= 0 gives every digit of the exact fixed-point expansion, unrounded.
  /// Raises rtl::Exception (messages::DoubleFormatterNoTables) after the
  /// module's last Finalize; a formatter that outlives a Finalize and a new
  /// Initialize fills the new tables first. Cost: linear in the value's
  /// exact decimal length (at most 768 digits).
  [[nodiscard]] std::string FormatDoubleBySignificantDigits(
      double Value, std::int32_t SignificantDigitCount) const;

  /// The table of powers of two (item k holds 2^k), or null while the
  /// module is not initialised. Empty until the first construction has
  /// returned, then complete and unchanged until the last Finalize.
  [[nodiscard]] static const TPowerTable* Pow2() noexcept;
  /// The table of powers of five (item k holds 5^k); as Pow2.
  [[nodiscard]] static const TPowerTable* Pow5() noexcept;
};

}  // namespace qorvan::CADUtils

#endif
