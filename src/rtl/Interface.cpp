/*
 * Interface lookup and reference counting for heap objects that delete themselves: a successful
 * query takes a new reference, and the release that brings the count to zero destroys the object.
 */
#include "qorvan/rtl/Interface.hpp"

namespace qorvan::rtl {

TInterfacedObject::~TInterfacedObject() = default;

HRESULT TInterfacedObject::QueryInterface(const TGUID& AIID, void** AObj) {
  if (AObj == nullptr) return E_NOINTERFACE;
  if (AIID == IID_IInterface) {
    *AObj = static_cast<IInterface*>(this);
    _AddRef();
    return S_OK;
  }
  *AObj = nullptr;
  return E_NOINTERFACE;
}

std::int32_t TInterfacedObject::_AddRef() {
  return FRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::int32_t TInterfacedObject::_Release() {
  // fetch_sub returns the count before the decrement, hence the extra - 1.
  const std::int32_t left = FRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;  // the last reference owns the object
  return left;
}

}  // namespace qorvan::rtl
