#include "qorvan/numtext/DoubleFormatter.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>

#include "bignum/Limbs.hpp"
#include "numtext/DigitList.hpp"
#include "numtext/FormatterTables.hpp"
#include "numtext/SignificantDigits.hpp"
#include "qorvan/rtl/Exceptions.hpp"

namespace qorvan::numtext_internal {

using bignum_internal::kLimbBase;
using CADUtils::TDoubleFormatter;

LimbPowers::LimbPowers(std::uint32_t ABase, std::int32_t AExponent) {
  const auto count = static_cast<std::size_t>(std::max(AExponent, -1) + 1);
  FStart.reserve(count + 1);
  bignum_internal::Limbs cur{1};
  for (std::size_t k = 0; k < count; ++k) {
    FStart.push_back(static_cast<std::uint32_t>(FLimbs.size()));
    for (const std::uint32_t limb : cur) FLimbs.push_back(limb);
    bignum_internal::scale(cur, ABase);
  }
  FStart.push_back(static_cast<std::uint32_t>(FLimbs.size()));
}

namespace {

// Everything the class keeps between calls: the two digit-list tables and,
// beside them, the same powers in base 10^9 (exact expansions) and 128-bit
// powers of ten (the short path), which the formatting uses.
// Created empty by the class start-up, filled once by the first
// construction (double-checked under a lock that only that fill takes),
// read without any lock afterwards.
struct FormatterState {
  TDoubleFormatter::TPowerTable Pow2;
  TDoubleFormatter::TPowerTable Pow5;
  LimbPowers Limb2;
  LimbPowers Limb5;
  TenPowers Ten;
  std::mutex FillLock;
  std::atomic<bool> Filled{false};
};

// The class tables: a plain pointer (constant-initialised, no static
// constructor or destructor), owned by the class start-up and shut-down,
// which the host never runs concurrently with formatting.
constinit FormatterState* g_state = nullptr;

constexpr std::int32_t kPow2Exponent = 1024;
constexpr std::int32_t kPow5Exponent = 1076;

std::int32_t limb_digits(std::uint32_t ALimb) noexcept {
  std::int32_t n = 1;
  while (ALimb >= 10) {
    ALimb /= 10;
    ++n;
  }
  return n;
}

// Writes the ACount low decimal digits of ALimb (leading zeros included)
// to AOut, most significant first, as digit values or, with AZero = '0', as
// characters.
template <typename T>
void write_limb(std::uint32_t ALimb, std::int32_t ACount, T* AOut, T AZero) {
  for (std::int32_t i = ACount; i-- > 0;) {
    AOut[i] = static_cast<T>(static_cast<std::uint32_t>(AZero) + ALimb % 10);
    ALimb /= 10;
  }
}

TDoubleFormatter::TPowerTable expand(const LimbPowers& APowers) {
  TDoubleFormatter::TPowerTable table;
  table.SetCapacity(APowers.Count());
  for (std::int32_t k = 0; k < APowers.Count(); ++k) {
    const std::span<const std::uint32_t> p = APowers.Power(k);
    const std::size_t top = p.size() - 1;
    const std::int32_t lead = limb_digits(p[top]);
    auto list = std::make_unique<TDoubleFormatter::TByteList>();
    list->SetCount(lead + 9 * static_cast<std::int32_t>(top));
    std::uint16_t* out = &(*list)[0];
    write_limb<std::uint16_t>(p[top], lead, out, 0);
    out += lead;
    for (std::size_t i = top; i-- > 0; out += 9) write_limb<std::uint16_t>(p[i], 9, out, 0);
    table.Add(std::move(list));
  }
  return table;
}

FormatterState& fill_state(FormatterState* state);

// The class state, filled; the common case (already filled) stays inline.
FormatterState& filled_state() {
  FormatterState* state = g_state;
  if (state != nullptr && state->Filled.load(std::memory_order_acquire)) return *state;
  return fill_state(state);
}

FormatterState& fill_state(FormatterState* state) {
  if (state == nullptr) throw rtl::Exception(messages::DoubleFormatterNoTables);
  const std::lock_guard<std::mutex> lock(state->FillLock);
  if (!state->Filled.load(std::memory_order_relaxed)) {
    // Built aside and moved in only when complete, so a failure (out of
    // memory) leaves the tables empty and the next construction retries.
    LimbPowers limb2(2, kPow2Exponent);
    LimbPowers limb5(5, kPow5Exponent);
    TDoubleFormatter::TPowerTable pow2 = expand(limb2);
    TDoubleFormatter::TPowerTable pow5 = expand(limb5);
    TenPowers ten = TenPowers::Make();
    state->Limb2 = std::move(limb2);
    state->Limb5 = std::move(limb5);
    state->Ten = std::move(ten);
    state->Pow2 = std::move(pow2);
    state->Pow5 = std::move(pow5);
    state->Filled.store(true, std::memory_order_release);
  }
  return *state;
}

// The longest product: 2^52 x 5^1074 has 767 digits, 86 limbs.
constexpr std::size_t kMaxLimbs = 88;
constexpr std::size_t kMaxDigits = 9 * kMaxLimbs;

// A finite nonzero double is m x 2^e; its exact decimal digits are those of
// m x 2^e (e >= 0) or of m x 5^-e, the point then -e digits from the right.
// The fixed-point text that ConverToSciFormat cuts is exactly these digits followed
// by one "0" (its fraction is one place wider than the exact expansion), so
// the significant digits, the exponent and that one zero determine every
// result.
std::string format_finite(const FormatterState& AState, bool ANegative, std::uint64_t m,
                          std::int32_t e, std::int32_t N) {
  const std::span<const std::uint32_t> power = e >= 0 ? AState.Limb2.Power(e) : AState.Limb5.Power(-e);
  assert(power.size() + 2 <= kMaxLimbs && "power beyond the product buffer");

  // d := m x power, with m split into two base-10^9 limbs so that every
  // partial sum fits 64 bits (below 1.01e18). The product stays in a
  // fixed array rather than bignum_internal's Limbs, which would allocate
  // on every call.
  std::array<std::uint32_t, kMaxLimbs> d;
  const std::uint64_t m_lo = m % kLimbBase;
  const std::uint64_t m_hi = m / kLimbBase;
  std::uint64_t carry = 0;
  std::uint64_t prev = 0;
  std::size_t len = 0;
  for (const std::uint32_t limb : power) {
    const std::uint64_t p = limb;
    const std::uint64_t t = m_lo * p + m_hi * prev + carry;
    d[len++] = static_cast<std::uint32_t>(t % kLimbBase);
    carry = t / kLimbBase;
    prev = p;
  }
  const std::uint64_t t = m_hi * prev + carry;
  d[len++] = static_cast<std::uint32_t>(t % kLimbBase);
  d[len++] = static_cast<std::uint32_t>(t / kLimbBase);
  while (d[len - 1] == 0) --len;

  const std::int32_t lead = limb_digits(d[len - 1]);
  const std::int64_t total = lead + 9 * static_cast<std::int64_t>(len - 1);
  std::int64_t x = total - 1 + std::min(e, 0);
  const std::int64_t want = N >= 1 ? std::min<std::int64_t>(std::int64_t{N} + 1, total) : total;

  // The first `want` digits as characters (whole limbs, so possibly more).
  std::array<char, kMaxDigits> digits;
  char* const first = digits.data();
  char* at = first;
  write_limb(d[len - 1], lead, at, '0');
  at += lead;
  for (std::size_t limb = len - 1; at - first < want && limb-- > 0; at += 9) {
    write_limb(d[limb], 9, at, '0');
  }

  // Mantissa digits: N of them (padded with zeros, rounded on the first
  // dropped digit), or for N <= 0 all digits plus the fixed-point text's
  // final zero.
  std::int64_t keep = total;
  std::int64_t pad = 0;
  if (N <= 0) {
    pad = 1;
  } else if (N >= total) {
    pad = N - total;
  } else {
    keep = N;
    if (first[N] >= '5') {
      at = first + N;
      while (at != first && at[-1] == '9') *--at = '0';
      if (at == first) {
        *first = '1';  // 99..9 + 1: one digit more, the last one dropped
        ++x;
      } else {
        ++at[-1];
      }
    }
  }

  std::string out;
  out.reserve((ANegative ? 1 : 0) + static_cast<std::size_t>(keep + pad) + 8);
  if (ANegative) out.push_back('-');
  out.push_back(*first);
  out.push_back('.');
  out.append(first + 1, static_cast<std::size_t>(keep - 1));
  out.append(static_cast<std::size_t>(pad), '0');
  out.push_back('E');
  double_formatter::append_decimal(out, x);
  return out;
}

}  // namespace

void double_formatter_class_create() {
  auto state = std::make_unique<FormatterState>();
  double_formatter_class_destroy();
  g_state = state.release();
}

void double_formatter_class_destroy() {
  const std::unique_ptr<FormatterState> state(std::exchange(g_state, nullptr));
}

}  // namespace qorvan::numtext_internal

