// rtl::Format on arbitrary format strings and argument lists: a result or
// the conversion error, nothing else. Directives that can be predicted are
// checked against plain conversions. Widths and precisions are kept below
// 10,000 (digit runs cut to four, integer arguments 16-bit): larger ones
// only pad, and a width near 2^31 asks for gigabytes, which is slow to fuzz.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "FuzzInput.hpp"
#include "qorvan/rtl/Rtl.hpp"

namespace rtl = qorvan::rtl;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  fuzz::Input in(AData, ASize);
  // Arguments first, then the rest of the input is the format text.
  std::vector<rtl::TVarRec> args;
  std::vector<std::string> texts;  // keeps text arguments alive
  texts.reserve(4);
  const auto count = in.Below(5);
  for (std::uint32_t i = 0; i < count; ++i) {
    switch (in.Below(7)) {
      case 0: args.emplace_back(static_cast<std::int32_t>(in.Take<std::int16_t>())); break;
      case 1: args.emplace_back(in.Take<std::int64_t>()); break;
      case 2: args.emplace_back(in.Take<double>()); break;
      case 3: args.emplace_back(in.Below(2) != 0); break;
      case 4: args.emplace_back(static_cast<char>(in.Take<std::uint8_t>())); break;
      case 5:
        texts.push_back(std::string(in.Below(6), static_cast<char>('a' + in.Below(26))));
        args.emplace_back(texts.back());
        break;
      default: args.emplace_back(static_cast<const void*>(nullptr)); break;
    }
  }
  std::string format;
  int digits = 0;
  while (!in.Empty() && format.size() < 48) {
    const auto c = static_cast<char>(in.Take<std::uint8_t>());
    digits = (c >= '0' && c <= '9') ? digits + 1 : 0;
    if (digits <= 4) format += c;
  }
  try {
    (void)rtl::Format(format, rtl::TArrayOfConst(args.data(), args.size()));
  } catch (const rtl::EConvertError&) {
  }

  // Predictable directives.
  const auto n = static_cast<std::int32_t>(AData[0] | (ASize > 1 ? AData[1] << 8 : 0)) - 30000;
  fuzz::expect(rtl::Format("%d", {n}) == std::to_string(n), "%d");
  char hex[16];
  std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(n));
  fuzz::expect(rtl::Format("%x", {n}) == hex, "%x");
  fuzz::expect(rtl::Format("[%5s]", {std::string("ab")}) == "[   ab]", "%5s");
  fuzz::expect(rtl::Format("%-3d|", {7}) == "7  |", "%-3d");
  return 0;
}
