// Transform lengths and wrap-around recovery.
#include "bignum/LengthPlan.hpp"

#include <algorithm>

#include "bignum/PrimeField.hpp"
#include "rtl/internal/NttPointwise.hpp"

namespace qorvan::bignum_internal {

namespace {

// Transforms of 3 M values start at this M.
constexpr std::size_t kMinRadix3 = 16;

std::size_t log2_ceil(std::size_t AValue) noexcept {
  std::size_t l = 0;
  while ((std::size_t{1} << l) < AValue) ++l;
  return l;
}

}  // namespace

std::size_t transform_size(std::size_t ACoefficients) noexcept {
  std::size_t n = 1;
  while (n < ACoefficients) n <<= 1;
  return n;
}

// n log2 n for a power of two, 3 M (log2 M + 3) for 3 M, the radix-3
// stage weighing about three radix-2 stages.
std::size_t transform_cost(std::size_t ASize) noexcept {
  return is_power_of_two(ASize) ? ASize * log2_ceil(ASize) : ASize * (log2_ceil(ASize / 3) + 3);
}

// The cheapest of the power of two N at or above the length, 3 N / 4 (a
// radix-3 stage over powers of two) and N / 2, the last two possibly
// shorter than the product. The few coefficients beyond the length then
// wrap onto the lowest ones and are recovered from a short product of the
// operands' low parts (allowed when its transform is at most a quarter as
// long), all weighed by transform_cost.
std::size_t plan_length(std::size_t ALength) noexcept {
  const std::size_t full = transform_size(ALength);
  std::size_t n = full;
  std::size_t best = transform_cost(full);
  const std::size_t candidates[2] = {full / 4 * 3, full / 2};
  for (const std::size_t c : candidates) {
    if (c < 64 || (!is_power_of_two(c) && c / 3 < kMinRadix3)) continue;
    std::size_t total = transform_cost(c);
    if (ALength > c) {
      const std::size_t low = transform_size(2 * (ALength - c) - 1);
      if (4 * low > c) continue;
      total += transform_cost(low);
    }
    if (total < best) {
      best = total;
      n = c;
    }
  }
  return n;
}

void recover_wrapped(Transforms& ATransforms, std::vector<u64>& AResidues,
                     std::span<const CoeffProduct> AProducts, std::size_t ALength, int APrime) {
  const std::size_t n = AResidues.size();
  if (ALength <= n) return;
  const Prime& pr = kPrimes[APrime];
  const std::size_t e = ALength - n;
  const std::size_t m = transform_size(2 * e - 1);
  ATransforms.prepare(m);
  const auto low = [e](const Coeffs* AOperand) {
    return Coeffs(AOperand->begin(), AOperand->begin() + static_cast<std::ptrdiff_t>(std::min(e, AOperand->size())));
  };
  std::vector<u64> sum(m, 0), fa, fb;
  for (const CoeffProduct& product : AProducts) {
    ATransforms.forward(low(product.A), m, APrime, fa);
    ATransforms.forward(low(product.B), m, APrime, fb);
    rtl_internal::ntt_product_kernel()(sum.data(), fa.data(), fb.data(), m, true, pr.p, pr.pinv);
  }
  ATransforms.inverse(sum, APrime);
  AResidues.resize(ALength);
  for (std::size_t i = 0; i < e; ++i) {
    AResidues[n + i] = sub_mod(AResidues[i], sum[i], pr);
    AResidues[i] = sum[i];
  }
}

}  // namespace qorvan::bignum_internal
