// Exact significant-digit text of doubles.
#include <cstdio>
#include <limits>
#include <string>

#include "Work.hpp"
#include "qorvan/CADUtils.hpp"

namespace host {

// Formats a table of doubles chosen for rounding, extreme size, signed zero and NaN, and compares
// the text exactly. The formatter is constructed first because the table sizes checked at the end
// depend on that.
void work_numtext() {
  using qorvan::CADUtils::TDoubleFormatter;
  section("exact decimal text of doubles");
  const TDoubleFormatter formatter;
  struct Row {
    double Value;
    int N;
    const char* Want;
  };
  // 9.95 is stored slightly below its decimal value and so gives 9.9, while 0.125 and -2.5 are
  // exact ties and round away from zero. Negative zero keeps its sign; NaN loses it.
  const Row rows[] = {
      {0.1, 20, "1.0000000000000000555E-1"},
      {9.95, 2, "9.9E0"},
      {0.125, 2, "1.3E-1"},
      {-2.5, 1, "-3.E0"},
      {std::numeric_limits<double>::denorm_min(), 3, "4.94E-324"},
      {std::numeric_limits<double>::max(), 6, "1.79769E308"},
      {-0.0, 4, "-0.0E0"},
      {-std::numeric_limits<double>::quiet_NaN(), 4, "NAN"},
  };
  for (const Row& r : rows) {
    const std::string text = formatter.FormatDoubleBySignificantDigits(r.Value, r.N);
    check(text == r.Want, std::to_string(r.N) + " digits: " + text);
  }
  check(TDoubleFormatter::Pow2()->Count() == 1025 && TDoubleFormatter::Pow5()->Count() == 1077,
        "Pow2 and Pow5 filled by the first construction");
}

}  // namespace host
