// OutputDebugStr: the sink, its replacement, and the default sink: one
// write on the real standard error descriptor, or on Windows one
// OutputDebugStringW call with the text in UTF-16.
#include <gtest/gtest.h>
#include <unistd.h>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "qorvan/tavrin/Mondal.hpp"
#include "tavrin/Utf16.hpp"

namespace Mondal = qorvan::tavrin::Mondal;

namespace {

TEST(OutputDebugStr, OneCallOfTheSinkPerText) {
  std::vector<std::string> texts;
  const Mondal::TDebugSink previous =
      Mondal::SetDebugSink([&](const std::string& AText) { texts.push_back(AText); });
  EXPECT_FALSE(previous) << "the default sink is reported as empty";
  Mondal::OutputDebugStr("one");
  Mondal::OutputDebugStr("");
  Mondal::OutputDebugStr(std::string("a\0b\nc", 5));
  EXPECT_EQ(texts, (std::vector<std::string>{"one", "", std::string("a\0b\nc", 5)}));
  const Mondal::TDebugSink mine = Mondal::SetDebugSink(nullptr);
  EXPECT_TRUE(mine) << "SetDebugSink hands back the installed sink";
  mine("direct");
  EXPECT_EQ(texts.back(), "direct");
}

#ifdef _WIN32
// The debugger channel raises a first-chance exception per text: the UTF-16
// form (DBG_PRINTEXCEPTION_WIDE_C) where the system has it, else the
// ANSI-converted form (DBG_PRINTEXCEPTION_C, as Wine does). A vectored
// handler takes the place of a debugger and records what arrived.
struct DebugChannelTexts {
  std::vector<std::u16string> Wide;
  std::vector<std::string> Ansi;
};
DebugChannelTexts& channel_texts() {
  static DebugChannelTexts texts;
  return texts;
}

constexpr DWORD kPrintException = 0x40010006;      // DBG_PRINTEXCEPTION_C
constexpr DWORD kPrintExceptionWide = 0x4001000A;  // DBG_PRINTEXCEPTION_WIDE_C

LONG CALLBACK record_debug_text(PEXCEPTION_POINTERS AInfo) {
  const EXCEPTION_RECORD& r = *AInfo->ExceptionRecord;
  if (r.NumberParameters < 2) return EXCEPTION_CONTINUE_SEARCH;
  // Parameters: length including the NUL, then the text.
  const auto length = static_cast<std::size_t>(r.ExceptionInformation[0]);
  if (r.ExceptionCode == kPrintExceptionWide) {
    const auto* text = reinterpret_cast<const wchar_t*>(r.ExceptionInformation[1]);
    std::u16string copy;
    for (std::size_t i = 0; i + 1 < length; ++i) copy.push_back(static_cast<char16_t>(text[i]));
    channel_texts().Wide.push_back(copy);
    return EXCEPTION_CONTINUE_EXECUTION;
  }
  if (r.ExceptionCode == kPrintException) {
    const auto* text = reinterpret_cast<const char*>(r.ExceptionInformation[1]);
    channel_texts().Ansi.emplace_back(text, length > 0 ? length - 1 : 0);
    return EXCEPTION_CONTINUE_EXECUTION;
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

TEST(OutputDebugStr, DefaultSinkSendsEachTextToTheDebuggerChannel) {
  channel_texts() = {};
  void* const handler = AddVectoredExceptionHandler(1, record_debug_text);
  ASSERT_NE(handler, nullptr);
  Mondal::OutputDebugStr("first ");
  Mondal::OutputDebugStr("");
  Mondal::OutputDebugStr("\xE4\xB8\xAD\n");
  RemoveVectoredExceptionHandler(handler);
  const DebugChannelTexts& got = channel_texts();
  if (!got.Wide.empty()) {
    EXPECT_TRUE(got.Ansi.empty()) << "one form per text";
    EXPECT_EQ(got.Wide, (std::vector<std::u16string>{u"first ", u"", u"\u4E2D\n"}));
  } else {
    // Only the ANSI form arrives: the Chinese character becomes whatever the
    // code page makes of it, the rest is exact.
    ASSERT_EQ(got.Ansi.size(), 3u) << "one call per text";
    EXPECT_EQ(got.Ansi[0], "first ");
    EXPECT_EQ(got.Ansi[1], "");
    ASSERT_FALSE(got.Ansi[2].empty());
    EXPECT_EQ(got.Ansi[2].back(), '\n');
  }
}
#else
TEST(OutputDebugStr, DefaultSinkWritesEachTextToStandardError) {
  FILE* const file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fflush(stderr);
  const int saved = ::dup(STDERR_FILENO);
  ::dup2(::fileno(file), STDERR_FILENO);
  Mondal::OutputDebugStr("first ");
  Mondal::OutputDebugStr("");
  Mondal::OutputDebugStr("\xE4\xB8\xAD\n");
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  std::rewind(file);
  std::string out;
  int c;
  while ((c = std::fgetc(file)) != EOF) out += static_cast<char>(c);
  std::fclose(file);
  EXPECT_EQ(out, "first \xE4\xB8\xAD\n");
}
#endif

TEST(OutputDebugStr, ClosedStandardErrorIsIgnored) {
  std::fflush(stderr);
  const int saved = ::dup(STDERR_FILENO);
  ::close(STDERR_FILENO);
  EXPECT_NO_THROW(Mondal::OutputDebugStr("nowhere"));
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
}

// Texts sent while other threads swap the sink each reach exactly one sink.
TEST(OutputDebugStr, SinkSwapsRaceFreely) {
  std::mutex lock;
  std::size_t received = 0;
  const Mondal::TDebugSink counting = [&](const std::string&) {
    const std::lock_guard<std::mutex> guard(lock);
    ++received;
  };
  Mondal::SetDebugSink(counting);
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    while (!stop.load()) Mondal::SetDebugSink(counting);
  });
  std::vector<std::thread> senders;
  for (int t = 0; t < 3; ++t) {
    senders.emplace_back([] {
      for (int i = 0; i < 300; ++i) Mondal::OutputDebugStr("x");
    });
  }
  for (std::thread& s : senders) s.join();
  stop.store(true);
  swapper.join();
  Mondal::SetDebugSink(nullptr);
  EXPECT_EQ(received, 900u);
}

// The UTF-8 to UTF-16 conversion of the Windows debug channel: every
// ill-formed part becomes U+FFFD, one per maximal ill-formed subpart.
TEST(Utf8ToUtf16, WellAndIllFormedInput) {
  using qorvan::tavrin_internal::utf8_to_utf16_per_subpart;
  struct Case {
    std::string In;
    std::u16string Out;
    const char* Why;
  };
  const Case cases[] = {
      {"", u"", "empty text"},
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3), "NUL kept inside the text"},
      {"\x7F\xC2\x80\xDF\xBF", u"\u007F\u0080\u07FF", "one- and two-byte limits"},
      {"\xE0\xA0\x80\xEF\xBF\xBF", u"\u0800\uFFFF", "three-byte limits"},
      {"\xE4\xB8\xAD\xE6\x96\x87", u"\u4E2D\u6587", "Chinese text"},
      {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", u"\U00010000\U0010FFFF", "surrogate pairs at both ends"},
      {"\x80x", u"\uFFFDx", "stray continuation byte"},
      {"\xC0\x80\xC1\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD", "C0/C1 never start a sequence"},
      {"\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD", "overlong three-byte form"},
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", "encoded surrogate"},
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", "above U+10FFFF"},
      {"\xF5\xFF", u"\uFFFD\uFFFD", "bytes that never occur"},
      {"\xE4\xB8", u"\uFFFD", "sequence cut off at the end: one replacement"},
      {"\xE4\xB8x", u"\uFFFDx", "sequence cut off by an ASCII byte, which is kept"},
      {"\xF0\x9F\x98\xE4\xB8\xAD", u"\uFFFD\u4E2D", "cut-off sequence before a good one"},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8_to_utf16_per_subpart(c.In), c.Out) << c.Why;
}

}  // namespace
