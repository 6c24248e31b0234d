// The platform layer against plain models: TList against std::vector under
// arbitrary operations (every out-of-range call must raise and change
// nothing), the wrap helpers against 128-bit arithmetic, and the 32-bit
// floor and ceiling against std::floor/std::ceil.
#include <cmath>
#include <cstdint>
#include <vector>

#include "FuzzInput.hpp"
#include "qorvan/rtl/Rtl.hpp"

namespace rtl = qorvan::rtl;

namespace {

// Returns false when the call completes normally. An exception of another type is not caught here,
// so a wrong error type does not count as a refusal.
template <typename Fn>
bool raises_out_of_range(Fn&& AFn) {
  try {
    AFn();
  } catch (const rtl::EArgumentOutOfRangeException&) {
    return true;
  }
  return false;
}

// Applies each operation to both containers, or requires the list to refuse it when the model's
// size says the arguments are out of range. It stops after 64 steps or when the input runs out.
void list_ops(fuzz::Input& in) {
  rtl::TList<std::int32_t> list;
  std::vector<std::int32_t> model;
  for (int step = 0; step < 64 && !in.Empty(); ++step) {
    const auto op = in.Below(8);
    // The meaning of a and b depends on the operation: a is the new value for Add and an index or
    // start elsewhere, while b serves as value or count.
    const auto a = static_cast<std::int32_t>(in.Take<std::int16_t>());
    const auto b = static_cast<std::int32_t>(in.Take<std::int8_t>());
    const auto n = static_cast<std::int32_t>(model.size());
    switch (op) {
      case 0:
        list.Add(a);
        model.push_back(a);
        break;
      case 1:
        // An index equal to the count is valid here and appends, unlike in Delete and item access.
        if (a >= 0 && a <= n) {
          list.Insert(a, b);
          model.insert(model.begin() + a, b);
        } else {
          fuzz::expect(raises_out_of_range([&] { list.Insert(a, b); }), "Insert range");
        }
        break;
      case 2:
        if (a >= 0 && a < n) {
          list.Delete(a);
          model.erase(model.begin() + a);
        } else {
          fuzz::expect(raises_out_of_range([&] { list.Delete(a); }), "Delete range");
        }
        break;
      case 3:
        // The sum cannot overflow, as a comes from 16 bits and b from 8. With three items, start 1
        // and count 2 is valid, but start 2 and count 2 must raise. A zero count at the very end
        // is valid too.
        if (a >= 0 && b >= 0 && a + b <= n) {
          list.DeleteRange(a, b);
          model.erase(model.begin() + a, model.begin() + a + b);
        } else {
          fuzz::expect(raises_out_of_range([&] { list.DeleteRange(a, b); }), "DeleteRange");
        }
        break;
      case 4:
        if (b >= 0) {
          list.SetCount(b);
          // Growing fills the model with zeros, so the list's new items must be zero as well.
          model.resize(static_cast<std::size_t>(b));
        } else {
          fuzz::expect(raises_out_of_range([&] { list.SetCount(b); }), "SetCount");
        }
        break;
      case 5:
        if (a >= 0 && a < n) {
          fuzz::expect(list[a] == model[static_cast<std::size_t>(a)], "item read");
          list[a] = b;
          model[static_cast<std::size_t>(a)] = b;
        } else {
          fuzz::expect(raises_out_of_range([&] { (void)list[a]; }), "item range");
        }
        break;
      case 6:
        // The lambda is called on the spot and gives the first matching index, or -1 if the value
        // is absent.
        fuzz::expect(list.IndexOf(b) == [&] {
          for (std::size_t i = 0; i < model.size(); ++i)
            if (model[i] == b) return static_cast<std::int32_t>(i);
          return -1;
        }(), "IndexOf");
        break;
      default:
        list.Reverse();
        std::vector<std::int32_t>(model.rbegin(), model.rend()).swap(model);
        break;
    }
    // Runs after refused calls too, which is how a call that raised but still altered the list
    // would show.
    fuzz::expect(list.Vector() == model, "list equals model");
  }
}

void wrap_ops(fuzz::Input& in) {
  const auto a = in.Take<std::int32_t>();
  const auto b = in.Take<std::int32_t>();
  // Keeps the low 32 bits of the exact result. 2147483647 + 1 is 2147483648 in 128 bits and
  // becomes -2147483648.
  const auto wrap32 = [](__int128 v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned __int128>(v)));
  };
  fuzz::expect(rtl::WrapAdd(a, b) == wrap32(__int128{a} + b), "WrapAdd32");
  fuzz::expect(rtl::WrapSub(a, b) == wrap32(__int128{a} - b), "WrapSub32");
  fuzz::expect(rtl::WrapMul(a, b) == wrap32(__int128{a} * b), "WrapMul32");
  // Zero divisors are skipped. -2147483648 / -1 stays in, and its quotient 2147483648 wraps back
  // to -2147483648.
  if (b != 0) fuzz::expect(rtl::WrapDiv(a, b) == wrap32(__int128{a} / b), "WrapDiv32");
  const auto c = in.Take<std::int64_t>();
  const auto d = in.Take<std::int64_t>();
  const auto wrap64 = [](__int128 v) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(static_cast<unsigned __int128>(v)));
  };
  fuzz::expect(rtl::WrapAdd(c, d) == wrap64(__int128{c} + d), "WrapAdd64");
  fuzz::expect(rtl::WrapMul(c, d) == wrap64(__int128{c} * d), "WrapMul64");
  // In 128 bits the lowest 64-bit value modulo -1 is plainly 0, whereas the same 64-bit expression
  // is undefined.
  if (d != 0) fuzz::expect(rtl::WrapMod(c, d) == wrap64(__int128{c} % d), "WrapMod64");
}

void floor_ceil(fuzz::Input& in) {
  const auto x = in.Take<double>();
  const double f = std::floor(x);
  const double c = std::ceil(x);
  // Takes the rounded value, not x: 2147483647.5 has a floor that fits and a ceiling that does
  // not. NaN fails both comparisons and so lands in the branch that must raise.
  const auto fits = [](double v) { return v >= -2147483648.0 && v <= 2147483647.0; };
  const auto raises = [](auto AFn) {
    try {
      (void)AFn();
    } catch (const rtl::EInvalidOp&) {
      return true;
    }
    return false;
  };
  if (fits(f)) {
    fuzz::expect(rtl::Floor(x) == static_cast<std::int32_t>(f), "Floor value");
  } else {
    fuzz::expect(raises([&] { return rtl::Floor(x); }), "Floor out of range must raise");
  }
  if (fits(c)) {
    fuzz::expect(rtl::Ceil(x) == static_cast<std::int32_t>(c), "Ceil value");
  } else {
    fuzz::expect(raises([&] { return rtl::Ceil(x); }), "Ceil out of range must raise");
  }
  const auto y = in.Take<double>();
  const auto e = in.Take<double>();
  const std::int32_t cv = rtl::CompareValue(x, y, e);
  fuzz::expect(cv >= -1 && cv <= 1, "CompareValue range");
  if (!std::isnan(x) && !std::isnan(y) && x != y) {  // equal values with a negative band give +1 both ways
    // Swapping the operands must flip the sign, so a result of 0 has to stay 0.
    fuzz::expect(cv == -rtl::CompareValue(y, x, e), "CompareValue antisymmetric");
  }
}

}  // namespace

// The first draw picks one of three tests, the default taking the value 2.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  fuzz::Input in(AData, ASize);
  switch (in.Below(3)) {
    case 0: list_ops(in); break;
    case 1: wrap_ops(in); break;
    default: floor_ceil(in); break;
  }
  return 0;
}
