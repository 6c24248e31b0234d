// Container searches and the sequence matcher against plain references:
// FirstEqualLarger/FirstLarger against std::lower_bound/upper_bound on
// sorted lists (and only in-range results on unsorted ones), and
// TSequenceMatcher::FindAll against a brute-force scan of every alignment.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzInput.hpp"
#include "qorvan/Container.hpp"
#include "qorvan/KMPMatch.hpp"

namespace km = qorvan::KMPMatch;
using qorvan::Container::TIntListExt;

namespace {

// An unsorted list gets only the range check. A sorted one must also agree with the standard
// searches run from the same start, which may lie up to two places past the end.
void searches(fuzz::Input& in) {
  TIntListExt list;
  std::vector<std::int32_t> items;
  const auto n = in.Below(40);
  for (std::uint32_t i = 0; i < n; ++i) items.push_back(in.Take<std::int8_t>());
  const bool sorted = in.Below(4) != 0;
  if (sorted) std::sort(items.begin(), items.end());
  for (const std::int32_t v : items) list.Add(v);
  const std::int32_t value = in.Take<std::int8_t>();
  const auto start = static_cast<std::int32_t>(in.Below(n + 3));
  const std::int32_t eq = list.FirstEqualLarger(value, start);
  const std::int32_t gt = list.FirstLarger(value, start);
  const auto count = static_cast<std::int32_t>(items.size());
  fuzz::expect(eq >= -1 && eq < count && gt >= -1 && gt < count, "search result in range");
  if (!sorted) return;
  const auto from = items.begin() + std::min(start, count);
  const auto lb = std::lower_bound(from, items.end(), value);
  const auto ub = std::upper_bound(from, items.end(), value);
  // Offsets count from the front of the list, not from start. In 2, 5, 5, 9 with value 5 and start
  // 2, the lower bound is index 2 and the upper bound index 3.
  fuzz::expect(eq == (lb == items.end() ? -1 : static_cast<std::int32_t>(lb - items.begin())),
               "FirstEqualLarger is the lower bound");
  fuzz::expect(gt == (ub == items.end() ? -1 : static_cast<std::int32_t>(ub - items.begin())),
               "FirstLarger is the upper bound");
}

// Values from a small grid, so that differences land exactly on the
// tolerances as often as off them.
double grid(fuzz::Input& in) {
  const auto k = in.Take<std::int8_t>();
  // Without this test -128 would give 0, since it is a multiple of 16. The other bytes give
  // quarter steps from -3.75 to 3.75, which a double holds exactly.
  if (k == -128) return std::nan("");
  return static_cast<double>(k % 16) * 0.25;
}

void matcher(fuzz::Input& in) {
  const bool three = in.Below(2) != 0;
  std::vector<std::unique_ptr<km::TKMPInterface>> owned;
  // The tuples live in owned, so the raw pointers stay good when that vector grows.
  const auto make = [&]() -> const km::TKMPInterface* {
    if (three) {
      owned.push_back(std::make_unique<km::TKMPTuple3>(grid(in), grid(in) * 0.01, grid(in) * 0.01));
    } else {
      owned.push_back(std::make_unique<km::TKMPTuple2>(grid(in), grid(in) * 0.01));
    }
    return owned.back().get();
  };
  std::vector<const km::TKMPInterface*> pattern, text;
  const auto m = in.Below(6);
  const auto n = in.Below(24);
  for (std::uint32_t i = 0; i < m; ++i) pattern.push_back(make());
  for (std::uint32_t i = 0; i < n; ++i) text.push_back(make());
  const double err = static_cast<double>(in.Below(5)) * 0.25;
  km::TSequenceMatchOptions options;
  options.Cyclic = in.Below(2) != 0;
  options.AlsoReversed = in.Below(2) != 0;

  const std::vector<km::TSequenceMatch> got = km::TSequenceMatcher::FindAll(pattern, text, err, options);

  std::vector<km::TSequenceMatch> want;
  // This guard also keeps n - m and n - 1 from wrapping below zero in unsigned arithmetic.
  if (m > 0 && m <= n) {
    // With n = 5 and m = 3 the last start is 2, or 4 when cyclic, where the pattern meets text
    // items 4, 0 and 1.
    const std::uint32_t last = options.Cyclic ? n - 1 : n - m;
    for (std::uint32_t p = 0; p <= last; ++p) {
      // The vectors are compared in order, so at one position the forward match must come before
      // the reversed one. A pattern that reads the same both ways yields both.
      for (int reversed = 0; reversed < (options.AlsoReversed ? 2 : 1); ++reversed) {
        bool all = true;
        for (std::uint32_t j = 0; j < m && all; ++j) {
          const km::TKMPInterface* q = pattern[reversed ? m - 1 - j : j];
          all = q->Equals(*text[(p + j) % n], err);
        }
        if (all) want.push_back({static_cast<std::int32_t>(p), reversed == 1});
      }
    }
  }
  fuzz::expect(got == want, "FindAll equals the brute-force scan");
}

}  // namespace

// The first draw picks the test and the rest of the input feeds it. No state outlives the call, so
// runs do not affect each other.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  fuzz::Input in(AData, ASize);
  if (in.Below(2) == 0) {
    searches(in);
  } else {
    matcher(in);
  }
  return 0;
}
