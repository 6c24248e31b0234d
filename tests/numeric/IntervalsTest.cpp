/*
 * Checks interval sets, stored as a flat list of boundaries with start and end by turns, under
 * union, intersection, difference and the query methods. Fixed tables pin the exact output lists,
 * including which touching members are merged and which stay apart. Random sets are then judged in
 * two ways: by asking of single points whether they belong, which needs no knowledge of the
 * algorithm, and by comparing item by item with a plain two-cursor sweep. Malformed operands go
 * through the same sweep, so it also fixes how unordered items and NaN come out. The generators
 * have fixed seeds, so a failing round can be repeated.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <random>
#include <vector>

#include "qorvan/CADUtils.hpp"

namespace {

using qorvan::CADUtils::TIntervals;
using V = std::vector<double>;

// Writes Values directly instead of going through the two-argument constructor, so a test can set
// up several members at once, and also odd counts or unordered items.
TIntervals set_of(V AValues) {
  TIntervals s;
  s.Values = std::move(AValues);
  return s;
}

TEST(TIntervals, OperatorTable) {
  struct Case { V Left, Right, Or, And, Sub; const char* Why; };
  // Sub is Left minus Right. The lists are compared, not the point sets they cover, so {0, 1, 1,
  // 2} and {0, 2} count as different results.
  const Case cases[] = {
      {{0, 1}, {1, 2}, {0, 2}, {1, 1}, {0, 1}, "touching"},
      {{1, 2}, {0, 1}, {0, 2}, {1, 1}, {1, 2}, "touching, other side"},
      {{0, 1}, {0, 2}, {0, 2}, {0, 1}, {}, "shared start"},
      {{0, 2}, {0, 1}, {0, 2}, {0, 1}, {1, 2}, "shared start, larger left"},
      {{0, 3}, {1, 2}, {0, 3}, {1, 2}, {0, 1, 2, 3}, "hole"},
      {{0, 10}, {1, 2, 3, 4, 5, 6}, {0, 10}, {1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4, 5, 6, 10},
       "several holes"},
      {{0, 1, 3, 4}, {0.5, 3.5}, {0, 4}, {0.5, 1, 3, 3.5}, {0, 0.5, 3.5, 4}, "bridge"},
      {{0, 1, 1, 2}, {}, {0, 1, 1, 2}, {}, {0, 1, 1, 2}, "touching members stay apart"},
      {{}, {0, 1}, {0, 1}, {}, {}, "empty left"},
      {{}, {}, {}, {}, {}, "both empty"},
      {{1, 1}, {0, 2}, {0, 2}, {1, 1}, {}, "point inside"},
      {{0, 2}, {1, 1}, {0, 2}, {1, 1}, {0, 1, 1, 2}, "removing a point keeps the closure"},
      // Touching Right intervals are one covered stretch: nothing of Left
      // may survive at their seams.
      {{1, 2}, {0, 1, 1, 2, 2, 3}, {0, 2, 2, 3}, {1, 1, 1, 2}, {}, "seams cover all"},
      {{1, 3}, {0, 1, 1, 2}, {0, 3}, {1, 1, 1, 2}, {2, 3}, "seam at a Left start"},
      {{0, 3}, {1, 2, 2, 2.5}, {0, 3}, {1, 2, 2, 2.5}, {0, 1, 2.5, 3}, "seam inside Left"},
      {{0, 2}, {1, 1, 1, 1, 1, 3}, {0, 3}, {1, 1, 1, 1, 1, 2}, {0, 1}, "chained seams"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    const TIntervals l = set_of(c.Left);
    const TIntervals r = set_of(c.Right);
    EXPECT_EQ((l | r).Values, c.Or);
    EXPECT_EQ((l & r).Values, c.And);
    EXPECT_EQ((l - r).Values, c.Sub);
    EXPECT_EQ(TIntervals::op_LogicalOr(l, r), l | r);
    EXPECT_EQ(TIntervals::op_LogicalAnd(l, r), l & r);
    EXPECT_EQ(TIntervals::op_Subtraction(l, r), l - r);
  }
}

TEST(TIntervals, Queries) {
  const TIntervals s = set_of({0, 1, 3, 4});
  EXPECT_TRUE(s.Contains(0.5, 0.1));
  EXPECT_TRUE(s.Contains(1.05, 0.1)) << "within the tolerance of an end";
  EXPECT_FALSE(s.Contains(2, 0.1));
  EXPECT_FALSE(s.Contains(5, 0.1));
  EXPECT_TRUE(s.Contains(3.5, 0.0));
  // With no boundary to be near to, even a huge tolerance must not make an empty set contain a
  // point.
  EXPECT_FALSE(TIntervals().Contains(0, 1e9));

  EXPECT_TRUE(TIntervals(0, 1).DoesIntersect(TIntervals(1, 2)));
  EXPECT_TRUE(TIntervals(1, 2).DoesIntersect(TIntervals(0, 1)));
  EXPECT_FALSE(TIntervals(0, 1).DoesIntersect(TIntervals(1.0001, 2)));
  EXPECT_FALSE(TIntervals(0, 1).DoesIntersect(TIntervals()));
  EXPECT_FALSE(TIntervals().DoesIntersect(TIntervals(0, 1)));
  // 1.5 to 2 falls in the gap between 1 and 3, so the answer has to come from the second members,
  // where 3.9 lies before 4. The next line moves that start to 4.1 and nothing meets.
  EXPECT_TRUE(s.DoesIntersect(set_of({1.5, 2, 3.9, 5})));
  EXPECT_FALSE(s.DoesIntersect(set_of({1.5, 2, 4.1, 5})));

  EXPECT_TRUE(set_of({1, 1, 2, 2.0000001}).IsLengthZero(1e-6));
  EXPECT_FALSE(set_of({1, 1, 2, 3}).IsLengthZero(1e-6));
  EXPECT_TRUE(TIntervals().IsLengthZero(1e-6));
  EXPECT_TRUE(TIntervals::Create(2, 1).IsLengthZero(1e-6)) << "reversed interval";
  EXPECT_EQ(TIntervals::Create(2, 1).Values, (V{2, 1})) << "stored without a check";

  TIntervals c(0, 1);
  EXPECT_FALSE(c.IsEmpty());
  c.Clear();
  EXPECT_TRUE(c.IsEmpty());
  EXPECT_TRUE((TIntervals(0, 1) & TIntervals(2, 3)).IsEmpty());
  TIntervals copy = s;
  copy.Values[0] = -1;
  EXPECT_EQ(s.Values[0], 0.0) << "a copy owns its boundaries";
}

// The sweep as the design states it, one boundary per step, with the seam
// rule for `-`: the reference the fast loop must match item for item.
enum class Op { kOr, kAnd, kSub };

// Merges both lists in ascending order and keeps a boundary only where the result changes. For {0,
// 3} minus {1, 2}: 0 is written outside R, 1 and 2 are written because they lie inside L, and 3 is
// written outside R again, which gives {0, 1, 2, 3}.
V reference_sweep(const V& L, const V& R, Op op) {
  V out;
  out.reserve(L.size() + R.size());
  std::size_t k = 0;
  std::size_t i = 0;
  // Each flag flips when a boundary of its operand is taken, so it tells whether the sweep is
  // inside that operand. Both start outside.
  bool in_l = false;
  bool in_r = false;
  while (k < L.size() || i < R.size()) {
    bool take_left;
    // On equal values the right boundary goes first unless the sweep is inside R. For {0, 1} and
    // {1, 2} R therefore opens at 1 before L closes: union writes neither 1 and gives {0, 2},
    // intersection writes both and gives {1, 1}. A NaN fails both comparisons and is handled as a
    // tie, so the order of these tests matters for malformed input.
    if (i >= R.size()) take_left = true;
    else if (k >= L.size()) take_left = false;
    else if (R[i] > L[k]) take_left = true;
    else if (R[i] < L[k]) take_left = false;
    else take_left = in_r;
    if (take_left) {
      const bool write = op == Op::kAnd ? in_r : !in_r;
      if (write) out.push_back(L[k]);
      in_l = !in_l;
      ++k;
    } else {
      // R closes and reopens at the same value, so both boundaries are skipped and in_r stays
      // true. For {1, 3} minus {0, 1, 1, 2} this gives {2, 3}; without the skip the seam would
      // leave a stray point, {1, 1, 2, 3}.
      if (op == Op::kSub && in_r && i + 1 < R.size() && R[i + 1] == R[i]) {
        i += 2;
        continue;
      }
      const bool write = op == Op::kOr ? !in_l : in_l;
      if (write) out.push_back(R[i]);
      in_r = !in_r;
      ++i;
    }
  }
  return out;
}

// Random sets on an integer grid: touching members and zero-length
// intervals are frequent, and so are boundaries shared by both operands.
V random_set(std::mt19937& AGen, int ACount, int AMaxGap) {
  V v;
  int pos = static_cast<int>(AGen() % 3);
  for (int n = 0; n < ACount; ++n) {
    const int len = static_cast<int>(AGen() % 4);
    v.push_back(pos);
    v.push_back(pos + len);
    // The gap may be 0, which makes the next member start where this one ends. Gaps and lengths
    // are never negative, so the list stays in order.
    pos += len + static_cast<int>(AGen() % static_cast<unsigned>(AMaxGap + 1));
  }
  return v;
}

bool member(const V& AValues, double p) {
  for (std::size_t m = 0; m + 1 < AValues.size(); m += 2) {
    if (AValues[m] <= p && p <= AValues[m + 1]) return true;
  }
  return false;
}

// Item-by-item equality in which NaN matches NaN.
bool same_items(const V& A, const V& B) {
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i) {
    // NaN is the one value that differs from itself, so the second half accepts a pair of NaNs.
    if (!(A[i] == B[i] || (A[i] != A[i] && B[i] != B[i]))) return false;
  }
  return true;
}

bool well_formed(const V& AValues) {
  if (AValues.size() % 2 != 0) return false;
  for (std::size_t i = 1; i < AValues.size(); ++i) {
    // Equal neighbours pass, since zero-length and touching members are valid.
    if (AValues[i] < AValues[i - 1]) return false;
  }
  return true;
}

TEST(TIntervals, AgreesWithPointMembership) {
  // Every point of the half-grid, boundaries included: union and
  // intersection of closed sets are closed, and `-` gives the closure of
  // the difference (a grid point belongs to it when the difference holds it
  // or an open unit segment next to it).
  std::mt19937 gen(1);
  for (int round = 0; round < 3000; ++round) {
    const V l = random_set(gen, 1 + static_cast<int>(gen() % 5), 2);
    const V r = random_set(gen, static_cast<int>(gen() % 5), 2);
    const V u = (set_of(l) | set_of(r)).Values;
    const V a = (set_of(l) & set_of(r)).Values;
    const V d = (set_of(l) - set_of(r)).Values;
    ASSERT_TRUE(well_formed(u) && well_formed(a) && well_formed(d));
    const auto diff = [&](double p) { return member(l, p) && !member(r, p); };
    // Points run from -1 to 30. The largest boundary possible is 2 + 5 * 3 + 4 * 2 = 25, so larger
    // sets would need a longer range here.
    for (int h = -2; h <= 60; ++h) {
      const double p = h / 2.0;
      const bool integer = h % 2 == 0;
      // Boundaries are integers, so a half point speaks for the whole open segment around it. For
      // {0, 2} minus {1, 1} the point 1 is not in the difference, but 0.5 is, so the closure holds
      // 1.
      const bool closure = diff(p) || (integer && (diff(p - 0.5) || diff(p + 0.5)));
      ASSERT_EQ(member(u, p), member(l, p) || member(r, p)) << "or at " << p;
      ASSERT_EQ(member(a, p), member(l, p) && member(r, p)) << "and at " << p;
      ASSERT_EQ(member(d, p), closure) << "- at " << p;
    }
  }
}

TEST(TIntervals, MatchesTheReferenceSweep) {
  std::mt19937 gen(2);
  for (int round = 0; round < 300; ++round) {
    const int n = 1 + static_cast<int>(gen() % 2000);
    const V l = random_set(gen, n, 3);
    const V r = random_set(gen, static_cast<int>(gen() % 2000), 3);
    ASSERT_EQ((set_of(l) | set_of(r)).Values, reference_sweep(l, r, Op::kOr));
    ASSERT_EQ((set_of(l) & set_of(r)).Values, reference_sweep(l, r, Op::kAnd));
    ASSERT_EQ((set_of(l) - set_of(r)).Values, reference_sweep(l, r, Op::kSub));
    // Difference is not symmetric, so the swapped order is swept too; r may be empty, l never is.
    ASSERT_EQ((set_of(r) - set_of(l)).Values, reference_sweep(r, l, Op::kSub));
  }
}

TEST(TIntervals, BrokenOperandsStayInsideTheirValues) {
  // Odd counts, unordered items and NaN: results are unspecified, but every
  // operation must stay inside the vectors (checked under the sanitizers)
  // and the operators write at most nL + nR items.
  std::mt19937 gen(3);
  std::uniform_real_distribution<double> any(-5, 5);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int round = 0; round < 2000; ++round) {
    V l(gen() % 6);
    V r(gen() % 6);
    for (double& x : l) x = gen() % 9 == 0 ? nan : any(gen);
    for (double& x : r) x = gen() % 9 == 0 ? nan : any(gen);
    const TIntervals a = set_of(l);
    const TIntervals b = set_of(r);
    EXPECT_LE((a | b).Values.size(), l.size() + r.size());
    EXPECT_LE((a & b).Values.size(), l.size() + r.size());
    EXPECT_LE((a - b).Values.size(), l.size() + r.size());
    // A plain vector comparison would fail on any NaN in the output, hence same_items.
    EXPECT_TRUE(same_items((a | b).Values, reference_sweep(l, r, Op::kOr)));
    EXPECT_TRUE(same_items((a & b).Values, reference_sweep(l, r, Op::kAnd)));
    EXPECT_TRUE(same_items((a - b).Values, reference_sweep(l, r, Op::kSub)));
    (void)a.Contains(0, 0.1);
    (void)a.IsLengthZero(0.1);
    (void)a.DoesIntersect(b);
  }
}

}  // namespace
