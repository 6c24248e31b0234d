#include "qorvan/rtl/Console.hpp"

#include <stdio_ext.h>

#include <cerrno>
#include <cstdio>
#include <string>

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

void write_and_check(std::string_view AText, bool ALineEnd) {
  flockfile(stdout);
  errno = 0;
  bool ok = fwrite_unlocked(AText.data(), 1, AText.size(), stdout) == AText.size();
  if (ok && ALineEnd) ok = fputc_unlocked('\n', stdout) != EOF;
  if (ok) ok = fflush_unlocked(stdout) == 0;
  const int code = errno != 0 ? errno : kDiskFull;
  if (!ok) {
    // Leave the stream usable for the next call: drop what it could not
    // deliver and clear its error flag.
    __fpurge(stdout);
    clearerr_unlocked(stdout);
  }
  funlockfile(stdout);
  if (!ok) raise_io(code);
}

}  // namespace

void TConsole::Write(std::string_view AText) { write_and_check(AText, false); }

void TConsole::WriteLn(std::string_view AText) { write_and_check(AText, true); }

}  // namespace qorvan::rtl
