#include "qorvan/rtl/Console.hpp"

#include <cerrno>
#include <cstdio>
#include <string>

#if !defined(_WIN32) && __has_include(<stdio_ext.h>)
#include <stdio_ext.h>  // __fpurge (glibc, musl)
#define QORVAN_CONSOLE_FPURGE_EXT 1
#endif

#include "qorvan/rtl/Exceptions.hpp"
#include "qorvan/rtl/Format.hpp"

namespace qorvan::rtl {

namespace {

// The platform's code for a write that stopped short without an error.
constexpr int kDiskFull = 101;

[[noreturn]] void raise_io(int ACode) {
  if (ACode == kDiskFull) throw EInOutError(messages::DiskFull, ACode);
  std::string text = messages::InOutError;
  text.replace(text.find("%d"), 2, IntToStr(std::int32_t{ACode}));
  throw EInOutError(std::move(text), ACode);
}

// Holds the stream's own (recursive) lock for one write, line end and
// flush, so the three stay together with respect to other threads.
class StreamLock {
 public:
  explicit StreamLock(std::FILE* AStream) : FStream(AStream) {
#ifdef _WIN32
    _lock_file(FStream);
#else
    flockfile(FStream);
#endif
  }
  ~StreamLock() {
#ifdef _WIN32
    _unlock_file(FStream);
#else
    funlockfile(FStream);
#endif
  }
  StreamLock(const StreamLock&) = delete;
  StreamLock& operator=(const StreamLock&) = delete;

 private:
  std::FILE* FStream;
};

// Drops what a failed flush left in the stream's buffer. The Windows C
// runtime empties the buffer on a failed flush by itself.
void drop_pending(std::FILE* AStream) {
#if defined(_WIN32)
  static_cast<void>(AStream);
#elif defined(QORVAN_CONSOLE_FPURGE_EXT)
  __fpurge(AStream);
#else
  fpurge(AStream);
#endif
}

void write_and_check(std::string_view AText, bool ALineEnd) {
  bool ok = true;
  int code = 0;
  {
    const StreamLock lock(stdout);
    errno = 0;
    // An empty view may carry a null pointer, which fwrite must not get.
    ok = AText.empty() || std::fwrite(AText.data(), 1, AText.size(), stdout) == AText.size();
    if (ok && ALineEnd) ok = std::fputc('\n', stdout) != EOF;
    if (ok) ok = std::fflush(stdout) == 0;
    code = errno != 0 ? errno : kDiskFull;
    if (!ok) {
      // Leave the stream usable for the next call: drop what it could not
      // deliver and clear its error flag.
      drop_pending(stdout);
      std::clearerr(stdout);
    }
  }
  if (!ok) raise_io(code);
}

}  // namespace

void TConsole::Write(std::string_view AText) { write_and_check(AText, false); }

void TConsole::WriteLn(std::string_view AText) { write_and_check(AText, true); }

}  // namespace qorvan::rtl
