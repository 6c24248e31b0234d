// The dispatch between schoolbook, Karatsuba and transforms, and sums of
// products over shared transforms.
#include "bignum/Multiplier.hpp"

#include <algorithm>
#include <cassert>
#include <limits>
#include <utility>

#include "bignum/LengthPlan.hpp"
#include "bignum/PrimeField.hpp"

namespace qorvan::bignum_internal {

Multiplier::Multiplier(const Thresholds& AThresholds) : FThresholds(AThresholds) {
  FThresholds.WideUpToLimbs = std::min(FThresholds.WideUpToLimbs, kMaxWideLimbs);
  FThresholds.DenseUpToLimbs = std::min({FThresholds.DenseUpToLimbs, kMaxDenseLimbs, FThresholds.WideUpToLimbs});
}

Limbs Multiplier::mul(const Limbs& A, const Limbs& B) {
  if (A.empty() || B.empty()) return {};
  const std::size_t shorter = std::min(A.size(), B.size());
  if (shorter <= FThresholds.SchoolbookLimbs) return mul_schoolbook(A, B);
  // Karatsuba while both halves of the split are non-empty.
  if (shorter <= FThresholds.KaratsubaLimbs && 2 * shorter > std::max(A.size(), B.size()) + 1) {
    return karatsuba(A, B);
  }
  const int digits = coefficient_digits_for(std::max(A.size(), B.size()));
  const bool square = &A == &B;
  const Limbs* const operands[2] = {&A, &B};
  const Product product[1] = {{0, square ? 0U : 1U}};
  const Sum sums[1] = {product};
  return std::move(transform_sums(std::span(operands, square ? 1 : 2), sums, digits)[0]);
}

// (a1 X + a0)(b1 X + b0) = a1 b1 X^2 + ((a0 + a1)(b0 + b1) - a0 b0 - a1 b1) X + a0 b0.
Limbs Multiplier::karatsuba(const Limbs& A, const Limbs& B) {
  const std::size_t h = (std::max(A.size(), B.size()) + 1) / 2;
  const Limbs a0 = low_part(A, h);
  const Limbs a1 = high_part(A, h);
  const Limbs b0 = low_part(B, h);
  const Limbs b1 = high_part(B, h);
  const Limbs z0 = mul(a0, b0);
  const Limbs z2 = mul(a1, b1);
  Limbs z1 = mul(add(a0, a1), add(b0, b1));
  sub_in_place(z1, z0);
  sub_in_place(z1, z2);
  Limbs r(A.size() + B.size() + 1, 0);
  add_shifted(r, z0, 0);
  add_shifted(r, z1, h);
  add_shifted(r, z2, 2 * h);
  trim(r);
  return r;
}

Limbs Multiplier::mul_add(const Limbs& A, const Limbs& B, const Limbs& C, const Limbs& D) {
  const Limbs* const operands[4] = {&A, &B, &C, &D};
  const Product products[2] = {{0, 1}, {2, 3}};
  const Sum sums[1] = {products};
  return std::move(mul_sums(operands, sums)[0]);
}

std::vector<Limbs> Multiplier::mul_sums(std::span<const Limbs* const> AOperands, std::span<const Sum> ASums) {
  std::size_t smallest = AOperands.empty() ? 0 : std::numeric_limits<std::size_t>::max();
  std::size_t largest = 0;
  for (const Limbs* operand : AOperands) {
    smallest = std::min(smallest, operand->size());
    largest = std::max(largest, operand->size());
  }
  const int digits = coefficient_digits_for(largest);
  // The longest product from the operands' lengths alone, before any
  // packing, so that the lean path allocates nothing for the shared one.
  std::size_t longest = 0;
  for (const Sum& sum : ASums) {
    for (const Product& p : sum) {
      longest = std::max(longest, coefficient_bound(AOperands[p.A]->size(), digits) +
                                      coefficient_bound(AOperands[p.B]->size(), digits));
    }
  }
  if (smallest > FThresholds.SchoolbookLimbs && transform_size(longest) <= FThresholds.LeanFrom) {
    return transform_sums(AOperands, ASums, digits);
  }
  std::vector<Limbs> out;
  out.reserve(ASums.size());
  for (const Sum& sum : ASums) {
    if (ASums.size() > 1 && sum.size() > 1) {
      // A sum of several products on its own, its operands still shared.
      std::vector<const Limbs*> operands;
      std::vector<Product> products;
      for (const Product& p : sum) {
        products.push_back({operands.size(), operands.size() + 1});
        operands.push_back(AOperands[p.A]);
        operands.push_back(AOperands[p.B]);
      }
      const Sum one[1] = {products};
      out.push_back(std::move(mul_sums(operands, one)[0]));
      continue;
    }
    Limbs r;
    for (std::size_t t = 0; t < sum.size(); ++t) {
      Limbs product = mul(*AOperands[sum[t].A], *AOperands[sum[t].B]);
      r = t == 0 ? std::move(product) : add(r, product);
    }
    out.push_back(std::move(r));
  }
  return out;
}

// Per prime: each sum's transform is the pointwise sum of its products'
// transforms, inverted, its wrapped coefficients recovered; then the
// residues of both primes are joined. Operands used by the shared sums are
// transformed once at the shared length and kept (for both primes, in the
// same buffers), except the first operand of a sum that nothing else uses,
// which is transformed straight into the sum's buffer.
std::vector<Limbs> Multiplier::transform_sums(std::span<const Limbs* const> AOperands,
                                              std::span<const Sum> ASums, int ADigits) {
  const std::size_t count = AOperands.size();
  std::vector<Coeffs> coeffs(count);
  std::vector<bool> packed(count, false);
  for (const Sum& sum : ASums) {
    for (const Product& p : sum) {
      for (const std::size_t i : {p.A, p.B}) {
        if (!packed[i]) coeffs[i] = to_coeffs(*AOperands[i], ADigits);
        packed[i] = true;
      }
    }
  }
  struct Plan {
    std::size_t Length = 0;  // coefficients of the sum
    std::size_t Size = 0;    // its transform length
    bool Apart = false;      // a transform of its own instead of the shared one
    std::vector<CoeffProduct> Products;
  };
  std::vector<Plan> plans(ASums.size());
  std::size_t longest = 0;
  for (std::size_t s = 0; s < ASums.size(); ++s) {
    assert(!ASums[s].empty() && "transform_sums: a sum without products");
    for (const Product& p : ASums[s]) {
      assert(!coeffs[p.A].empty() && !coeffs[p.B].empty() && "transform_sums: a zero operand");
      plans[s].Length = std::max(plans[s].Length, coeffs[p.A].size() + coeffs[p.B].size() - 1);
      plans[s].Products.push_back({&coeffs[p.A], &coeffs[p.B]});
    }
    longest = std::max(longest, plans[s].Length);
  }
  const std::size_t n = plan_length(longest);
  FTransforms.prepare(n);
  // A sum goes apart when its transforms (each of its operands and the
  // inverse) at its own length cost less than those it adds at the shared
  // length (its operands not yet transformed there, and the inverse).
  std::vector<bool> shared(count, false);
  std::vector<std::size_t> uses(count, 0);
  for (std::size_t s = 0; s < ASums.size(); ++s) {
    std::vector<std::size_t> distinct;
    for (const Product& p : ASums[s]) {
      for (const std::size_t i : {p.A, p.B}) {
        if (std::find(distinct.begin(), distinct.end(), i) == distinct.end()) distinct.push_back(i);
      }
    }
    const auto fresh = static_cast<std::size_t>(
        std::count_if(distinct.begin(), distinct.end(), [&shared](std::size_t i) { return !shared[i]; }));
    Plan& plan = plans[s];
    const std::size_t own = plan_length(plan.Length);
    plan.Apart = own < n && (distinct.size() + 1) * transform_cost(own) < (fresh + 1) * transform_cost(n);
    plan.Size = plan.Apart ? own : n;
    if (plan.Apart) {
      FTransforms.prepare(own);
      continue;
    }
    for (const std::size_t i : distinct) shared[i] = true;
    for (const Product& p : ASums[s]) {
      ++uses[p.A];
      if (p.B != p.A) ++uses[p.B];
    }
  }

  std::vector<std::vector<u64>> residues(2 * ASums.size());
  std::vector<std::vector<u64>> at_n(count);  // operands' transforms at the shared length
  std::vector<std::vector<u64>> scratch;      // operands' transforms for the sums apart
  std::vector<const u64*> factors;
  for (int k = 0; k < 2; ++k) {
    const Prime& pr = kPrimes[k];
    std::vector<bool> ready(count, false);
    const auto transformed = [&](std::size_t i) -> const u64* {
      if (!ready[i]) FTransforms.forward(coeffs[i], n, k, at_n[i]);
      ready[i] = true;
      return at_n[i].data();
    };
    for (std::size_t s = 0; s < ASums.size(); ++s) {
      const Sum& sum = ASums[s];
      const Plan& plan = plans[s];
      const std::size_t size = plan.Size;
      std::vector<u64>& acc = residues[2 * s + static_cast<std::size_t>(k)];
      factors.clear();
      if (plan.Apart && scratch.size() < 2 * sum.size()) scratch.resize(2 * sum.size());
      for (std::size_t t = 0; t < sum.size(); ++t) {
        const Product& p = sum[t];
        const u64* a = nullptr;
        if (plan.Apart || (t == 0 && uses[p.A] == 1)) {
          std::vector<u64>& into = t == 0 ? acc : scratch[2 * t];
          FTransforms.forward(coeffs[p.A], size, k, into);
          a = into.data();
        } else {
          a = transformed(p.A);
        }
        const u64* b = a;
        if (p.B != p.A) {
          if (plan.Apart) {
            FTransforms.forward(coeffs[p.B], size, k, scratch[2 * t + 1]);
            b = scratch[2 * t + 1].data();
          } else {
            b = transformed(p.B);
          }
        }
        factors.push_back(a);
        factors.push_back(b);
      }
      if (acc.size() != size) acc.resize(size);  // not transformed into: no factor points into it
      u64* r = acc.data();
      if (sum.size() == 1) {
        const u64* a = factors[0];
        const u64* b = factors[1];
        for (std::size_t i = 0; i < size; ++i) r[i] = mont_mul(a[i], b[i], pr);
      } else {
        const u64* a0 = factors[0];
        const u64* b0 = factors[1];
        const u64* a1 = factors[2];
        const u64* b1 = factors[3];
        for (std::size_t i = 0; i < size; ++i) {
          r[i] = add_mod(mont_mul(a0[i], b0[i], pr), mont_mul(a1[i], b1[i], pr), pr);
        }
        for (std::size_t t = 2; t < sum.size(); ++t) {
          const u64* a = factors[2 * t];
          const u64* b = factors[2 * t + 1];
          for (std::size_t i = 0; i < size; ++i) r[i] = add_mod(r[i], mont_mul(a[i], b[i], pr), pr);
        }
      }
      FTransforms.inverse(acc, k);
      recover_wrapped(FTransforms, acc, plan.Products, plan.Length, k);
    }
  }
  std::vector<Limbs> out;
  out.reserve(ASums.size());
  for (std::size_t s = 0; s < ASums.size(); ++s) {
    out.push_back(join(residues[2 * s], residues[2 * s + 1], plans[s].Length, ADigits));
  }
  return out;
}

}  // namespace qorvan::bignum_internal
