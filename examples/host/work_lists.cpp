// List helpers and sorted-list searches (unit Container), match elements and
// the sequence matcher (unit KMPMatch), called across the module boundary.
#include <string>
#include <vector>

#include "Work.hpp"
#include "qorvan/Container.hpp"
#include "qorvan/KMPMatch.hpp"

namespace host {

// Exercises the list helpers, the searches in sorted lists and the sequence matcher, with inputs
// placed on boundaries: null lists, an empty list, a negative start, a difference equal to the
// tolerance. The matcher part runs one pattern over the same elements twice, first with default
// options and then with both options on, so that only the options explain the different results.
void work_lists() {
  using namespace qorvan::Container;
  section("list helpers and sorted-list searches");
  const auto order = TListUtils::CreateOrderList(3);
  check(order->Count() == 3 && (*order)[2] == 2, "CreateOrderList(3) holds 0, 1, 2");
  check(TListUtils::CreateFalseList(0)->Count() == 0, "CreateFalseList(0) is empty");
  check(TListUtils::Equals(nullptr, nullptr) && !TListUtils::Equals(nullptr, order.get()),
        "Equals: two nulls equal, null and a list not");
  const TIntListExt ints{1, 3, 3, 5};
  // The first element not below 3 is at index 1 and the first above 3 is the 5 at index 3, so the
  // elements equal to 3 fill the indexes from 1 up to but not including 3.
  check(ints.FirstEqualLarger(3, 0) == 1 && ints.FirstLarger(3, 0) == 3,
        "TIntListExt [1, 3, 3, 5]: bounds of 3 are 1 and 3");
  const TDoubleListExt doubles{0.5, 1.0};
  // No element qualifies, which is reported as -1 and not as the list's length.
  check(doubles.FirstLarger(1.0, 0) == -1, "TDoubleListExt: 1.0 is not larger than 1.0");
  try {
    (void)ints.FirstEqualLarger(1, -1);
    check(false, "negative Start raises");
  } catch (const qorvan::rtl::EArgumentOutOfRangeException& e) {
    check(std::string(e.what()) == "Argument out of range", "negative Start raises out of range");
  }

  using namespace qorvan::KMPMatch;
  section("match elements and the sequence matcher");
  check(TKMPTuple2(100, 0).Equals(TKMPTuple2(100.5, 0), 0.5), "Tuple2: length difference = Err passes");
  // Equals is not symmetric: the same pair fails with the length-2 tuple as receiver and passes
  // with the length-10 one, though the lengths differ by 8 in both orders, within Err = 10.
  check(!TKMPTuple2(2, 0).Equals(TKMPTuple2(10, 0.01), 10) &&
            TKMPTuple2(10, 0.01).Equals(TKMPTuple2(2, 0), 10),
        "Tuple2: the receiver's length sets the angular tolerance");
  check(TKMPTuple3(1, 0, 100).Equals(TKMPTuple3(1, 0, 100.09), 1), "Tuple3: Bul 100 ~ 100.09");
  try {
    (void)TKMPTuple2().Equals(TKMPTuple3(), 1);
    check(false, "Tuple2 against Tuple3 raises");
  } catch (const qorvan::rtl::EInvalidCast& e) {
    check(std::string(e.what()) == "Invalid class typecast", "Tuple2 against Tuple3: invalid cast");
  }
  const TKMPTuple2 a(10, 0), b(20, 0), c(30, 0);
  // The vectors hold plain pointers to a, b and c, which must stay alive while the matcher runs.
  const std::vector<const TKMPInterface*> contour{&b, &c, &a};
  const std::vector<const TKMPInterface*> pattern{&c, &b};
  const auto linear = TSequenceMatcher::FindAll(pattern, contour, 0.1);
  const auto closed = TSequenceMatcher::FindAll(pattern, contour, 0.1, {true, true});
  check(linear.empty(), "pattern [30, 20] not in the open text [20, 30, 10]");
  // Read backwards the pattern is 20, 30, which is how the contour starts, hence position 0 with
  // Reversed set.
  check(closed.size() == 1 && closed[0].Position == 0 && closed[0].Reversed,
        "found reversed at 0 in the closed contour");
}

}  // namespace host
