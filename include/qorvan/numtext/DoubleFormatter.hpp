#ifndef QORVAN_NUMTEXT_DOUBLEFORMATTER_HPP
#define QORVAN_NUMTEXT_DOUBLEFORMATTER_HPP

#include <array>
#include <cstdint>
#include <vector>

#include "qorvan/export.h"
#include "qorvan/rtl/List.hpp"
#include "qorvan/rtl/Object.hpp"
#include "qorvan/rtl/ObjectList.hpp"

namespace qorvan::CADUtils {

/// Exact decimal text of doubles, built on two class-level tables of
/// decimal digit lists (powers of two and of five). The module's start-up
/// creates the tables empty; its last shut-down frees them.
class QORVAN_API TDoubleFormatter : public rtl::TObject {
 public:
  /// Decimal digits 0..9, one per element, most significant first.
  class QORVAN_API TByteList : public rtl::TList<std::uint16_t> {
   public:
    using rtl::TList<std::uint16_t>::TList;
    ~TByteList() override;
  };
  /// Element i holds bit 63 - i of a double's representation.
  using TBinary = std::array<std::uint8_t, 64>;
  using TData = std::vector<double>;
  using TPowerTable = rtl::TObjectList<TByteList>;

  /// The table of powers of two, or null while the module is not
  /// initialised.
  [[nodiscard]] static TPowerTable* Pow2() noexcept;
  /// The table of powers of five, or null while the module is not
  /// initialised.
  [[nodiscard]] static TPowerTable* Pow5() noexcept;
};

}  // namespace qorvan::CADUtils

#endif
