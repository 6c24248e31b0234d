#ifndef QORVAN_SRC_TAVRIN_UTF16_HPP
#define QORVAN_SRC_TAVRIN_UTF16_HPP

#include <cstddef>
#include <string>
#include <string_view>

namespace qorvan::tavrin_internal {

/// Converts UTF-8 to UTF-16. Every ill-formed part (a stray continuation
/// byte, a truncated sequence, an overlong form, a surrogate, a value above
/// U+10FFFF) becomes one U+FFFD per maximal ill-formed subpart, the practice
/// Unicode recommends, so no input is rejected and no byte is read twice
/// (rtl::Utf8ToUtf16 instead gives one U+FFFD per byte).
inline std::u16string utf8_to_utf16_per_subpart(std::string_view AText) {
  std::u16string out;
  out.reserve(AText.size());
  const std::size_t n = AText.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned b0 = static_cast<unsigned char>(AText[i]);
    if (b0 < 0x80) {
      out.push_back(static_cast<char16_t>(b0));
      ++i;
      continue;
    }
    // Sequence length and the allowed range of the second byte, which rules
    // out overlong forms, surrogates and values above U+10FFFF.
    std::size_t len = 0;
    char32_t cp = 0;
    unsigned lo = 0x80;
    unsigned hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      len = 2;
      cp = b0 & 0x1Fu;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      len = 3;
      cp = b0 & 0x0Fu;
      if (b0 == 0xE0) lo = 0xA0;
      if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      len = 4;
      cp = b0 & 0x07u;
      if (b0 == 0xF0) lo = 0x90;
      if (b0 == 0xF4) hi = 0x8F;
    } else {
      out.push_back(u'\uFFFD');
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    std::size_t got = 1;
    while (got < len && j < n) {
      const unsigned b = static_cast<unsigned char>(AText[j]);
      if (b < lo || b > hi) break;
      cp = (cp << 6) | (b & 0x3Fu);
      lo = 0x80;
      hi = 0xBF;
      ++j;
      ++got;
    }
    i = j;
    if (got < len) {
      out.push_back(u'\uFFFD');
    } else if (cp >= 0x10000) {
      const char32_t v = cp - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

}  // namespace qorvan::tavrin_internal

#endif
