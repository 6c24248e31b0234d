// TMathUtils and TIntervals on arbitrary inputs: interval operators against
// point membership on valid sets and bounded output on invalid ones, the
// double CycInc against its literal loop, the integer forms against plain
// arithmetic, and every other helper for defined results (no undefined
// behaviour, no hang, only the documented errors).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "FuzzInput.hpp"
#include "qorvan/CADUtils.hpp"

using qorvan::CADUtils::EParamError;
using qorvan::CADUtils::TIntervals;
using M = qorvan::CADUtils::TMathUtils;
using V = std::vector<double>;

namespace {

// Takes the boundaries as they are, with no sorting or pairing, so that broken operands reach the
// operators unchanged.
TIntervals set_of(const V& AValues) {
  TIntervals out;
  out.Values = AValues;
  return out;
}

// Reads the values as closed intervals, lower ends at even indexes. In {1, 3, 5, 5} both 3 and 5
// are members but 4 is not. An unpaired last value is ignored.
bool member(const V& AValues, double p) {
  for (std::size_t m = 0; m + 1 < AValues.size(); m += 2) {
    if (AValues[m] <= p && p <= AValues[m + 1]) return true;
  }
  return false;
}

// Builds valid sets of up to five intervals with whole-number ends in ascending order. A length of
// 0 gives a single point and a gap of 0 makes neighbours touch, as in {1, 3, 3, 3}. The largest
// possible end is 2 + 5 * 3 + 4 * 2 = 25.
V grid_set(fuzz::Input& in) {
  V v;
  int pos = static_cast<int>(in.Below(3));
  const auto count = in.Below(6);
  for (std::uint32_t n = 0; n < count; ++n) {
    const int len = static_cast<int>(in.Below(4));
    v.push_back(pos);
    v.push_back(pos + len);
    pos += len + static_cast<int>(in.Below(3));
  }
  return v;
}

void intervals(fuzz::Input& in) {
  if (in.Below(4) == 0) {
    // Broken operands: anything goes, but nothing outside the vectors and
    // at most nL + nR boundaries out.
    V l(in.Below(7)), r(in.Below(7));
    for (double& x : l) x = in.Take<double>();
    for (double& x : r) x = in.Take<double>();
    const TIntervals a = set_of(l), b = set_of(r);
    for (const TIntervals& out : {a | b, a & b, a - b}) {
      fuzz::expect(out.Values.size() <= l.size() + r.size(), "output bounded by nL + nR");
    }
    (void)a.Contains(in.Take<double>(), in.Take<double>());
    (void)a.IsLengthZero(in.Take<double>());
    (void)a.DoesIntersect(b);
    return;
  }
  const V l = grid_set(in), r = grid_set(in);
  const TIntervals a = set_of(l), b = set_of(r);
  const V u = (a | b).Values, x = (a & b).Values, d = (a - b).Values;
  const auto diff = [&](double p) { return member(l, p) && !member(r, p); };
  // Ends are whole numbers, so membership can change only there. Testing whole numbers and the
  // midpoints between them, from -1 to 40, therefore covers the full span of the sets. Longer sets
  // from grid_set would need a higher limit here.
  for (int h = -2; h <= 80; ++h) {
    const double p = h / 2.0;
    // Cutting a closed interval out leaves open ends, which the result closes again. For {0, 4}
    // minus {1, 2}, point 1 is in the right set, but its neighbour 0.5 is in the difference, so 1
    // must belong to the result {0, 1, 2, 4}. Midpoints need no such look at their neighbours.
    const bool closure = diff(p) || (h % 2 == 0 && (diff(p - 0.5) || diff(p + 0.5)));
    fuzz::expect(member(u, p) == (member(l, p) || member(r, p)), "union membership");
    fuzz::expect(member(x, p) == (member(l, p) && member(r, p)), "intersection membership");
    fuzz::expect(member(d, p) == closure, "difference is the closure of the set difference");
  }
  for (const V* s : {&u, &x, &d}) {
    fuzz::expect(s->size() % 2 == 0 && std::is_sorted(s->begin(), s->end()), "result well formed");
  }
  // Sharing a single end point counts as intersecting, because the intervals are closed.
  bool any_common = false;
  for (int h = -2; h <= 80; ++h) any_common = any_common || (member(l, h / 2.0) && member(r, h / 2.0));
  fuzz::expect(a.DoesIntersect(b) == any_common, "DoesIntersect");
}

void cyclic(fuzz::Input& in) {
  const auto base = in.Take<std::int32_t>();
  const auto add = in.Take<std::int32_t>();
  const auto sum = in.Take<std::int32_t>();
  if (sum <= 0) {
    try {
      (void)M::CycInc(base, add, sum);
      fuzz::fail("integer CycInc accepted Sum <= 0");
    } catch (const EParamError&) {
    }
  } else {
    // The unsigned addition wraps where a signed one would be undefined. Widening to 64 bits then
    // leaves room for adding sum to the remainder. For 2147483647 + 1 and sum 7, x is -2147483648,
    // its remainder is -2, and the expected result is 5.
    const std::int64_t x = static_cast<std::int32_t>(static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(add));
    const std::int64_t want = ((x % sum) + sum) % sum;
    fuzz::expect(M::CycInc(base, add, sum) == want, "integer CycInc is the floor remainder");
  }
  const double b = in.Take<double>(), a = in.Take<double>(), s = in.Take<double>();
  double got = 0;
  try {
    got = M::CycInc(b, a, s);
  } catch (const EParamError&) {
    return;  // Sum <= 0, or a sum no step can change
  }
  // The literal loop, when it is short enough to run here.
  double x = b + a;
  // The negated test also turns away a NaN period. The quotient limits the loops to about 100000
  // steps.
  if (!(s > 0) || !std::isfinite(x) || std::fabs(x) / s > 1e5) return;
  while (x < 0) x += s;
  while (x >= s) x -= s;
  // Equality is exact, rounding included: -1e-20 with period 1 rounds up to 1 in the first loop
  // and drops to 0 in the second. An infinite period with a negative sum ends as infinity minus
  // infinity, hence the NaN case.
  fuzz::expect(got == x || (std::isnan(got) && std::isnan(x)), "double CycInc equals the loop");
}

// Accepts a normal return or either of these two errors. Other exceptions pass through to the
// caller.
template <typename Fn>
void defined(Fn&& AFn) {
  try {
    AFn();
  } catch (const EParamError&) {
  } catch (const qorvan::rtl::EInvalidOp&) {
  }
}

void helpers(fuzz::Input& in) {
  const double v = in.Take<double>(), l = in.Take<double>(), r = in.Take<double>(),
               t = in.Take<double>();
  const auto deg = in.Take<std::int32_t>();
  const std::int32_t nd = M::NormDeg(deg);
  fuzz::expect(nd >= 0 && nd < 360, "integer NormDeg in 0..359");
  // A negative value so small that Value / period underflows to zero keeps
  // its sign: the floor or ceiling is 0, so the design's step returns it
  // unchanged.
  const bool underflows = v < 0 && v > -1e-300;
  defined([&] {
    const double y = M::NormDeg(v);
    // The upper end is allowed because 360 plus a tiny negative value such as -1e-20 rounds to 360
    // itself.
    fuzz::expect(std::isnan(y) || (y >= 0 && y <= 360) || (underflows && y == v),
                 "NormDeg in [0, 360]");
  });
  defined([&] {
    const double y = M::NormRad(v);
    fuzz::expect(std::isnan(y) || (y >= 0 && y <= M::kTwoPi) || (underflows && y == v),
                 "NormRad in [0, 2pi]");
  });
  defined([&] {
    const double y = M::FitToCircleRange(v);
    fuzz::expect(std::isnan(y) || (y >= 0 && y <= M::kTwoPi) || (underflows && y == v),
                 "FitToCircleRange in [0, 2pi]");
  });
  // The remainder keeps the sign of deg, so the second argument runs from -8 to 8, zero and
  // negatives included.
  defined([&] { (void)M::CalcRoot(v, static_cast<std::int32_t>(deg % 9)); });
  (void)M::IsInRange(v, l, r, deg & 1, deg & 2);
  (void)M::IsInFloatRange(v, l, r, deg & 1, deg & 2, t);
  (void)M::IsInCircleRange(v, l, r);
  (void)M::IsInFloatCircleRange(v, l, r, t);
  (void)M::DistToRange(v, l, r, t);
  (void)M::RangeOverlap(v, l, r, t);
  (void)M::CycDist(v, l, r, t);
  (void)M::CycForwardDist(v, l, r, t);
  double r1 = 0, r2 = 0, r3 = 0;
  (void)M::CalcQuadraticEquation(v, l, r, r1, r2);
  const std::int32_t roots = M::CalcCubicEquation(v, l, r, t, r1, r2, r3);
  fuzz::expect(roots >= 0 && roots <= 3, "cubic root count");
}

void statistics(fuzz::Input& in) {
  qorvan::rtl::TList<std::int32_t> ints;
  const auto n = in.Below(12);
  // Summed unsigned so that overflow wraps modulo 2^32 instead of being undefined. 2147483647 and
  // 1 must give -2147483648, and an empty list 0.
  std::uint32_t wrapped = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    const auto x = in.Take<std::int32_t>();
    ints.Add(x);
    wrapped += static_cast<std::uint32_t>(x);
  }
  fuzz::expect(M::Sum(ints) == static_cast<std::int32_t>(wrapped), "32-bit Sum wraps");
  if (n == 0) {
    // Max has to throw here, as a normal return runs on into fail.
    defined([&] { (void)M::Max(ints); fuzz::fail("Max of an empty list"); });
    return;
  }
  fuzz::expect(M::Max(ints) == *std::max_element(ints.begin(), ints.end()), "Max");
  fuzz::expect(M::Min(ints) == *std::min_element(ints.begin(), ints.end()), "Min");
  qorvan::rtl::TList<double> xs, ys;
  for (std::uint32_t i = 0; i < n; ++i) {
    xs.Add(in.Take<double>());
    ys.Add(in.Take<double>());
  }
  (void)M::Max(xs);
  (void)M::Mean(xs);
  (void)M::Cov(xs, ys, M::Mean(xs), M::Mean(ys));
  const double lo = in.Take<double>(), hi = in.Take<double>();
  defined([&] {
    const double x = M::RandomDouble(lo, hi);
    // Written as a negation so that a NaN result or bound passes, which x <= hi would reject.
    fuzz::expect(!(x > hi), "RandomDouble never above End_");
  });
}

}  // namespace

// The first draw picks one of four tests, the default taking the value 3.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  fuzz::Input in(AData, ASize);
  switch (in.Below(4)) {
    case 0: intervals(in); break;
    case 1: cyclic(in); break;
    case 2: helpers(in); break;
    default: statistics(in); break;
  }
  return 0;
}
