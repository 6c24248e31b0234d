// Interval sets: membership and intersection tests, and the three set
// operators as one sweep over the boundaries of both operands.
#include "qorvan/numeric/Intervals.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "qorvan/rtl/Math.hpp"

namespace qorvan::CADUtils {

bool TIntervals::IsLengthZero(double Tol) const noexcept {
  for (std::size_t m = 0; m + 1 < Values.size(); m += 2) {
    if (rtl::CompareValue(Values[m + 1], Values[m], Tol) > 0) return false;
  }
  return true;
}

bool TIntervals::Contains(double Value, double Tol) const noexcept {
  for (std::size_t i = 0; i < Values.size(); ++i) {
    const std::int32_t c = rtl::CompareValue(Values[i], Value, Tol);
    if (c == 0) return true;
    if (c > 0) return i % 2 == 1;
  }
  return false;
}

bool TIntervals::DoesIntersect(const TIntervals& Other) const noexcept {
  const std::vector<double>& own = Values;
  const std::vector<double>& other = Other.Values;
  // Both cursors point at a start; a lone trailing start has no end to
  // read and ends the walk.
  std::size_t a = 0;
  std::size_t b = 0;
  while (a + 1 < own.size() && b + 1 < other.size()) {
    if (other[b] >= own[a]) {
      if (own[a + 1] >= other[b]) return true;
      a += 2;
    } else {
      if (other[b + 1] >= own[a]) return true;
      b += 2;
    }
  }
  return false;
}

namespace {

enum class SetOp { kOr, kAnd, kSub };

// One sweep over all boundaries in ascending order. A boundary of one side
// is written depending on whether the sweep is inside the other side:
//   or: Left when not inR, Right when not inL
//   and: Left when inR, Right when inL
//   -: Left when not inR, Right when inL
// Equal boundaries: Left first when inR, else Right first; that makes the
// result closed and canonical across the operands. For `-`, a Right end
// equal to the next Right start is a seam inside Right, not a boundary:
// both are skipped, so no stray point is written where touching Right
// intervals cover Left.
//
// The loop is branch-free apart from the rare seam, because on real data
// the side taken is unpredictable: the value is always stored and the
// output cursor advances by the write flag.
template <SetOp Op>
std::vector<double> sweep(const std::vector<double>& ALeft, const std::vector<double>& ARight) {
  const std::size_t nl = ALeft.size();
  const std::size_t nr = ARight.size();
  std::vector<double> out(nl + nr);
  const double* left = ALeft.data();
  const double* right = ARight.data();
  double* o = out.data();
  std::size_t k = 0;
  std::size_t i = 0;
  std::size_t j = 0;
  bool in_l = false;
  bool in_r = false;

  while (k < nl && i < nr) {
    const double l = left[k];
    const double r = right[i];
    const bool take_l = (r > l) | (!(r < l) & in_r);
    if constexpr (Op == SetOp::kSub) {
      const std::size_t next = std::min(i + 1, nr - 1);
      const bool seam = !take_l & in_r & (i + 1 < nr) & (right[next] == r);
      if (seam) {
        i += 2;
        continue;
      }
    }
    bool write;
    if constexpr (Op == SetOp::kOr) {
      write = take_l ? !in_r : !in_l;
    } else if constexpr (Op == SetOp::kAnd) {
      write = take_l ? in_r : in_l;
    } else {
      write = take_l ? !in_r : in_l;
    }
    o[j] = take_l ? l : r;
    j += static_cast<std::size_t>(write);
    in_l = in_l != take_l;
    in_r = in_r == take_l;
    k += static_cast<std::size_t>(take_l);
    i += static_cast<std::size_t>(!take_l);
  }

  // One side is used up; whether the other side's boundaries are written
  // depends only on the finished side's flag, so the rest goes in whole or
  // not at all (but for the seams of a Right rest under `-`).
  if (k < nl) {
    const bool write = Op == SetOp::kAnd ? in_r : !in_r;
    if (write) {
      std::copy(left + k, left + nl, o + j);
      j += nl - k;
    }
  } else if (i < nr) {
    const bool write = Op == SetOp::kOr ? !in_l : in_l;
    if (write && Op == SetOp::kSub) {
      while (i < nr) {
        const double r = right[i];
        if (in_r && i + 1 < nr && right[i + 1] == r) {
          i += 2;
          continue;
        }
        o[j++] = r;
        in_r = !in_r;
        ++i;
      }
    } else if (write) {
      std::copy(right + i, right + nr, o + j);
      j += nr - i;
    }
  }

  out.resize(j);
  // Give back the room when at most half of it was used; the second
  // allocation then costs less than the memory it frees.
  if (j <= out.capacity() / 2) out.shrink_to_fit();
  return out;
}

TIntervals make(std::vector<double>&& AValues) {
  TIntervals result;
  result.Values = std::move(AValues);
  return result;
}

}  // namespace

TIntervals TIntervals::op_LogicalOr(const TIntervals& Left, const TIntervals& Right) {
  return make(sweep<SetOp::kOr>(Left.Values, Right.Values));
}

TIntervals TIntervals::op_LogicalAnd(const TIntervals& Left, const TIntervals& Right) {
  return make(sweep<SetOp::kAnd>(Left.Values, Right.Values));
}

TIntervals TIntervals::op_Subtraction(const TIntervals& Left, const TIntervals& Right) {
  return make(sweep<SetOp::kSub>(Left.Values, Right.Values));
}

}  // namespace qorvan::CADUtils
