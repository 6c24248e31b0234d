// Every allocation of the text functions made to fail in turn:
// std::bad_alloc reaches the caller, nothing leaks, and the call repeated
// gives the reference text.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "qorvan/rtl/Rtl.hpp"
#include "support/AllocFault.hpp"

namespace {

namespace rtl = qorvan::rtl;
using qorvan::test_support::AllocFault;
using qorvan::test_support::SweepAllocations;

TEST(RtlAllocSweep, TextFunctions) {
  // At 100 characters the text outgrows the inline buffer of the usual std::string
  // implementations, so copies of it reach operator new and add failure points.
  const std::string long_text(100, 'x');
  using Call = std::function<std::string()>;
  // The Utf8ToUtf16 entry turns its result into equally many 'y' characters to fit Call, so only
  // the length of the conversion is compared.
  const std::vector<std::pair<std::string, Call>> calls = {
      {"Format", [&] {
         return rtl::Format("%s|%-30d|%12.4f|%x|%e",
                            {long_text, std::int32_t{-42}, 3.25, std::int32_t{255}, 1e100});
       }},
      {"Format wide", [] { return rtl::Format("%*.*f", {std::int32_t{60}, std::int32_t{20}, 2.0 / 3}); }},
      {"FloatToStrF", [] { return rtl::FloatToStrF(1234567.891, rtl::TFloatFormat::ffNumber, 15, 40); }},
      {"FloatToStr", [] { return rtl::FloatToStr(-1.0 / 3); }},
      {"IntToStr", [] { return rtl::IntToStr(std::int64_t{-9223372036854775807LL}); }},
      {"Utf16ToUtf8", [] { return rtl::Utf16ToUtf8(std::u16string(40, u'\u00E9')); }},
      {"Utf8ToUtf16", [&] { return std::string(rtl::Utf8ToUtf16(long_text).size(), 'y'); }},
  };
  for (const auto& entry : calls) {
    const std::string& name = entry.first;
    const auto& call = entry.second;
    SCOPED_TRACE(name);
    // Taken before any failure is armed, so it is the undisturbed answer.
    const std::string ref = call();
    SweepAllocations([&](AllocFault& fault) {
      std::string got;
      // When Run returns false the assignment never took place and got is still empty. Run has
      // disarmed the failure by then, so the second call can complete.
      if (!fault.Run([&] { got = call(); })) got = call();
      EXPECT_EQ(got, ref);
    });
  }
}

}  // namespace
