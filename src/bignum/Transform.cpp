// Number-theoretic transforms: radix-2 passes two stages at a time, in
// cache-sized blocks, and one radix-3 stage for lengths 3 * 2^k.
#include "bignum/Transform.hpp"

#include <algorithm>

#include "bignum/PrimeField.hpp"
#include "rtl/internal/NttPass.hpp"
#include "rtl/internal/NttPointwise.hpp"
#include "rtl/internal/NttRadix3.hpp"

namespace qorvan::bignum_internal {

void Transforms::prepare(std::size_t ASize) { ensure_roots(is_power_of_two(ASize) ? ASize : ASize / 3); }

// rt[len + j] = w^j for a primitive (2 len)-th root w, in Montgomery form,
// for every len = 1, 2, 4, ... below the table size: one table serves every
// transform length up to it.
void Transforms::ensure_roots(std::size_t ASize) {
  if (ASize <= FRootSize) return;
  for (int k = 0; k < 2; ++k) {
    const Prime& pr = kPrimes[k];
    std::vector<u64>& rt = FRoots[k];
    rt.resize(ASize);
    const u64 g = to_mont(pr.g, pr);
    for (std::size_t len = std::max<std::size_t>(1, FRootSize); 2 * len <= ASize; len <<= 1) {
      // w^j for j < 8 one by one, then w^(j + d) = w^j w^d for doubling d:
      // the same fully reduced values as the products one by one.
      const u64 w = mont_pow(g, (pr.p - 1) / (2 * len), pr);
      rt[len] = pr.one;
      const std::size_t first = std::min<std::size_t>(len, 8);
      for (std::size_t j = 1; j < first; ++j) rt[len + j] = mont_mul(rt[len + j - 1], w, pr);
      for (std::size_t done = first; done < len; done <<= 1) {
        u64* from = rt.data() + len;
        std::copy(from, from + done, from + done);
        rtl_internal::ntt_scale_kernel()(from + done, done, mont_pow(w, done, pr), pr.p, pr.pinv);
      }
    }
  }
  FRootSize = ASize;
}

namespace {

// Blocks up to this many values are transformed stage after stage while
// they sit in the cache; larger ones take one two-stage pass and recurse
// into their quarters.
constexpr std::size_t kCacheBlock = std::size_t{1} << 13;

using Stages = rtl_internal::NttStages;

// Two stages at a time: the platform kernel where it runs.
void dif_pass(u64* a, std::size_t ASize, std::size_t ALen, const Stages& S) {
  rtl_internal::ntt_dif_pass_kernel()(a, ASize, ALen, S);
}

void dit_pass(u64* a, std::size_t ASize, std::size_t AQ, const Stages& S) {
  rtl_internal::ntt_dit_pass_kernel()(a, ASize, AQ, S);
}

// Every forward stage inside one block of ASize values (stages ASize / 2
// down to 1).
void dif_block(u64* a, std::size_t ASize, const Stages& S) {
  if (ASize > kCacheBlock) {
    dif_pass(a, ASize, ASize / 2, S);
    for (std::size_t k = 0; k < 4; ++k) dif_block(a + k * (ASize / 4), ASize / 4, S);
    return;
  }
  std::size_t len = ASize / 2;
  for (; len >= 2; len >>= 2) dif_pass(a, ASize, len, S);
  if (len == 1) rtl_internal::ntt_dif_last_kernel()(a, ASize, S);  // w^0 = 1
}

// Every inverse stage inside one block of ASize values (1 up to ASize / 2);
// values in [0, 4p) between stages.
void dit_block(u64* a, std::size_t ASize, const Stages& S) {
  if (ASize > kCacheBlock) {
    for (std::size_t k = 0; k < 4; ++k) dit_block(a + k * (ASize / 4), ASize / 4, S);
    dit_pass(a, ASize, ASize / 4, S);
    return;
  }
  std::size_t len = 1;
  for (; 4 * len <= ASize; len <<= 2) dit_pass(a, ASize, len, S);
  if (len < ASize) rtl_internal::ntt_dit_half_kernel()(a, len, S);  // one stage left: len = ASize / 2
}

// A primitive (3 AM)-th root of unity W in Montgomery form (AM a power of
// two up to 2^40).
u64 root_3m(std::size_t AM, const Prime& P) noexcept {
  return mont_pow(to_mont(P.g, P), (P.p - 1) / (3 * static_cast<u64>(AM)), P);
}

// The first stage of a transform of length 3 AM with W = root_3m: block r
// of AM values becomes W^(j r) sum_m x[j + m AM] w^(m r), w = W^AM a cube
// root of unity, so the blocks' own transforms (root W^3) give the values at
// W^(3 k + r). With w^2 = -1 - w one product by w serves both odd outputs.
// Values in [0, p) in, [0, 2p) out (lazy products, as in the radix-2
// stages); the twiddles W^j, W^2j stay in (0, 2p).
void radix3_forward(u64* a, std::size_t AM, const Prime& P) noexcept {
  const u64 w = root_3m(AM, P);
  const u64 w2 = mont_mul(w, w, P);
  rtl_internal::NttRadix3 c{};
  c.W1[0] = c.W2[0] = P.one;
  for (std::size_t l = 1; l < 8; ++l) {
    c.W1[l] = mont_lazy(c.W1[l - 1], w, P.p, P.pinv);
    c.W2[l] = mont_lazy(c.W2[l - 1], w2, P.p, P.pinv);
  }
  c.Step1 = mont_pow(w, 8, P);
  c.Step2 = mont_pow(w2, 8, P);
  c.Cube = mont_pow(w, AM, P);
  c.P = P.p;
  c.PInv = P.pinv;
  rtl_internal::ntt_radix3_forward_kernel()(a, AM, c);
}

// The last stage of the inverse: with Y_r the blocks' (unscaled) inverse
// transforms, x[j + m AM] = (3 AM)^-1 sum_r w^(-m r) W^(-j r) Y_r[j]. The
// scale (which also undoes the R^-1 of the pointwise Montgomery products)
// rides on the twiddles. Values in [0, 4p) in, fully reduced out.
void radix3_inverse(u64* a, std::size_t AM, const Prime& P) noexcept {
  const u64 w = root_3m(AM, P);
  const u64 w_inv = mont_pow(w, 3 * static_cast<u64>(AM) - 1, P);
  const u64 w_inv2 = mont_mul(w_inv, w_inv, P);
  u64 log_m = 0;
  while ((std::size_t{1} << log_m) < AM) ++log_m;
  const u64 inv_3 = mont_pow(to_mont(3, P), P.p - 2, P);
  const u64 inv_n = mont_mul(mont_pow(to_mont((P.p + 1) / 2, P), log_m, P), inv_3, P);  // n^-1 R
  const u64 scale = mont_mul(inv_n, P.r2, P);                                             // n^-1 R^2
  rtl_internal::NttRadix3 c{};
  c.W1[0] = c.W2[0] = scale;
  for (std::size_t l = 1; l < 8; ++l) {
    c.W1[l] = mont_mul(c.W1[l - 1], w_inv, P);
    c.W2[l] = mont_mul(c.W2[l - 1], w_inv2, P);
  }
  c.Step1 = mont_pow(w_inv, 8, P);
  c.Step2 = mont_pow(w_inv2, 8, P);
  c.Cube = mont_pow(w_inv, AM, P);
  c.Scale = scale;
  c.P = P.p;
  c.PInv = P.pinv;
  rtl_internal::ntt_radix3_inverse_kernel()(a, AM, c);
}

}  // namespace

// Decimation in frequency: natural order in, bit-reversed order out.
void Transforms::forward(const Coeffs& A, std::size_t ASize, int APrime, std::vector<u64>& AOut) const {
  const Prime& pr = kPrimes[APrime];
  const Stages stages{FRoots[APrime].data(), pr.p, pr.pinv};
  AOut.resize(ASize);
  if (A.size() <= ASize) {  // one pass over the buffer: the coefficients, then zeros
    std::copy(A.begin(), A.end(), AOut.begin());
    std::fill(AOut.begin() + static_cast<std::ptrdiff_t>(A.size()), AOut.end(), 0);
  } else {  // a cyclic transform: coefficients i and i + ASize fall together
    std::fill(AOut.begin(), AOut.end(), 0);
    for (std::size_t i = 0; i < A.size(); ++i) AOut[i % ASize] = add_mod(AOut[i % ASize], A[i], pr);
  }
  u64* a = AOut.data();
  if (!is_power_of_two(ASize)) {  // 3 M: one radix-3 stage, then three blocks of M
    const std::size_t m = ASize / 3;
    radix3_forward(a, m, pr);
    for (std::size_t k = 0; k < 3; ++k) dif_block(a + k * m, m, stages);
    return;
  }
  const std::size_t half = ASize / 2;
  if (half >= 1 && A.size() <= half) {
    // The upper half is zero: the first stage only multiplies.
    if (!A.empty()) {
      rtl_internal::ntt_twist_kernel()(a + half + 1, a + 1, stages.Roots + half + 1, A.size() - 1, pr.p, pr.pinv);
      a[half] = a[0];
    }
    dif_block(a, half, stages);
    dif_block(a + half, half, stages);
  } else {
    dif_block(a, ASize, stages);
  }
}

// Decimation in time from bit-reversed order, then the scale n^-1 (times
// R, which undoes the R^-1 of the pointwise Montgomery products), reducing
// fully.
void Transforms::inverse(std::vector<u64>& A, int APrime) const {
  const Prime& pr = kPrimes[APrime];
  const std::size_t n = A.size();
  u64* a = A.data();
  if (!is_power_of_two(n)) {
    const std::size_t m = n / 3;
    for (std::size_t k = 0; k < 3; ++k) dit_block(a + k * m, m, Stages{FRoots[APrime].data(), pr.p, pr.pinv});
    radix3_inverse(a, m, pr);
    return;
  }
  dit_block(a, n, Stages{FRoots[APrime].data(), pr.p, pr.pinv});
  u64 log_n = 0;
  while ((std::size_t{1} << log_n) < n) ++log_n;
  const u64 inv_n = mont_pow(to_mont((pr.p + 1) / 2, pr), log_n, pr);  // n^-1 R
  const u64 scale = mont_mul(inv_n, pr.r2, pr);                          // n^-1 R^2
  rtl_internal::ntt_scale_kernel()(a, n, scale, pr.p, pr.pinv);
}

}  // namespace qorvan::bignum_internal
