#ifndef QORVAN_RTL_EXCEPTIONS_HPP
#define QORVAN_RTL_EXCEPTIONS_HPP

#include <exception>
#include <string>
#include <utility>

#include "qorvan/export.h"

namespace qorvan::rtl {

/// Base of every exception the library raises. Carries one message text
/// (UTF-8), returned unchanged by Message() and what().
class QORVAN_API Exception : public std::exception {
 public:
  explicit Exception(std::string AMessage);
  ~Exception() override;
  Exception(const Exception&) = default;
  Exception& operator=(const Exception&) = default;

  [[nodiscard]] const std::string& Message() const noexcept { return FMessage; }
  [[nodiscard]] const char* what() const noexcept override { return FMessage.c_str(); }

 private:
  std::string FMessage;
};

/// Platform error texts, byte-exact.
namespace messages {
inline constexpr const char* ArgumentOutOfRange = "Argument out of range";
inline constexpr const char* InvalidCast = "Invalid class typecast";
inline constexpr const char* AbstractError = "Abstract Error";
inline constexpr const char* DivByZero = "Division by zero";
inline constexpr const char* InvalidOp = "Invalid floating point operation";
inline constexpr const char* IntOverflow = "Integer overflow";
}  // namespace messages

// The platform errors. Each has a default constructor with the platform's
// standard text and a constructor taking another text.
#define QORVAN_RTL_DECLARE_ERROR(Name, Default)                     \
  class QORVAN_API Name : public Exception {                        \
   public:                                                          \
    Name() : Exception(Default) {}                                  \
    explicit Name(std::string AMessage) : Exception(std::move(AMessage)) {} \
    ~Name() override;                                               \
    Name(const Name&) = default;                                    \
    Name& operator=(const Name&) = default;                         \
  }

/// An index, count or range outside a collection.
QORVAN_RTL_DECLARE_ERROR(EArgumentOutOfRangeException, messages::ArgumentOutOfRange);
/// A checked class conversion (rtl::As) whose object is of another class.
QORVAN_RTL_DECLARE_ERROR(EInvalidCast, messages::InvalidCast);
/// A call of a virtual operation that the class leaves abstract.
QORVAN_RTL_DECLARE_ERROR(EAbstractError, messages::AbstractError);
/// A conversion or formatting error.
QORVAN_RTL_DECLARE_ERROR(EConvertError, "Conversion error");
/// Integer division by zero.
QORVAN_RTL_DECLARE_ERROR(EDivByZero, messages::DivByZero);
/// A floating-point value that has no result in the requested form (NaN,
/// infinity or out of range where an integer is required).
QORVAN_RTL_DECLARE_ERROR(EInvalidOp, messages::InvalidOp);

#undef QORVAN_RTL_DECLARE_ERROR

/// An input/output error; ErrorCode() is the operating system's error number.
class QORVAN_API EInOutError : public Exception {
 public:
  EInOutError(std::string AMessage, int AErrorCode)
      : Exception(std::move(AMessage)), FErrorCode(AErrorCode) {}
  ~EInOutError() override;
  EInOutError(const EInOutError&) = default;
  EInOutError& operator=(const EInOutError&) = default;
  [[nodiscard]] int ErrorCode() const noexcept { return FErrorCode; }

 private:
  int FErrorCode;
};

}  // namespace qorvan::rtl

#endif
