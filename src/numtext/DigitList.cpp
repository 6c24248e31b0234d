/*
 * Splits doubles into bits and does exact decimal arithmetic on lists that hold the most
 * significant digit first. Text enters through StringToList and leaves through ListToString; Pow
 * builds its table by repeated Multiply, and ConverToSciFormat rounds by adding 1 with Add. Add
 * and Multiply build their result in local vectors and store it through assign as the last step,
 * which is what lets an output be one of the operands. Nothing is kept between calls.
 */
#include "numtext/DigitList.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qorvan/rtl/Exceptions.hpp"

namespace qorvan::numtext_internal::double_formatter {

namespace {

using Digits = std::vector<std::uint16_t>;

// Replaces the content of AList with ADigits[AFrom..] in one step.
void assign(TByteList& AList, const Digits& ADigits, std::size_t AFrom = 0) {
  const std::size_t count = ADigits.size() - AFrom;
  AList.SetCount(static_cast<std::int32_t>(count));
  // With no elements there is no AList[0] whose address could be taken.
  if (count != 0) std::copy_n(ADigits.data() + AFrom, count, &AList[0]);
}

bool all_digits(const Digits& AList) {
  return std::all_of(AList.begin(), AList.end(), [](std::uint16_t d) { return d <= 9; });
}

// The long multiplication exactly as written out for lists whose elements
// are not all digits: each partial product is formed with a 16-bit carry,
// then added over the whole running result.
Digits multiply_schoolbook(const Digits& a, const Digits& b) {
  TByteList r;
  TByteList p;
  TByteList s;
  Digits partial;
  for (std::size_t i = a.size(); i-- > 0;) {
    partial.clear();
    std::uint16_t carry = 0;
    for (std::size_t j = b.size(); j-- > 0;) {
      const std::uint64_t t = std::uint64_t{a[i]} * b[j] + carry;
      partial.push_back(static_cast<std::uint16_t>(t % 10));
      // Only the low 16 bits of the quotient are kept, so for large elements the result differs
      // from a plain column sum; this is why such lists take their own path.
      carry = static_cast<std::uint16_t>(t / 10);
    }
    // The last carry becomes one element even above 9: [12] x [10] gives [12, 0], which Add then
    // normalises to [1, 2, 0].
    if (carry != 0) partial.push_back(carry);
    std::reverse(partial.data(), partial.data() + partial.size());
    for (std::size_t z = 0; z < a.size() - 1 - i; ++z) partial.push_back(0);
    assign(p, partial);
    Add(r, p, s);
    std::swap(r, s);
  }
  return r.Vector();
}

// kInvalidInteger with the offending character in place of "%s".
std::string invalid_integer_message(char c) {
  const std::string_view pattern = kInvalidInteger;
  const std::size_t at = pattern.find("%s");
  std::string out;
  out.reserve(pattern.size());
  out.append(pattern.substr(0, at));
  out.push_back(c);
  out.append(pattern.substr(at + 2));
  return out;
}

}  // namespace

void append_decimal(std::string& AOut, std::int64_t AValue) {
  // Magnitude in unsigned arithmetic, so the minimum value does not overflow.
  std::uint64_t rest = AValue < 0 ? 0 - static_cast<std::uint64_t>(AValue) : static_cast<std::uint64_t>(AValue);
  char buf[20];
  std::size_t at = sizeof buf;
  // The body runs at least once, so 0 yields "0".
  do {
    buf[--at] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (AValue < 0) AOut.push_back('-');
  AOut.append(buf + at, sizeof buf - at);
}

// For 1.0 only elements 2..11 are 1, the biased exponent 1023 being ten set bits.
TBinary GetBinary(double x) noexcept {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  TBinary out{};
  for (int i = 0; i < 64; ++i) {
    out[static_cast<std::size_t>(63 - i)] = static_cast<std::uint8_t>((bits >> i) & 1U);
  }
  return out;
}

// Holds for zeros, infinities and normal powers of two; a NaN has a fraction bit set, so it gives
// false.
bool TailPartEqualZero(const TBinary& ABinary) noexcept {
  for (std::size_t k = 12; k < 64; ++k) {
    if (ABinary[k] == 1) return false;
  }
  return true;
}

void Add(const TByteList& A, const TByteList& B, TByteList& R) {
  const Digits& a = A.Count() < B.Count() ? B.Vector() : A.Vector();
  const Digits& b = A.Count() < B.Count() ? A.Vector() : B.Vector();
  // Filled from the end; the carry stays below 14564 for any 16-bit
  // elements, so it fits the one extra element.
  Digits out(a.size() + 1);
  // pos marks the first element written. Without a final carry it stops at 1 and assign skips the
  // spare slot: [0,5] + [1] gives [0,6], while [9,9] + [1] gives [1,0,0].
  std::size_t pos = out.size();
  std::uint32_t carry = 0;
  const std::size_t shift = a.size() - b.size();
  for (std::size_t i = b.size(); i-- > 0;) {
    carry += std::uint32_t{a[i + shift]} + b[i];
    out[--pos] = static_cast<std::uint16_t>(carry % 10);
    carry /= 10;
  }
  // Runs on even when the carry is 0, because elements above 9 here still have to be split into
  // digits.
  for (std::size_t j = shift; j-- > 0;) {
    carry += a[j];
    out[--pos] = static_cast<std::uint16_t>(carry % 10);
    carry /= 10;
  }
  if (carry != 0) out[--pos] = static_cast<std::uint16_t>(carry);
  assign(R, out, pos);
}

void Multiply(const TByteList& A, const TByteList& B, TByteList& R) {
  const Digits& a = A.Vector();
  const Digits& b = B.Vector();
  if (a.empty()) {
    R.Clear();
    return;
  }
  if (!all_digits(a) || !all_digits(b)) {
    const Digits r = multiply_schoolbook(a, b);
    assign(R, r);
    return;
  }
  // Adding the partial products one by one gives a result as long as the
  // longest partial product (the one of A's leading digit, shifted furthest)
  // or as the product's own digits, whichever is more. The longest partial
  // product is |A| + |B| - 1 digits, one more when A[0] x B carries out.
  const std::size_t la = a.size();
  const std::size_t lb = b.size();
  // Each partial product is then just its shift zeros, at most |A| - 1 of them: [1,2,3] x [] gives
  // [0,0].
  if (lb == 0) {
    assign(R, Digits(la - 1, 0));
    return;
  }
  std::vector<std::uint64_t> acc(la + lb, 0);  // acc[k]: place value 10^k
  for (std::size_t i = 0; i < la; ++i) {
    const std::uint64_t ai = a[la - 1 - i];
    if (ai == 0) continue;
    for (std::size_t j = 0; j < lb; ++j) acc[i + j] += ai * b[lb - 1 - j];
  }
  Digits out(la + lb);
  std::uint64_t carry = 0;
  for (std::size_t k = 0; k < la + lb; ++k) {
    carry += acc[k];
    out[la + lb - 1 - k] = static_cast<std::uint16_t>(carry % 10);
    carry /= 10;
  }
  // Chooses between |A| + |B| elements and one fewer. 34 x 3 = 102 fills all three places although
  // 3 x 3 alone carries nothing out; [0,1] x [5] leaves 0, 0, 5, and dropping one zero gives
  // [0,5].
  std::uint32_t lead_carry = 0;
  for (std::size_t j = lb; j-- > 0;) lead_carry = (std::uint32_t{a[0]} * b[j] + lead_carry) / 10;
  const bool full = out[0] != 0 || lead_carry != 0;
  assign(R, out, full ? 0 : 1);
}

void Pow(std::int32_t ABase, std::int32_t AExponent, TPowerTable& C) {
  C.Clear();
  TByteList cur{1};
  C.Add(std::make_unique<TByteList>(cur));
  const std::unique_ptr<TByteList> base_digits = StringToList([ABase] {
    std::string text;
    append_decimal(text, ABase);
    return text;
  }());
  TByteList tmp;
  // Before step k, cur holds ABase^k. The table gets its own copy of each power, so C[k] stays
  // fixed while cur moves on.
  for (std::int32_t k = 0; k < AExponent; ++k) {
    Multiply(cur, *base_digits, tmp);
    std::swap(cur, tmp);
    C.Add(std::make_unique<TByteList>(cur));
  }
}

std::string ListToString(const TByteList& AList) {
  std::string out;
  out.reserve(static_cast<std::size_t>(AList.Count()));
  for (const std::uint16_t d : AList) {
    if (d <= 9) {
      out.push_back(static_cast<char>('0' + d));
    } else {
      append_decimal(out, d);
    }
  }
  return out;
}

std::unique_ptr<TByteList> StringToList(const std::string& AText) {
  auto out = std::make_unique<TByteList>();
  // Digits are gathered here first, so a bad character throws before any list is filled. Empty
  // text gives an empty list.
  Digits digits;
  digits.reserve(AText.size());
  for (const char c : AText) {
    if (c < '0' || c > '9') {
      throw rtl::EConvertError(invalid_integer_message(c));
    }
    digits.push_back(static_cast<std::uint16_t>(c - '0'));
  }
  assign(*out, digits);
  return out;
}

std::string ConverToSciFormat(const std::string& S, std::int32_t ASignificantDigitCount) {
  const std::int64_t n = ASignificantDigitCount;
  std::size_t first = 0;
  while (first < S.size() && (S[first] == '0' || S[first] == '.')) ++first;
  if (first == S.size()) return "0.0E0";

  const std::size_t int_len = std::min(S.find('.'), S.size());
  std::int64_t x = 0;
  // Below 1 the exponent follows from where the first nonzero digit stands: "0.00123" has first =
  // 4, so x = -3. Otherwise the integer part decides: "123.45" gives x = 2.
  if (int_len == 1 && S[0] == '0') {
    x = 1 - static_cast<std::int64_t>(first);
  } else {
    x = static_cast<std::int64_t>(int_len) - 1;
  }

  std::string digits;
  std::size_t pos = first;
  while (pos < S.size() && (n <= 0 || static_cast<std::int64_t>(digits.size()) < n)) {
    if (S[pos] != '.') digits.push_back(S[pos]);
    ++pos;
  }
  if (static_cast<std::int64_t>(digits.size()) < n) {
    digits.append(static_cast<std::size_t>(n) - digits.size(), '0');
  } else {
    // The first dropped digit may stand behind the point: "12.7" cut to 2 digits stops at ".", and
    // the 7 rounds 12 up to 13.
    if (pos < S.size() && S[pos] == '.') ++pos;
    if (pos < S.size() && S[pos] >= '5') {
      const std::unique_ptr<TByteList> kept = StringToList(digits);
      TByteList sum;
      Add(*kept, TByteList{1}, sum);
      // Only a run of nines grows: "9.96" to 2 digits gives 99 + 1 = 100, whose last zero is
      // dropped while the exponent rises, ending as "1.0E1".
      if (sum.Count() > kept->Count()) {
        sum.Delete(sum.Count() - 1);
        ++x;
      }
      digits = ListToString(sum);
    }
  }

  std::string out;
  out.reserve(digits.size() + 24);
  // digits is never empty here, since S[first] is neither "0" nor "." and at least that character
  // was kept.
  out.push_back(digits[0]);
  out.push_back('.');
  out.append(digits, 1);
  out.push_back('E');
  append_decimal(out, x);
  return out;
}

}  // namespace qorvan::numtext_internal::double_formatter
