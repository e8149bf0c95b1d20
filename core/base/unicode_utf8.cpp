/*
 * Converts text between UTF-8 and UTF-16 one code point at a time, and measures UTF-8 characters.
 * decode_utf8 checks every byte and reports how many it used, which is how utf8_to_utf16 advances;
 * the two append functions write the results. Malformed input becomes replacement characters and
 * does not stop a conversion. utf8_char_length looks only at the lead byte, so on damaged text it
 * can disagree with the decoder: for E3 81 41 it answers 3, while decode_utf8 uses 2 bytes.
 */
#include "core/base/unicode_utf8.h"

// Indexed by the byte value.
const uint8_t Utf8LeadLength[256] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0x00
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0x10
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0x20
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0x30
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0x40
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0x50
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0x60
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0x70
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0x80
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0x90
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0xA0
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0xB0
    1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  // 0xC0
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  // 0xD0
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,  // 0xE0
    4, 4, 4, 4, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0xF0
};

namespace base {

// The caller must keep pos below text.size(), because the first byte is read unchecked. The
// returned length is at least 1, so a loop that adds it always ends.
Utf8Step decode_utf8(std::string_view text, size_t pos) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t b0 = byte(pos);
  if (b0 < 0x80) return {b0, 1};
  uint32_t need;
  uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  char32_t cp;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;  // no overlong forms
    if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return {kReplacementChar, 1};
  }
  // Each maximal ill-formed subpart (the lead byte and the continuation bytes
  // that were valid so far) becomes one U+FFFD.
  uint32_t used = 1;
  for (uint32_t i = 0; i < need; ++i) {
    if (pos + used >= text.size()) return {kReplacementChar, used};
    const uint8_t b = byte(pos + used);
    const uint8_t min = i == 0 ? lo : 0x80;
    const uint8_t max = i == 0 ? hi : 0xBF;
    // The offending byte is not counted, so the next call decodes it afresh: E3 41 gives a
    // replacement character and then "A".
    if (b < min || b > max) return {kReplacementChar, used};
    // Each continuation byte adds six bits. E3 81 82 starts with 3, becomes 0xC1 and ends as
    // 0x3042.
    cp = (cp << 6) | (b & 0x3F);
    ++used;
  }
  return {cp, used};
}

uint32_t utf8_char_length(std::string_view text, size_t pos) {
  if (pos >= text.size()) return 0;
  // Without the unsigned cast, a byte from 0x80 up could be a negative index where char is signed.
  const uint32_t lead = Utf8LeadLength[static_cast<uint8_t>(text[pos])];
  const size_t remaining = text.size() - pos;
  // A character cut off by the end of the text is shortened to what is left: E3 81 at the end
  // gives 2.
  return lead < remaining ? lead : static_cast<uint32_t>(remaining);
}

void append_utf8(std::string& out, char32_t cp) {
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacementChar;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void append_utf16(std::u16string& out, char32_t cp) {
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacementChar;
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    // The subtraction leaves 20 bits, ten for each surrogate. U+1F600 becomes 0xF600, which splits
    // into D83D and DE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 | (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 | (cp & 0x3FF)));
  }
}

std::u16string utf8_to_utf16(std::string_view text) {
  std::u16string out;
  // Enough for any input, since no sequence yields more UTF-16 units than it has bytes.
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const Utf8Step step = decode_utf8(text, pos);
    append_utf16(out, step.code_point);
    pos += step.length;
  }
  return out;
}

std::string utf16_to_utf8(std::u16string_view text) {
  std::string out;
  // The worst case is three bytes for one unit; a surrogate pair needs only four for two.
  out.reserve(text.size() * 3);
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      const char32_t cp = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      append_utf8(out, cp);
      // Steps over the low surrogate already used in the pair, which would otherwise be written
      // again as U+FFFD.
      ++i;
    } else {
      append_utf8(out, u);  // a lone surrogate is written as U+FFFD
    }
  }
  return out;
}

char32_t first_code_point_utf8(std::string_view text) {
  // Empty text gives 0, the same answer as text that starts with a zero byte.
  if (text.empty()) return 0;
  return decode_utf8(text, 0).code_point;
}

}  // namespace base
