// Diagnostic output on both channels and an event timer firing on its own
// thread.
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Work.hpp"
#include "qorvan/CADUtils.hpp"
#include "qorvan/tavrin/Mondal.hpp"

namespace host {

// Runs the diagnostic writer and the event timer and checks what can be observed from outside.
// Text written to standard output is only printed, while the renderer's string is compared
// directly. Debug text is captured by swapping in a sink that fills a local vector and putting the
// old sink back before the comparison. Each timer lives in its own block, so its destructor runs
// at a known point, before the variables its callback captures by reference go away.
void work_cerr() {
  using qorvan::CADUtils::TCerr;
  using qorvan::CADUtils::TEventTimer;
  namespace rtl = qorvan::rtl;
  namespace Mondal = qorvan::tavrin::Mondal;

  section("TCerr on standard output");
  TCerr::P("  P: ");
  TCerr::Pl({12, 'x', "abc", 2.5, true});
  TCerr::Pl("  Pl: %s has %d items, total %.2f", {"order", 3, 17.5});
  // Two spaces follow each element, the last one included, so the expected text ends in blanks.
  check(TCerr::CalcOutputString({12, 'x', "abc"}) == "12  x  abc  ",
        "CalcOutputString({12, 'x', \"abc\"}) = \"12  x  abc  \"");
  check(TCerr::CalcOutputString({rtl::TVarRec::OfType(40)}) == "[未知类型]  ",
        "an unknown tag renders the marker");
  // Stays false when no exception arrives, so a missing error fails the check just as a wrong
  // message does.
  bool mismatch = false;
  try {
    TCerr::Pl("%d", {"not a number"});
  } catch (const rtl::EConvertError& e) {
    mismatch = std::string(e.what()) == "Format '%d' invalid or incompatible with argument";
  }
  check(mismatch, "a format mismatch raises EConvertError, nothing written");

  section("TCerr on the debug channel");
  std::mutex lock;
  std::vector<std::string> texts;
  const Mondal::TDebugSink previous = Mondal::SetDebugSink([&](const std::string& AText) {
    const std::lock_guard<std::mutex> guard(lock);
    texts.push_back(AText);
  });
  TCerr::W("ready text");
  TCerr::W({7, "seven"});
  TCerr::W("%s=%d", {"n", 42});
  // The sink refers to lock and texts by reference; left installed, it would dangle once this
  // function returns.
  Mondal::SetDebugSink(previous);
  check(texts == std::vector<std::string>{"ready text", "7  seven  ", "n=42"},
        "W sends one text per call: \"ready text\", \"7  seven  \", \"n=42\"");

  section("TEventTimer");
  std::atomic<bool> fired{false};
  std::atomic<std::thread::id> where{};
  {
    const TEventTimer timer(0, [&] {
      where.store(std::this_thread::get_id());
      // Stored after the thread id, so a reader that sees fired as true also sees the id.
      fired.store(true);
    });
    // Bounds the polling: a timer that never finishes ends the loop after 10 s and shows up in the
    // checks below.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!timer.Finished() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    check(fired.load(), "a 0 s timer called back");
    check(where.load() != std::this_thread::get_id(), "the callback ran on the timer's thread");
    check(!timer.Timer().IsRunning(), "its stopwatch stopped");
  }
  std::atomic<int> calls{0};
  {
    const TEventTimer timer(3600, [&] { ++calls; });
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
  }
  // Read after the destructor, so a callback made during destruction would be counted too.
  check(calls.load() == 0, "a timer destroyed before its hour never calls back");
}

}  // namespace host
