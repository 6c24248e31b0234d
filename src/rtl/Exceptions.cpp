#include "qorvan/rtl/Exceptions.hpp"

#include "qorvan/rtl/List.hpp"

namespace qorvan::rtl {

// Out-of-line destructors anchor each class's type information in the
// shared library, so a host catches them across the module boundary.
Exception::Exception(std::string AMessage) : FMessage(std::move(AMessage)) {}
Exception::~Exception() = default;
EArgumentOutOfRangeException::~EArgumentOutOfRangeException() = default;
EInvalidCast::~EInvalidCast() = default;
EAbstractError::~EAbstractError() = default;
EConvertError::~EConvertError() = default;
EDivByZero::~EDivByZero() = default;
EInvalidOp::~EInvalidOp() = default;
EInOutError::~EInOutError() = default;

namespace detail {
void raise_out_of_range() { throw EArgumentOutOfRangeException(); }
}  // namespace detail

}  // namespace qorvan::rtl
