#ifndef QORVAN_RTL_OBJECT_HPP
#define QORVAN_RTL_OBJECT_HPP

#include <string>

#include "qorvan/export.h"

namespace qorvan::rtl {

/// Root of the library's class hierarchy: a virtual destructor and the
/// run-time class name.
class QORVAN_API TObject {
 public:
  TObject() = default;
  /// Copyable: TObject has no state of its own.
  TObject(const TObject&) = default;
  /// Copyable: TObject has no state of its own.
  TObject& operator=(const TObject&) = default;
  virtual ~TObject();

  /// The unqualified name of the dynamic class ("TSBTree", not
  /// "qorvan::TreeAlgorithm::TSBTree"), derived from the type information.
  [[nodiscard]] std::string ClassName() const;
};

}  // namespace qorvan::rtl

#endif
