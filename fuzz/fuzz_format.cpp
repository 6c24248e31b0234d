// Significant-digit formatting of any 64-bit pattern with any digit count
// against the exact big-integer reference of the unit tests. Counts beyond
// 1200 only pad zeros; they are folded into [-8, 1200] to keep inputs fast.
// Half of the inputs (odd counts before folding) take 1..20 digits, the
// short path and just beyond it.
#include <bit>
#include <cstdint>
#include <string>

#include "FuzzInput.hpp"
#include "numtext/FormatReference.hpp"
#include "qorvan/CADUtils.hpp"
#include "qorvan/Package.hpp"

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  Initialize();  // creates the power tables; the first formatter fills them
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  fuzz::Input in(AData, ASize);
  const auto bits = in.Take<std::uint64_t>();
  const auto raw = in.Take<std::int32_t>();
  const std::int32_t n =
      (raw & 1) != 0 ? static_cast<std::int32_t>(1 + (static_cast<std::uint32_t>(raw) >> 1) % 20)
                     : static_cast<std::int32_t>(static_cast<std::int64_t>(raw) % 1209 - (raw < 0 ? 0 : 8));
  const double value = std::bit_cast<double>(bits);
  static const qorvan::CADUtils::TDoubleFormatter formatter;
  const std::string got = formatter.FormatDoubleBySignificantDigits(value, n);
  fuzz::expect(got == format_reference::ref_format(value, n), "formatted text equals the exact reference");
  return 0;
}
