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
  /// An exception with the text AMessage.
  explicit Exception(std::string AMessage);
  ~Exception() override;
  /// Copies the text.
  Exception(const Exception&) = default;
  /// Copies the text.
  Exception& operator=(const Exception&) = default;

  /// The text, as given.
  [[nodiscard]] const std::string& Message() const noexcept { return FMessage; }
  /// The text, as given (a C string owned by the exception).
  [[nodiscard]] const char* what() const noexcept override { return FMessage.c_str(); }

 private:
  std::string FMessage;
};

/// Platform error texts, byte-exact.
namespace messages {
/// "Argument out of range"
inline constexpr const char* ArgumentOutOfRange = "Argument out of range";
/// "Invalid class typecast"
inline constexpr const char* InvalidCast = "Invalid class typecast";
/// "Abstract Error"
inline constexpr const char* AbstractError = "Abstract Error";
/// "Division by zero"
inline constexpr const char* DivByZero = "Division by zero";
/// "Invalid floating point operation"
inline constexpr const char* InvalidOp = "Invalid floating point operation";
/// "Integer overflow"
inline constexpr const char* IntOverflow = "Integer overflow";
}  // namespace messages

// The platform errors. Each has a default constructor with the platform's
// standard text and a constructor taking another text.
#define QORVAN_RTL_DECLARE_ERROR(Name, Default)                     \
  class QORVAN_API Name : public Exception {                        \
   public:                                                          \
    /** With the platform's standard text. */                      \
    Name() : Exception(Default) {}                                  \
    /** With the text AMessage. */                                 \
    explicit Name(std::string AMessage) : Exception(std::move(AMessage)) {} \
    ~Name() override;                                               \
    /** Copies the text. */                                        \
    Name(const Name&) = default;                                    \
    /** Copies the text. */                                        \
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
  /// An error with the text AMessage and the system's error number AErrorCode.
  EInOutError(std::string AMessage, int AErrorCode)
      : Exception(std::move(AMessage)), FErrorCode(AErrorCode) {}
  ~EInOutError() override;
  /// Copies text and code.
  EInOutError(const EInOutError&) = default;
  /// Copies text and code.
  EInOutError& operator=(const EInOutError&) = default;
  /// The error number given at construction (errno, or 101 for a short write).
  [[nodiscard]] int ErrorCode() const noexcept { return FErrorCode; }

 private:
  int FErrorCode;
};

}  // namespace qorvan::rtl

#endif
