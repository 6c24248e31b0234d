#ifndef QORVAN_RTL_INTERFACE_HPP
#define QORVAN_RTL_INTERFACE_HPP

#include <atomic>
#include <cstdint>
#include <utility>

#include "qorvan/export.h"
#include "qorvan/rtl/Object.hpp"

namespace qorvan::rtl {

/// 128-bit interface identifier.
struct TGUID {
  /// First 32 bits.
  std::uint32_t D1;
  /// Next 16 bits.
  std::uint16_t D2;
  /// Next 16 bits.
  std::uint16_t D3;
  /// Last 64 bits, as bytes.
  std::uint8_t D4[8];
  /// Same 128 bits.
  friend constexpr bool operator==(const TGUID&, const TGUID&) = default;
};

/// Result code of QueryInterface.
using HRESULT = std::int32_t;
/// Success.
inline constexpr HRESULT S_OK = 0;
/// The object does not implement the requested interface.
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);

/// The identifier of IInterface itself.
inline constexpr TGUID IID_IInterface{0x00000000, 0x0000, 0x0000,
                                      {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
/// The all-zero identifier (interfaces declared without one).
inline constexpr TGUID IID_Null{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

/// Reference-counted interface: QueryInterface, _AddRef and _Release are the
/// first three slots of its virtual table. Interfaces derive from it
/// virtually (`class IFoo : public virtual IInterface`), so an object that
/// implements several of them through TInterfacedObject has one count. The
/// destructor is protected: an interface is released, never deleted.
class QORVAN_API IInterface {
 public:
  /// Stores in *AObj the object's interface for AIID and adds a reference,
  /// returning S_OK; otherwise stores null and returns E_NOINTERFACE.
  virtual HRESULT QueryInterface(const TGUID& AIID, void** AObj) = 0;
  /// Adds a reference; returns the new count.
  virtual std::int32_t _AddRef() = 0;
  /// Drops a reference, freeing the object at zero; returns the new count.
  virtual std::int32_t _Release() = 0;

 protected:
  IInterface() = default;
  /// IInterface has no state: copying it copies nothing.
  IInterface(const IInterface&) = default;
  /// IInterface has no state: copying it copies nothing.
  IInterface& operator=(const IInterface&) = default;
  ~IInterface() = default;
};

/// Object that implements IInterface with an atomic reference count starting
/// at 0; the last _Release deletes it. Answers QueryInterface for
/// IInterface; derived classes extend QueryInterface for their interfaces.
class QORVAN_API TInterfacedObject : public TObject, public virtual IInterface {
 public:
  TInterfacedObject() = default;
  TInterfacedObject(const TInterfacedObject&) = delete;
  TInterfacedObject& operator=(const TInterfacedObject&) = delete;
  ~TInterfacedObject() override;

  HRESULT QueryInterface(const TGUID& AIID, void** AObj) override;
  std::int32_t _AddRef() override;
  std::int32_t _Release() override;
  /// The current reference count (0 until the first _AddRef).
  [[nodiscard]] std::int32_t RefCount() const noexcept {
    return FRefCount.load(std::memory_order_acquire);
  }

 private:
  std::atomic<std::int32_t> FRefCount{0};
};

/// Smart pointer for an interface reference: adds a reference when it takes
/// or copies a pointer, releases it when it lets go.
template <typename I>
class TInterfacePtr {
 public:
  TInterfacePtr() noexcept = default;
  /// Null, like the default.
  TInterfacePtr(std::nullptr_t) noexcept {}  // NOLINT: implicit by design
  /// Takes APtr and adds a reference (null allowed).
  explicit TInterfacePtr(I* APtr) noexcept : FPtr(APtr) { if (FPtr) FPtr->_AddRef(); }
  /// Shares the other's pointer, adding a reference.
  TInterfacePtr(const TInterfacePtr& AOther) noexcept : TInterfacePtr(AOther.FPtr) {}
  /// Takes the other's pointer, leaving it null.
  TInterfacePtr(TInterfacePtr&& AOther) noexcept : FPtr(std::exchange(AOther.FPtr, nullptr)) {}
  template <typename J>
  /// From a pointer to a derived interface, adding a reference.
  TInterfacePtr(const TInterfacePtr<J>& AOther) noexcept : TInterfacePtr(AOther.Get()) {}
  /// Takes AOther's pointer; the old one is released.
  TInterfacePtr& operator=(TInterfacePtr AOther) noexcept {
    std::swap(FPtr, AOther.FPtr);
    return *this;
  }
  ~TInterfacePtr() { if (FPtr) FPtr->_Release(); }

  /// The pointer, without a reference change.
  [[nodiscard]] I* Get() const noexcept { return FPtr; }
  /// The interface (the pointer must not be null).
  I* operator->() const noexcept { return FPtr; }
  /// The interface (the pointer must not be null).
  I& operator*() const noexcept { return *FPtr; }
  /// True when not null.
  explicit operator bool() const noexcept { return FPtr != nullptr; }
  /// Releases the pointer and becomes null.
  void Reset() noexcept { TInterfacePtr().swap(*this); }
  /// Exchanges the pointers.
  void swap(TInterfacePtr& AOther) noexcept { std::swap(FPtr, AOther.FPtr); }

 private:
  I* FPtr = nullptr;
};

/// Creates a T and returns its first interface reference.
template <typename I, typename T, typename... Args>
[[nodiscard]] TInterfacePtr<I> MakeInterfaced(Args&&... AArgs) {
  // The pointer owns the new object from its first reference on.
  return TInterfacePtr<I>(static_cast<I*>(new T(std::forward<Args>(AArgs)...)));
}

}  // namespace qorvan::rtl

#endif
