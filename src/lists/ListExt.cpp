#include "qorvan/lists/ListExt.hpp"

#include <type_traits>

#include "lists/SortedSearch.hpp"
#include "qorvan/rtl/Exceptions.hpp"
#include "rtl/internal/ExactType.hpp"

namespace qorvan::Container {

namespace {

// The concrete class whose comparisons the searches may inline: when the
// object is exactly that class (not a class derived from it, which may
// override them again), the virtual calls are replaced by the same
// comparisons written inline. The probe sequence and the result are the same.
// The classes' type information lives in this library (their destructors are
// defined here), so comparing its address is exact; a duplicate elsewhere
// would only mean taking the virtual path.
template <typename T>
using concrete_t = std::conditional_t<std::is_same_v<T, double>, TDoubleListExt, TIntListExt>;

template <typename T>
bool is_concrete(const TListExt<T>& AList) {
  return rtl_internal::is_exactly<concrete_t<T>>(AList);
}

}  // namespace

template <typename T>
TListExt<T>::~TListExt() = default;

template <typename T>
std::int32_t TListExt<T>::FirstEqualLarger(T AValue, std::int32_t Start) const {
  if (is_concrete(*this)) {
    return lists_internal::first_past_branchless<false>(this->Vector(), Start, AValue);
  }
  return lists_internal::first_satisfying(
      this->Vector(), Start, [this, AValue](T AItem) { return EqualLarger(AItem, AValue); });
}

template <typename T>
std::int32_t TListExt<T>::FirstLarger(T AValue, std::int32_t Start) const {
  if (is_concrete(*this)) {
    return lists_internal::first_past_branchless<true>(this->Vector(), Start, AValue);
  }
  return lists_internal::first_satisfying(
      this->Vector(), Start, [this, AValue](T AItem) { return Larger(AItem, AValue); });
}

template <typename T>
bool TListExt<T>::EqualLarger(T /*AItem*/, T /*AValue*/) const {
  throw rtl::EAbstractError();
}

template <typename T>
bool TListExt<T>::Larger(T /*AItem*/, T /*AValue*/) const {
  throw rtl::EAbstractError();
}

template class QORVAN_TEMPLATE_INSTANCE_API TListExt<std::int32_t>;
template class QORVAN_TEMPLATE_INSTANCE_API TListExt<double>;

TIntListExt::~TIntListExt() = default;

bool TIntListExt::EqualLarger(std::int32_t AItem, std::int32_t AValue) const {
  return lists_internal::ascending_equal_larger(AItem, AValue);
}

bool TIntListExt::Larger(std::int32_t AItem, std::int32_t AValue) const {
  return lists_internal::ascending_larger(AItem, AValue);
}

TDoubleListExt::~TDoubleListExt() = default;

bool TDoubleListExt::EqualLarger(double AItem, double AValue) const {
  return lists_internal::ascending_equal_larger(AItem, AValue);
}

bool TDoubleListExt::Larger(double AItem, double AValue) const {
  return lists_internal::ascending_larger(AItem, AValue);
}

}  // namespace qorvan::Container
