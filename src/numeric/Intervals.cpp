// Interval sets: membership and intersection tests, and the three set
// operators as one sweep over the boundaries of both operands.
#include "qorvan/numeric/Intervals.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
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
// On real data the side taken is unpredictable, so the loop is branch-free
// but for the rare seam: the chosen value is always stored and the output
// cursor advances by the write flag. The main loop also holds the current
// boundary of each side in registers and loads the following ones ahead,
// so that the chain from one choice to the next does not wait for a load.

inline bool take_left(double l, double r, bool in_r) { return (r > l) | (!(r < l) & in_r); }

template <SetOp Op>
bool writes(bool take_l, bool in_l, bool in_r) {
  if constexpr (Op == SetOp::kOr) return take_l ? !in_r : !in_l;
  if constexpr (Op == SetOp::kAnd) return take_l ? in_r : in_l;
  return take_l ? !in_r : in_l;
}

// take ? a : b through integer masks: a conditional move of doubles tends
// to be compiled into a branch.
inline double select(bool take, double a, double b) {
  const std::uint64_t mask = 0 - static_cast<std::uint64_t>(take);
  return std::bit_cast<double>((std::bit_cast<std::uint64_t>(a) & mask) |
                               (std::bit_cast<std::uint64_t>(b) & ~mask));
}

// True when some Right end equals the next Right start. The sweep is inside
// Right exactly after an odd number of Right boundaries (a seam skips two),
// so the ends are the items at odd indexes.
inline bool has_seam(const std::vector<double>& ARight) {
  bool seam = false;
  for (std::size_t i = 1; i + 1 < ARight.size(); i += 2) seam |= ARight[i] == ARight[i + 1];
  return seam;
}

// ASeams: whether the main loop must look for seams (only `-` with a Right
// operand that has one).
template <SetOp Op, bool ASeams>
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

  // Main loop: both sides have a boundary after the current one.
  if (k + 1 < nl && i + 1 < nr) {
    double l = left[k];
    double r = right[i];
    for (;;) {
      const double l_next = left[k + 1];
      const double r_next = right[i + 1];
      const bool take_l = take_left(l, r, in_r);
      if constexpr (ASeams) {
        if (!take_l & in_r & (r_next == r)) {
          i += 2;
          if (i + 1 >= nr) break;
          r = right[i];
          continue;
        }
      }
      const bool write = writes<Op>(take_l, in_l, in_r);
      o[j] = select(take_l, l, r);
      j += static_cast<std::size_t>(write);
      in_l = in_l != take_l;
      in_r = in_r == take_l;
      k += static_cast<std::size_t>(take_l);
      i += static_cast<std::size_t>(!take_l);
      if (k + 1 >= nl || i + 1 >= nr) break;
      l = select(take_l, l_next, l);
      r = select(take_l, r, r_next);
    }
  }

  // The last boundaries of either side, one at a time.
  while (k < nl && i < nr) {
    const double l = left[k];
    const double r = right[i];
    const bool take_l = take_left(l, r, in_r);
    if constexpr (Op == SetOp::kSub) {
      if (!take_l && in_r && i + 1 < nr && right[i + 1] == r) {
        i += 2;
        continue;
      }
    }
    const bool write = writes<Op>(take_l, in_l, in_r);
    o[j] = select(take_l, l, r);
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
      std::memcpy(o + j, left + k, (nl - k) * sizeof(double));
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
      std::memcpy(o + j, right + i, (nr - i) * sizeof(double));
      j += nr - i;
    }
  }

  // Give back the room when at most half of it was used; the second
  // allocation then costs less than the memory it frees.
  if (j <= out.size() / 2) return std::vector<double>(o, o + j);
  out.resize(j);
  return out;
}

TIntervals make(std::vector<double>&& AValues) {
  TIntervals result;
  result.Values = std::move(AValues);
  return result;
}

}  // namespace

TIntervals TIntervals::op_LogicalOr(const TIntervals& Left, const TIntervals& Right) {
  return make(sweep<SetOp::kOr, false>(Left.Values, Right.Values));
}

TIntervals TIntervals::op_LogicalAnd(const TIntervals& Left, const TIntervals& Right) {
  return make(sweep<SetOp::kAnd, false>(Left.Values, Right.Values));
}

TIntervals TIntervals::op_Subtraction(const TIntervals& Left, const TIntervals& Right) {
  if (has_seam(Right.Values)) return make(sweep<SetOp::kSub, true>(Left.Values, Right.Values));
  return make(sweep<SetOp::kSub, false>(Left.Values, Right.Values));
}

}  // namespace qorvan::CADUtils
