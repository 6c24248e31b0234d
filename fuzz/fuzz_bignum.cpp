// The multiplier against schoolbook on operands and thresholds from the
// input: every path (schoolbook, Karatsuba, transforms of 16-, 15- and
// 9-digit coefficients, wrapped lengths, lean and shared sums) on operands
// of up to 400 limbs, random, all nines or with runs of zero limbs. Each
// input also checks A * B + C * D, a square inside a sum of products, a sum
// of five products (Karatsuba's columns spread within the sum),
// and schoolbook itself (rows, blocks, two products in one set of columns)
// against the naive long multiplication of the tests.
#include <cstdint>
#include <limits>
#include <span>

#include "FuzzInput.hpp"
#include "bignum/Naive.hpp"
#include "bignum/Limbs.hpp"
#include "bignum/Multiplier.hpp"

namespace bn = qorvan::bignum_internal;

namespace {

bn::Limbs operand(fuzz::Input& in) {
  const std::uint32_t length = in.Below(401);
  const std::uint32_t kind = in.Below(4);
  bn::Limbs r(length);
  std::uint64_t state = in.Take<std::uint64_t>() | 1;  // a xorshift stream seeded by the input
  for (std::size_t i = 0; i < r.size(); ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    switch (kind) {
      case 0: r[i] = static_cast<std::uint32_t>(state % bn::kLimbBase); break;
      case 1: r[i] = bn::kLimbBase - 1; break;
      case 2: r[i] = (state & 3) == 0 ? static_cast<std::uint32_t>(state % bn::kLimbBase) : 0; break;
      default: r[i] = in.Empty() ? 1 : in.Below(bn::kLimbBase); break;
    }
  }
  bn::trim(r);
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  fuzz::Input in(AData, ASize);
  constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  bn::Thresholds bounds;
  bounds.SchoolbookLimbs = in.Below(2) == 0 ? in.Below(48) : in.Below(160);
  bounds.KaratsubaLimbs = in.Below(2) == 0 ? in.Below(400) : kNone;
  const std::uint32_t coefficients = in.Below(3);  // 16, 15 or 9 digits
  bounds.DenseUpToLimbs = coefficients == 0 ? bn::kMaxDenseLimbs : 0;
  bounds.WideUpToLimbs = coefficients == 2 ? 0 : bn::kMaxWideLimbs;
  bounds.LeanFrom = in.Below(4) == 0 ? std::size_t{1} << in.Below(12) : bounds.LeanFrom;
  bounds.ShareFromLimbs = in.Below(400);
  bn::Multiplier multiplier(bounds);
  const bn::Limbs a = operand(in);
  const bn::Limbs b = operand(in);
  const bn::Limbs c = operand(in);
  const bn::Limbs d = operand(in);
  const bn::Limbs ab = bn::mul_schoolbook(a, b);
  const bn::Limbs cd = bn::mul_schoolbook(c, d);
  fuzz::expect(ab == bignum_test::naive_product(a, b), "schoolbook A * B equals long multiplication");
  fuzz::expect(cd == bignum_test::naive_product(c, d), "schoolbook C * D equals long multiplication");
  fuzz::expect(bn::mul_add_schoolbook(a, b, c, d) == bignum_test::naive_sum(ab, cd),
               "schoolbook A * B + C * D equals long multiplication");
  fuzz::expect(multiplier.mul(a, b) == ab, "A * B equals schoolbook");
  fuzz::expect(multiplier.mul(a, a) == bn::mul_schoolbook(a, a), "A * A equals schoolbook");
  fuzz::expect(multiplier.mul_add(a, b, c, d) == bn::add(ab, cd), "A * B + C * D equals schoolbook");
  const bn::Limbs* const operands[4] = {&a, &b, &c, &d};
  const bn::Product first[2] = {{0, 1}, {2, 2}};
  const bn::Product second[1] = {{1, 3}};
  const bn::Sum sums[2] = {first, second};
  bn::Limbs r[2];
  multiplier.mul_sums(operands, sums, r);
  fuzz::expect(r[0] == bn::add(ab, bn::mul_schoolbook(c, c)), "A * B + C * C equals schoolbook");
  fuzz::expect(r[1] == bn::mul_schoolbook(b, d), "B * D equals schoolbook");
  const bn::Product five[5] = {{0, 1}, {2, 3}, {1, 2}, {3, 0}, {0, 2}};
  const bn::Sum one[1] = {five};
  bn::Limbs s[1];
  multiplier.mul_sums(operands, one, s);
  const bn::Limbs want = bn::add(bn::add(bn::add(ab, cd), bn::add(bn::mul_schoolbook(b, c), bn::mul_schoolbook(d, a))),
                                 bn::mul_schoolbook(a, c));
  fuzz::expect(s[0] == want, "a sum of five products equals schoolbook");
  return 0;
}
