// OutputDebugStr: the sink, its replacement, and the default one-write
// sink on the real standard error descriptor.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "qorvan/tavrin/Mondal.hpp"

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

}  // namespace
