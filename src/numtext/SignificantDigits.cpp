#include "numtext/SignificantDigits.hpp"

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "rtl/internal/WideMul.hpp"

namespace qorvan::numtext_internal {

namespace {

// Little-endian binary big integer, 32-bit limbs. Binary rather than
// bignum_internal's base-10^9 limbs: the table needs the top 128 bits of
// each power, which decimal limbs give only after a radix conversion.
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

using rtl_internal::Uint128;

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
  Uint128 rhs = rtl_internal::mul_64x64(2 * AD + 1, kPow5[static_cast<std::size_t>(At)]);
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

}  // namespace

void write8(std::uint32_t AValue, char* AOut) noexcept {
  // y / 2^57 exceeds AValue / 10^6 by less than 10^8 / 2^57 < 7e-10. Each
  // pair is the integer part; the fraction times 100 gives the next. The
  // excess grows a hundredfold per pair, to below 7e-4 at the last, and
  // always stays under the gap to the next integer (the true fractions are
  // multiples of 10^-6, 10^-4, 10^-2 and 1).
  constexpr std::uint64_t kMask = (std::uint64_t{1} << 57) - 1;
  std::uint64_t y = AValue * std::uint64_t{144115188076};  // ceil(2^57 / 10^6)
  for (int pair = 0; pair < 4; ++pair) {
    std::memcpy(AOut + 2 * pair, &kPairs[2 * (y >> 57)], 2);
    y = (y & kMask) * 100;
  }
}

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

// Method: the significand times a power of ten truncated to 128 bits (as
// in Grisu-style shortest conversion, here for a fixed digit count). The
// product is too small by less than one unit of its lowest word, so it
// decides the rounding unless it lies just below the rounding point. There,
// a value of 10^AN or more whose scale 10^-s has at most 27 fives is
// compared with the rounding point exactly in 128-bit integers; that covers
// every exact tie, since a tie needs 5^-s to divide the significand (5^23
// exceeds 2^53). Anything else goes back to the exact expansion: a product
// within 2^-67 of the last place's half, a chance below 2^-66 per value.
bool short_digits(const TenPowers& ATen, std::uint64_t Am, std::int32_t Ae, std::int32_t AN,
                  ShortDigits& AOut) noexcept {
  assert(Am != 0 && AN >= 1 && AN <= kMaxShortDigits && "short path outside its range");
  // v = m x 2^e with m in [2^63, 2^64), so 10^x_low <= v < 10^(x_low + 2).
  const int lz = std::countl_zero(Am);
  const std::uint64_t m = Am << lz;
  const std::int32_t e = Ae - lz;
  const std::int32_t x_low = floor_log10_pow2(e + 63);
  const std::int32_t s = AN - 1 - x_low;
  assert(s >= TenPowers::kMinPower && s <= TenPowers::kMaxPower);
  const TenPowers::Entry& p = ATen.Get(s);

  // v x 10^s = (w2:w1:w0) x 2^-g; the truncated power of ten makes the
  // product at most m x 1 < 2^64 units of w0 too small (none when exact).
  const rtl_internal::Uint128 lo = rtl_internal::mul_64x64(m, p.Lo);
  const rtl_internal::Uint128 hi = rtl_internal::mul_64x64(m, p.Hi);
  const std::uint64_t w1 = hi.Lo + lo.Hi;
  const std::uint64_t w2 = hi.Hi + (w1 < lo.Hi ? 1U : 0U);
  const std::int32_t g = -(e + p.Exponent);
  // 10^(AN-1) <= v x 10^s < 10^(AN+1) < 2^61 and the product is at least
  // 2^190, so the integer part sits in w2 with 3..63 fraction bits below it.
  const std::int32_t sh = g - 128;
  assert(sh >= 3 && sh <= 63 && "product outside its expected range");
  const std::uint64_t floor = w2 >> sh;
  const std::uint64_t frac_mask = (std::uint64_t{1} << sh) - 1;
  const std::uint64_t frac = w2 & frac_mask;
  const std::uint64_t half = std::uint64_t{1} << (sh - 1);
  const std::uint64_t limit = kPow10[static_cast<std::size_t>(AN)];
  // AN digits: round up when the fraction is at least one half. AN + 1
  // digits: the last one decides. Selected without branches, since either
  // case is as likely as the other.
  const bool wide = floor >= limit;
  const std::uint64_t tenth = floor / 10;
  const std::uint64_t last = floor - 10 * tenth;
  std::uint64_t digits = wide ? tenth : floor;
  bool up = wide ? last >= 5 : frac >= half;
  // The true fraction lies above the computed one by less than one unit of
  // w0: it can reach the rounding point only from just below it, where
  // every fraction bit above w0 is one but the first (AN digits), or the
  // last digit is a 4 and every fraction bit is one (AN + 1 digits).
  const bool near = w1 == ~std::uint64_t{0} && !p.Exact &&
                    (wide ? last == 4 && frac == frac_mask : frac == half - 1);
  if (near) [[unlikely]] {
    const std::int32_t scale = wide ? 1 - s : -s;
    if (s >= 0 || scale > kMaxExactScale) return false;
    up = reaches_half(m, e, digits, scale);
  }
  std::int32_t x = x_low + (wide ? 1 : 0);
  digits += up ? 1U : 0U;
  if (digits == limit) {
    digits = kPow10[static_cast<std::size_t>(AN - 1)];
    ++x;
  }
  assert(digits >= kPow10[static_cast<std::size_t>(AN - 1)] && digits < limit);
  AOut = {digits, x};
  return true;
}

std::size_t write_short_text(bool ANegative, const ShortDigits& ADigits, std::int32_t AN,
                             char* AOut) noexcept {
  // The digits in 8-digit blocks (independent of each other), then the
  // text assembled with fixed-size copies into the slack of AOut;
  // each piece overwrites what the previous one wrote beyond its place.
  // Digits end at digits[23]; the 16 bytes after them are only copied over.
  char digits[40];
  std::memset(digits + 24, '0', 16);
  const std::uint64_t v = ADigits.Digits;
  constexpr std::uint64_t kBlock = 100000000;
  if (AN > 16) {
    const std::uint64_t top = v / (kBlock * kBlock);  // one digit
    const std::uint64_t rest = v - top * kBlock * kBlock;
    digits[7] = static_cast<char>('0' + top);
    write8(static_cast<std::uint32_t>(rest / kBlock), digits + 8);
    write8(static_cast<std::uint32_t>(rest % kBlock), digits + 16);
  } else if (AN > 8) {
    write8(static_cast<std::uint32_t>(v / kBlock), digits + 8);
    write8(static_cast<std::uint32_t>(v % kBlock), digits + 16);
  } else {
    write8(static_cast<std::uint32_t>(v), digits + 16);
  }
  const char* const first = digits + 24 - AN;
  char* at = AOut;
  *at = '-';
  at += ANegative ? 1 : 0;
  at[0] = first[0];
  at[1] = '.';
  std::memcpy(at + 2, first + 1, 16);
  at += AN + 1;
  *at++ = 'E';
  const std::int32_t x = ADigits.Exponent;
  const std::uint32_t ux = x < 0 ? static_cast<std::uint32_t>(-x) : static_cast<std::uint32_t>(x);
  assert(ux < 1000);
  *at = '-';
  at += x < 0 ? 1 : 0;
  const std::uint32_t pair = ux % 100;
  const char exponent[8] = {static_cast<char>('0' + ux / 100), kPairs[2 * pair], kPairs[2 * pair + 1]};
  const std::size_t width = 1 + (ux >= 10 ? 1U : 0U) + (ux >= 100 ? 1U : 0U);
  std::memcpy(at, exponent + (3 - width), 4);
  at += width;
  return static_cast<std::size_t>(at - AOut);
}

std::size_t format_short(const TenPowers& ATen, bool ANegative, std::uint64_t Am, std::int32_t Ae,
                         std::int32_t AN, char* AOut) noexcept {
  ShortDigits digits{};
  if (!short_digits(ATen, Am, Ae, AN, digits)) return 0;
  return write_short_text(ANegative, digits, AN, AOut);
}

}  // namespace qorvan::numtext_internal
