#ifndef QORVAN_LISTS_LISTEXT_HPP
#define QORVAN_LISTS_LISTEXT_HPP

#include <cstdint>

#include "qorvan/export.h"
#include "qorvan/rtl/List.hpp"

namespace qorvan::Container {

/// A growable list with two searches for the first item at or past a value.
/// The order is defined by two comparisons that derived classes override;
/// here they raise rtl::EAbstractError. Instantiated for std::int32_t and
/// double only.
///
/// Both searches are one binary search over [Start, Count - 1]: lo := Start,
/// hi := Count - 1; while lo <= hi, probe mid = floor((lo + hi) / 2) and set
/// hi := mid - 1 when the comparison holds for (item, AValue), else
/// lo := mid + 1; the result is lo, or -1 when lo > Count - 1. On items
/// ordered so that the comparison is false on a prefix and true on the rest
/// this is the first item that satisfies it; on other input it is whatever
/// that probe sequence gives. O(log(Count - Start)) comparisons.
template <typename T>
class QORVAN_CLASS_TEMPLATE_API TListExt : public rtl::TList<T> {
 public:
  using rtl::TList<T>::TList;
  /// Copy (member-wise).
  TListExt(const TListExt&) = default;
  /// Move (member-wise).
  TListExt(TListExt&&) noexcept = default;
  /// Copy assignment (member-wise).
  TListExt& operator=(const TListExt&) = default;
  /// Move assignment (member-wise).
  TListExt& operator=(TListExt&&) noexcept = default;
  ~TListExt() override;

  /// Smallest index i in [Start, Count - 1] with EqualLarger(item i, AValue)
  /// (the lower bound on ascending items), or -1. Start >= Count gives -1; a
  /// negative Start raises rtl::EArgumentOutOfRangeException.
  [[nodiscard]] std::int32_t FirstEqualLarger(T AValue, std::int32_t Start) const;
  /// Smallest index i in [Start, Count - 1] with Larger(item i, AValue) (the
  /// upper bound on ascending items), or -1. Start as for FirstEqualLarger.
  [[nodiscard]] std::int32_t FirstLarger(T AValue, std::int32_t Start) const;

 protected:
  /// Whether the list item AItem is at or past the searched AValue. Raises
  /// rtl::EAbstractError unless overridden.
  [[nodiscard]] virtual bool EqualLarger(T AItem, T AValue) const;
  /// Whether the list item AItem is strictly past the searched AValue.
  /// Raises rtl::EAbstractError unless overridden.
  [[nodiscard]] virtual bool Larger(T AItem, T AValue) const;
};

extern template class QORVAN_EXTERN_TEMPLATE_API TListExt<std::int32_t>;
extern template class QORVAN_EXTERN_TEMPLATE_API TListExt<double>;

/// TListExt over signed 32-bit integers in ascending order: EqualLarger is
/// a >= b, Larger is a > b.
class QORVAN_API TIntListExt : public TListExt<std::int32_t> {
 public:
  using TListExt<std::int32_t>::TListExt;
  /// Copy (member-wise).
  TIntListExt(const TIntListExt&) = default;
  /// Move (member-wise).
  TIntListExt(TIntListExt&&) noexcept = default;
  /// Copy assignment (member-wise).
  TIntListExt& operator=(const TIntListExt&) = default;
  /// Move assignment (member-wise).
  TIntListExt& operator=(TIntListExt&&) noexcept = default;
  ~TIntListExt() override;

 protected:
  [[nodiscard]] bool EqualLarger(std::int32_t AItem, std::int32_t AValue) const override;
  [[nodiscard]] bool Larger(std::int32_t AItem, std::int32_t AValue) const override;
};

/// TListExt over doubles in ascending order, compared exactly and ordered:
/// EqualLarger is a >= b, Larger is a > b, both false when either is NaN (so
/// a NaN AValue makes both searches return -1).
class QORVAN_API TDoubleListExt : public TListExt<double> {
 public:
  using TListExt<double>::TListExt;
  /// Copy (member-wise).
  TDoubleListExt(const TDoubleListExt&) = default;
  /// Move (member-wise).
  TDoubleListExt(TDoubleListExt&&) noexcept = default;
  /// Copy assignment (member-wise).
  TDoubleListExt& operator=(const TDoubleListExt&) = default;
  /// Move assignment (member-wise).
  TDoubleListExt& operator=(TDoubleListExt&&) noexcept = default;
  ~TDoubleListExt() override;

 protected:
  [[nodiscard]] bool EqualLarger(double AItem, double AValue) const override;
  [[nodiscard]] bool Larger(double AItem, double AValue) const override;
};

}  // namespace qorvan::Container

#endif