namespace qorvan::CADUtils {

TDoubleFormatter::TByteList::~TByteList() = default;

TDoubleFormatter::TDoubleFormatter() { static_cast<void>(numtext_internal::filled_state()); }

TDoubleFormatter::~TDoubleFormatter() = default;

std::string TDoubleFormatter::FormatDoubleBySignificantDigits(
    double Value, std::int32_t SignificantDigitCount) const {
  const numtext_internal::FormatterState& state = numtext_internal::filled_state();
  const auto bits = std::bit_cast<std::uint64_t>(Value);
  const bool negative = (bits >> 63) != 0;
  const auto biased = static_cast<std::int32_t>((bits >> 52) & 0x7FFU);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7FF) {
    if (fraction != 0) return "NAN";
    return negative ? "-INF" : "INF";
  }
  if (biased == 0 && fraction == 0) return negative ? "-0.0E0" : "0.0E0";
  const std::uint64_t m = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
  const std::int32_t e = (biased == 0 ? -1022 : biased - 1023) - 52;
  if (SignificantDigitCount >= 1 && SignificantDigitCount <= numtext_internal::kMaxShortDigits) {
    // Inside the string's own buffer for short texts, one allocation of the
    // exact size for longer ones.
    char text[numtext_internal::kShortBuffer];
    const std::size_t length =
        numtext_internal::format_short(state.Ten, negative, m, e, SignificantDigitCount, text);
    if (length != 0) return std::string(text, length);
  }
  return numtext_internal::format_finite(state, negative, m, e, SignificantDigitCount);
}

const TDoubleFormatter::TPowerTable* TDoubleFormatter::Pow2() noexcept {
  return numtext_internal::g_state == nullptr ? nullptr : &numtext_internal::g_state->Pow2;
}

const TDoubleFormatter::TPowerTable* TDoubleFormatter::Pow5() noexcept {
  return numtext_internal::g_state == nullptr ? nullptr : &numtext_internal::g_state->Pow5;
}

}  // namespace qorvan::CADUtils
