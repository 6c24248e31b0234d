#ifndef QORVAN_RTL_CONSOLE_HPP
#define QORVAN_RTL_CONSOLE_HPP

#include <string_view>

#include "qorvan/export.h"

namespace qorvan::rtl {

/// Platform texts of the input/output error ("%d" stands for the error
/// number).
namespace messages {
/// "I/O error %d": a failed write, with the system's error number.
inline constexpr const char* InOutError = "I/O error %d";
/// "Disk full": a short write that set no error number.
inline constexpr const char* DiskFull = "Disk full";
}  // namespace messages

/// The process's standard output as the platform's text file. It is the C
/// library's stdout stream, so its text keeps its order with what the host
/// prints through printf or std::cout. The stream has its own lock; callers
/// that want whole lines from several threads serialise their calls.
class QORVAN_API TConsole {
 public:
  TConsole() = delete;

  /// Writes AText to standard output, then flushes it, then checks the I/O
  /// result: a failed write or flush (standard output closed, a full disk,
  /// a broken pipe) raises EInOutError with the system's error number
  /// ("I/O error 9" for a closed descriptor) or "Disk full" (code 101) for
  /// a short write without one. Text accepted before the failure stays
  /// written; text the failed flush could not deliver is dropped, so it
  /// never appears later.
  static void Write(std::string_view AText);
  /// Writes AText and a line end ("\n"), pushes the line out and checks the
  /// I/O result as Write does.
  static void WriteLn(std::string_view AText);
};

}  // namespace qorvan::rtl

#endif
