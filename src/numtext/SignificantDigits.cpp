#include "numtext/SignificantDigits.hpp"

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "rtl/internal/WideMul.hpp"

namespace qorvan::detail {

namespace {

// Little-endian binary big integer, 32-bit limbs.
using Big = std::vector<std::uint32_t>;

std::int32_t bit_length(const Big& a) noexcept {
  for (std::size_t i = a.size(); i-- > 0;) {
    if (a[i] != 0) {
      return static_cast<std::int32_t>(32 * i) + 32 - std::countl_zero(a[i]);
    }
  }
  return 0;
}

bool bit_at(const Big& a, std::int32_t i) noexcept {
  if (i < 0) return false;
  const auto limb = static_cast<std::size_t>(i / 32);
  return limb < a.size() && ((a[limb] >> (i % 32)) & 1U) != 0;
}

// The top 128 bits of a x 2^AScale, truncated, as an entry.
TenPowers::Entry top_bits(const Big& a, std::int32_t AScale) {
  const std::int32_t drop = bit_length(a) - 128;
  TenPowers::Entry out{0, 0, drop + AScale, true};
  for (std::int32_t j = 0; j < 128; ++j) {
    if (!bit_at(a, drop + j)) continue;
    if (j >= 64) {
      out.Hi |= std::uint64_t{1} << (j - 64);
    } else {
      out.Lo |= std::uint64_t{1} << j;
    }
  }
  for (std::int32_t i = 0; i < drop && out.Exact; ++i) out.Exact = !bit_at(a, i);
  return out;
}

void multiply_by_10(Big& a) {
  std::uint64_t carry = 0;
  for (std::uint32_t& limb : a) {
    const std::uint64_t t = std::uint64_t{limb} * 10 + carry;
    limb = static_cast<std::uint32_t>(t);
    carry = t >> 32;
  }
  if (carry != 0) a.push_back(static_cast<std::uint32_t>(carry));
}

void divide_by_10(Big& a) {
  std::uint64_t rest = 0;
  for (std::size_t i = a.size(); i-- > 0;) {
    const std::uint64_t t = (rest << 32) | a[i];
    a[i] = static_cast<std::uint32_t>(t / 10);
    rest = t % 10;
  }
}

constexpr std::array<std::uint64_t, 19> kPow10 = [] {
  std::array<std::uint64_t, 19> t{};
  std::uint64_t p = 1;
  for (std::uint64_t& v : t) {
    v = p;
    p *= 10;
  }
  return t;
}();

// 5^0 .. 5^27, the powers below 2^63.
constexpr std::array<std::uint64_t, 28> kPow5 = [] {
  std::array<std::uint64_t, 28> t{};
  std::uint64_t p = 1;
  for (std::uint64_t& v : t) {
    v = p;
    p *= 5;
  }
  return t;
}();
constexpr std::int32_t kMaxExactScale = 27;

using rtl::detail::Uint128;

bool less(const Uint128& a, const Uint128& b) noexcept {
  return a.Hi < b.Hi || (a.Hi == b.Hi && a.Lo < b.Lo);
}

// a := a x 2^AShift (a nonzero, AShift >= 0); false when that needs more
// than 128 bits.
bool shift_left(Uint128& a, std::int32_t AShift) noexcept {
  if (AShift == 0) return true;
  const int room = a.Hi != 0 ? std::countl_zero(a.Hi) : 64 + std::countl_zero(a.Lo);
  if (AShift > room) return false;
  if (AShift >= 64) {
    a.Hi = a.Lo << (AShift - 64);
    a.Lo = 0;
  } else {
    a.Hi = (a.Hi << AShift) | (a.Lo >> (64 - AShift));
    a.Lo <<= AShift;
  }
  return true;
}

}  // namespace

bool reaches_half(std::uint64_t Am, std::int32_t Ae, std::uint64_t AD, std::int32_t At) noexcept {
  assert(Am != 0 && At >= 1 && At <= kMaxExactScale && AD < kPow10[18]);
  // Both sides over 2^(t-1): m x 2^(e-t+1) against (2D + 1) x 5^t.
  Uint128 rhs = rtl::detail::mul_64x64(2 * AD + 1, kPow5[static_cast<std::size_t>(At)]);
  Uint128 lhs{0, Am};
  const std::int32_t k = Ae - (At - 1);
  if (k >= 0) return !shift_left(lhs, k) || !less(lhs, rhs);
  return shift_left(rhs, -k) && !less(lhs, rhs);
}

namespace {

constexpr std::array<char, 200> kPairs = [] {
  std::array<char, 200> t{};
  for (std::size_t i = 0; i < 100; ++i) {
    t[2 * i] = static_cast<char>('0' + i / 10);
    t[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return t;
}();

// Writes the ACount low decimal digits of AValue (leading zeros included)
// to AOut[0 .. ACount-1], two at a time from the end.
void write_digits32(std::uint32_t AValue, std::int32_t ACount, char* AOut) noexcept {
  char* at = AOut + ACount;
  for (; ACount >= 2; ACount -= 2) {
    const std::uint32_t pair = AValue % 100;
    AValue /= 100;
    at -= 2;
    at[0] = kPairs[2 * pair];
    at[1] = kPairs[2 * pair + 1];
  }
  if (ACount == 1) at[-1] = static_cast<char>('0' + AValue % 10);
}

// The same for up to 19 digits: 8-digit blocks in 32-bit arithmetic.
void write_digits(std::uint64_t AValue, std::int32_t ACount, char* AOut) noexcept {
  constexpr std::uint64_t kBlock = 100000000;
  while (ACount > 9) {
    ACount -= 8;
    write_digits32(static_cast<std::uint32_t>(AValue % kBlock), 8, AOut + ACount);
    AValue /= kBlock;
  }
  write_digits32(static_cast<std::uint32_t>(AValue), ACount, AOut);
}

}  // namespace

TenPowers TenPowers::Make() {
  TenPowers out;
  std::vector<Entry>& entries = out.FEntries;
  entries.resize(static_cast<std::size_t>(kMaxPower - kMinPower + 1));
  Big up{1};
  for (std::int32_t s = 0; s <= kMaxPower; ++s) {
    entries[static_cast<std::size_t>(s - kMinPower)] = top_bits(up, 0);
    multiply_by_10(up);
  }
  // floor(2^L / 10^t) by t successive floor divisions by 10 (nested floors
  // of exact quotients are the floor of the whole quotient); 2^1280 keeps
  // more than 128 bits down to 10^-307.
  constexpr std::int32_t kL = 1280;
  Big down(kL / 32 + 1, 0);
  down.back() = 1;
  for (std::int32_t t = 1; t <= -kMinPower; ++t) {
    divide_by_10(down);
    entries[static_cast<std::size_t>(-t - kMinPower)] = top_bits(down, -kL);
  }
  return out;
}

// Reference for the method: the product of the significand and a cached
// power of ten, rounded only when its error bound cannot reach the rounding
// point (as in Grisu-style shortest conversion, here for a fixed count).
// Where it can, a value of at least 10^AN is compared with the rounding
// point exactly in 128-bit integers while 10^-s has at most 27 fives (every
// exact tie of a double is of that kind: 5^23 exceeds any significand);
// anything else goes to the exact expansion. Beyond exact ties, such near
// misses need a product within 2^-67 of the half and occur with
// probability about 2^-60 per value.
std::size_t format_short(const TenPowers& ATen, bool ANegative, std::uint64_t Am, std::int32_t Ae,
                         std::int32_t AN, char* AOut) noexcept {
  assert(Am != 0 && AN >= 1 && AN <= kMaxShortDigits && "short path outside its range");
  // v = m x 2^e with m in [2^63, 2^64), so 10^x_low <= v < 10^(x_low + 2).
  const int lz = std::countl_zero(Am);
  const std::uint64_t m = Am << lz;
  const std::int32_t e = Ae - lz;
  const std::int32_t x_low = floor_log10_pow2(e + 63);
  const std::int32_t s = AN - 1 - x_low;
  const TenPowers::Entry& p = ATen.Get(s);

  // v x 10^s = (w2:w1:w0) x 2^-g; the truncated power of ten makes the
  // product at most m x 1 < 2^64 units of w0 too small (none when exact).
  const rtl::detail::Uint128 lo = rtl::detail::mul_64x64(m, p.Lo);
  const rtl::detail::Uint128 hi = rtl::detail::mul_64x64(m, p.Hi);
  const std::uint64_t w1 = hi.Lo + lo.Hi;
  const std::uint64_t w2 = hi.Hi + (w1 < lo.Hi ? 1U : 0U);
  const std::int32_t g = -(e + p.Exponent);
  // 10^(AN-1) <= v x 10^s < 10^(AN+1) < 2^61 and the product is at least
  // 2^190, so the integer part sits in w2 with 3..63 fraction bits below it.
  const std::int32_t sh = g - 128;
  assert(sh >= 3 && sh <= 63 && "product outside its expected range");
  std::uint64_t digits = w2 >> sh;
  const std::uint64_t frac_mask = (std::uint64_t{1} << sh) - 1;
  const std::uint64_t frac = w2 & frac_mask;
  const std::uint64_t limit = kPow10[static_cast<std::size_t>(AN)];
  std::int32_t x = x_low;
  bool up = false;
  if (digits < limit) {
    // AN digits: round up when the fraction is at least one half. The true
    // fraction is below half but may reach it only when every fraction bit
    // above w0 but the first is one.
    const std::uint64_t half = std::uint64_t{1} << (sh - 1);
    up = frac >= half;
    if (!up && !p.Exact && frac == half - 1 && w1 == ~std::uint64_t{0}) {
      if (s >= 0 || -s > kMaxExactScale) return 0;
      up = reaches_half(m, e, digits, -s);
    }
  } else {
    // AN + 1 digits: the last one decides, unless it is a 4 that the
    // missing part could turn into a 5.
    const std::uint64_t last = digits % 10;
    digits /= 10;
    ++x;
    up = last >= 5;
    if (last == 4 && !p.Exact && frac == frac_mask && w1 == ~std::uint64_t{0}) {
      if (s >= 0 || 1 - s > kMaxExactScale) return 0;
      up = reaches_half(m, e, digits, 1 - s);
    }
  }
  if (up && ++digits == limit) {
    digits = kPow10[static_cast<std::size_t>(AN - 1)];
    ++x;
  }
  assert(digits >= kPow10[static_cast<std::size_t>(AN - 1)] && digits < limit);

  char* at = AOut;
  if (ANegative) *at++ = '-';
  write_digits(digits, AN, at + 1);
  at[0] = at[1];
  at[1] = '.';
  at += AN + 1;
  *at++ = 'E';
  if (x < 0) {
    *at++ = '-';
    x = -x;
  }
  const auto ux = static_cast<std::uint32_t>(x);
  const std::int32_t width = ux >= 100 ? 3 : ux >= 10 ? 2 : 1;
  write_digits32(ux, width, at);
  at += width;
  return static_cast<std::size_t>(at - AOut);
}

}  // namespace qorvan::detail
