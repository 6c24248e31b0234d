// Runs every "after" snippet of docs/porting.md (extracted at build time),
// so that the guide cannot drift from the headers or from what the library
// does: each must compile, run without an exception escaping, and leave the
// module as it found it (every Initialize matched by a Finalize).
#include <gtest/gtest.h>

#include <exception>
#include <string>

#include "Prelude.hpp"

namespace {
struct Snippet {
  int Line;   // first line of the snippet's body in the guide
  bool Run;   // false: compile-only
  void (*Body)();
};
}  // namespace

#include "porting_snippets.inc"

TEST(PortingGuide, EveryAfterSnippetRuns) {
  int run = 0;
  for (const Snippet& s : kSnippets) {
    SCOPED_TRACE("docs/porting.md:" + std::to_string(s.Line));
    if (!s.Run) continue;
    ++run;
    try {
      s.Body();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "exception escaped: " << e.what();
    }
    EXPECT_EQ(QorvanUnitNesting(0), 0) << "Initialize without a matching Finalize";
  }
  EXPECT_GT(run, 0);
}
