// The dispatch between schoolbook, Karatsuba and transforms, and sums of
// products over shared transforms.
#include "bignum/Multiplier.hpp"

#include <algorithm>
#include <cassert>
#include <limits>
#include <utility>

#include "bignum/Karatsuba.hpp"
#include "bignum/LengthPlan.hpp"
#include "bignum/PrimeField.hpp"
#include "rtl/internal/NttPointwise.hpp"

namespace qorvan::bignum_internal {

Thresholds tuned_thresholds() noexcept {
  Thresholds r;
  if (!schoolbook_in_one_pass()) {
    r.SchoolbookLimbs = 240;
    r.KaratsubaLimbs = 1000;
    r.ShareFromLimbs = 600;
  }
  return r;
}

Multiplier::Multiplier(const Thresholds& AThresholds) : FThresholds(AThresholds) {
  FThresholds.WideUpToLimbs = std::min(FThresholds.WideUpToLimbs, kMaxWideLimbs);
  FThresholds.DenseUpToLimbs = std::min({FThresholds.DenseUpToLimbs, kMaxDenseLimbs, FThresholds.WideUpToLimbs});
}

Limbs Multiplier::mul(const Limbs& A, const Limbs& B) {
  if (A.empty() || B.empty()) return {};
  const std::size_t shorter = std::min(A.size(), B.size());
  if (shorter <= FThresholds.SchoolbookLimbs) return mul_schoolbook(A, B);
  if (shorter <= FThresholds.KaratsubaLimbs) {
    const Factors product[1] = {{&A, &B}};
    return karatsuba_sum(product, FThresholds.SchoolbookLimbs);
  }
  const int digits = coefficient_digits_for(std::max(A.size(), B.size()));
  const bool square = &A == &B;
  const Limbs* const operands[2] = {&A, &B};
  const Product product[1] = {{0, square ? 0U : 1U}};
  const Sum sums[1] = {product};
  Limbs r;
  transform_sums(std::span(operands, square ? 1 : 2), sums, digits, std::span(&r, 1));
  return r;
}

Limbs Multiplier::mul_add(const Limbs& A, const Limbs& B, const Limbs& C, const Limbs& D) {
  const Limbs* const operands[4] = {&A, &B, &C, &D};
  const Product products[2] = {{0, 1}, {2, 3}};
  const Sum sums[1] = {products};
  Limbs r;
  mul_sums(operands, sums, std::span(&r, 1));
  return r;
}

// Shared transforms pay off when no operand is short enough for schoolbook
// (over AOperands, or with AUsedOnly only those ASums use), some product is
// too long for Karatsuba (see ShareFromLimbs), and the longest
// product, bounded from the operands' lengths before any packing, stays
// within the lean bound.
bool Multiplier::shares(std::span<const Limbs* const> AOperands, std::span<const Sum> ASums, bool AUsedOnly,
                        int& ADigits) const noexcept {
  std::size_t smallest = std::numeric_limits<std::size_t>::max();
  std::size_t largest = 0;
  const auto see = [&](const Limbs* AOperand) {
    smallest = std::min(smallest, AOperand->size());
    largest = std::max(largest, AOperand->size());
  };
  if (AUsedOnly) {
    for (const Sum& sum : ASums) {
      for (const Product& p : sum) {
        see(AOperands[p.A]);
        see(AOperands[p.B]);
      }
    }
  } else {
    for (const Limbs* operand : AOperands) see(operand);
  }
  if (largest == 0) return false;
  ADigits = coefficient_digits_for(largest);
  std::size_t longest = 0;
  std::size_t widest = 0;  // the longest shorter operand of a product
  for (const Sum& sum : ASums) {
    if (sum.empty()) return false;
    for (const Product& p : sum) {
      const std::size_t a = AOperands[p.A]->size();
      const std::size_t b = AOperands[p.B]->size();
      longest = std::max(longest, coefficient_bound(a, ADigits) + coefficient_bound(b, ADigits));
      widest = std::max(widest, std::min(a, b));
    }
  }
  return smallest > FThresholds.SchoolbookLimbs &&
         widest > std::min(FThresholds.KaratsubaLimbs, FThresholds.ShareFromLimbs) &&
         transform_size(longest) <= FThresholds.LeanFrom;
}

void Multiplier::mul_sums(std::span<const Limbs* const> AOperands, std::span<const Sum> ASums,
                          std::span<Limbs> AResults) {
  assert(AResults.size() == ASums.size() && "mul_sums: one result per sum");
  int digits = 0;
  if (shares(AOperands, ASums, false, digits)) {
    transform_sums(AOperands, ASums, digits, AResults);
    return;
  }
  for (std::size_t s = 0; s < ASums.size(); ++s) {
    const Sum& sum = ASums[s];
    // A sum of several products on its own may still share its operands.
    if (ASums.size() > 1 && sum.size() > 1 && shares(AOperands, ASums.subspan(s, 1), true, digits)) {
      transform_sums(AOperands, ASums.subspan(s, 1), digits, AResults.subspan(s, 1));
      continue;
    }
    Limbs& r = AResults[s];
    const auto short_product = [&](const Product& AProduct) {
      return std::min(AOperands[AProduct.A]->size(), AOperands[AProduct.B]->size()) <= FThresholds.SchoolbookLimbs;
    };
    if (sum.size() == 2 && short_product(sum[0]) && short_product(sum[1])) {  // one set of columns
      r = mul_add_schoolbook(*AOperands[sum[0].A], *AOperands[sum[0].B], *AOperands[sum[1].A], *AOperands[sum[1].B]);
      continue;
    }
    const bool trees = std::all_of(sum.begin(), sum.end(), [&](const Product& AProduct) {
      return std::min(AOperands[AProduct.A]->size(), AOperands[AProduct.B]->size()) <= FThresholds.KaratsubaLimbs;
    });
    if (trees && sum.size() > 1) {  // Karatsuba products summed in one set of columns
      std::vector<Factors> factors;
      factors.reserve(sum.size());
      for (const Product& p : sum) factors.push_back({AOperands[p.A], AOperands[p.B]});
      r = karatsuba_sum(factors, FThresholds.SchoolbookLimbs);
      continue;
    }
    for (std::size_t t = 0; t < sum.size(); ++t) {
      Limbs product = mul(*AOperands[sum[t].A], *AOperands[sum[t].B]);
      r = t == 0 ? std::move(product) : add(r, product);
    }
    if (sum.empty()) r.clear();
  }
}

// Per prime: each sum's transform is the pointwise sum of its products'
// transforms, inverted, its wrapped coefficients recovered; then the
// residues of both primes are joined. Operands used by the shared sums are
// transformed once at the shared length and kept (for both primes, in the
// same buffers), except the first operand of a sum that nothing else uses,
// which is transformed straight into the sum's buffer.
void Multiplier::transform_sums(std::span<const Limbs* const> AOperands, std::span<const Sum> ASums, int ADigits,
                                std::span<Limbs> AResults) {
  struct Operand {
    Coeffs Coefficients;
    std::vector<u64> AtN;  // the transform at the shared length
    std::size_t Uses = 0;  // products of the shared sums that use it
    std::size_t Seen = 0;  // the last sum (plus one) that counted it
    bool Packed = false;
    bool Shared = false;  // transformed at the shared length by some sum
    bool Ready = false;   // AtN holds the current prime's transform
  };
  struct Plan {
    std::size_t Length = 0;  // coefficients of the sum
    std::size_t Size = 0;    // its transform length
    bool Apart = false;      // a transform of its own instead of the shared one
    std::size_t First = 0;   // its products in the flat list
  };
  std::vector<Operand> operands(AOperands.size());
  std::size_t terms = 0;
  for (const Sum& sum : ASums) {
    assert(!sum.empty() && "transform_sums: a sum without products");
    terms += sum.size();
    for (const Product& p : sum) {
      for (const std::size_t i : {p.A, p.B}) {
        if (!operands[i].Packed) operands[i].Coefficients = to_coeffs(*AOperands[i], ADigits);
        operands[i].Packed = true;
        assert(!operands[i].Coefficients.empty() && "transform_sums: a zero operand");
      }
    }
  }
  std::vector<Plan> plans(ASums.size());
  std::vector<CoeffProduct> products;
  products.reserve(terms);
  std::size_t longest = 0;
  for (std::size_t s = 0; s < ASums.size(); ++s) {
    plans[s].First = products.size();
    for (const Product& p : ASums[s]) {
      const Coeffs& a = operands[p.A].Coefficients;
      const Coeffs& b = operands[p.B].Coefficients;
      plans[s].Length = std::max(plans[s].Length, a.size() + b.size() - 1);
      products.push_back({&a, &b});
    }
    longest = std::max(longest, plans[s].Length);
  }
  const std::size_t n = plan_length(longest);
  FTransforms.prepare(n);
  // A sum goes apart when its transforms (each of its operands and the
  // inverse) at its own length cost less than those it adds at the shared
  // length (its operands not yet transformed there, and the inverse).
  for (std::size_t s = 0; s < ASums.size(); ++s) {
    std::size_t distinct = 0;
    std::size_t fresh = 0;
    for (const Product& p : ASums[s]) {
      for (const std::size_t i : {p.A, p.B}) {
        if (operands[i].Seen == s + 1) continue;
        operands[i].Seen = s + 1;
        ++distinct;
        fresh += operands[i].Shared ? 0U : 1U;
      }
    }
    Plan& plan = plans[s];
    const std::size_t own = plan_length(plan.Length);
    plan.Apart = own < n && (distinct + 1) * transform_cost(own) < (fresh + 1) * transform_cost(n);
    plan.Size = plan.Apart ? own : n;
    if (plan.Apart) {
      FTransforms.prepare(own);
      continue;
    }
    for (const Product& p : ASums[s]) {
      operands[p.A].Shared = operands[p.B].Shared = true;
      ++operands[p.A].Uses;
      if (p.B != p.A) ++operands[p.B].Uses;
    }
  }

  std::vector<std::vector<u64>> residues(2 * ASums.size());
  std::vector<std::vector<u64>> scratch;  // operands' transforms for the sums apart
  std::vector<const u64*> factors;
  factors.reserve(2 * terms);
  for (int k = 0; k < 2; ++k) {
    const Prime& pr = kPrimes[k];
    for (Operand& operand : operands) operand.Ready = false;
    const auto transformed = [&](std::size_t i) -> const u64* {
      Operand& operand = operands[i];
      if (!operand.Ready) FTransforms.forward(operand.Coefficients, n, k, operand.AtN);
      operand.Ready = true;
      return operand.AtN.data();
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
        if (plan.Apart || (t == 0 && operands[p.A].Uses == 1)) {
          std::vector<u64>& into = t == 0 ? acc : scratch[2 * t];
          FTransforms.forward(operands[p.A].Coefficients, size, k, into);
          a = into.data();
        } else {
          a = transformed(p.A);
        }
        const u64* b = a;
        if (p.B != p.A) {
          if (plan.Apart) {
            FTransforms.forward(operands[p.B].Coefficients, size, k, scratch[2 * t + 1]);
            b = scratch[2 * t + 1].data();
          } else {
            b = transformed(p.B);
          }
        }
        factors.push_back(a);
        factors.push_back(b);
      }
      if (acc.size() != size) acc.resize(size);  // not transformed into: no factor points into it
      const rtl_internal::NttProductFn pointwise = rtl_internal::ntt_product_kernel();
      for (std::size_t t = 0; t < sum.size(); ++t) {
        pointwise(acc.data(), factors[2 * t], factors[2 * t + 1], size, t != 0, pr.p, pr.pinv);
      }
      FTransforms.inverse(acc, k);
      recover_wrapped(FTransforms, acc, std::span(products).subspan(plan.First, sum.size()), plan.Length, k);
    }
  }
  for (std::size_t s = 0; s < ASums.size(); ++s) {
    AResults[s] = join(residues[2 * s], residues[2 * s + 1], plans[s].Length, ADigits);
  }
}

}  // namespace qorvan::bignum_internal
