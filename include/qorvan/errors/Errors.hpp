#ifndef QORVAN_ERRORS_ERRORS_HPP
#define QORVAN_ERRORS_ERRORS_HPP

#include <string>

#include "qorvan/export.h"
#include "qorvan/rtl/Exceptions.hpp"

namespace qorvan::CADUtils {

/// Common base of the CADUtils errors; never raised itself.
class QORVAN_API EBaseUtilsError : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
  ~EBaseUtilsError() override;
  /// Copy (member-wise).
  EBaseUtilsError(const EBaseUtilsError&) = default;
  /// Copy assignment (member-wise).
  EBaseUtilsError& operator=(const EBaseUtilsError&) = default;
};

/// A bad argument to a TMathUtils operation.
class QORVAN_API EParamError : public EBaseUtilsError {
 public:
  using EBaseUtilsError::EBaseUtilsError;
  ~EParamError() override;
  /// Copy (member-wise).
  EParamError(const EParamError&) = default;
  /// Copy assignment (member-wise).
  EParamError& operator=(const EParamError&) = default;
};

}  // namespace qorvan::CADUtils

namespace qorvan::Container {

/// Declared for the list helpers; the library never raises it.
class QORVAN_API ELinkedList : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
  ~ELinkedList() override;
  /// Copy (member-wise).
  ELinkedList(const ELinkedList&) = default;
  /// Copy assignment (member-wise).
  ELinkedList& operator=(const ELinkedList&) = default;
};

}  // namespace qorvan::Container

#endif
