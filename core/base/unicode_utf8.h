#pragma once
// UTF-8 and UTF-16 coding of our own (the engine does not depend on the
// process locale or on iconv for Unicode). Ill-formed input never stops a
// conversion: each maximal ill-formed subpart becomes one U+FFFD, and a lone
// surrogate in UTF-16 becomes U+FFFD as well.
//
// Threading: stateless, callable from any thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Length in bytes of the character that a lead byte starts: 0xC2-0xDF give 2,
// 0xE0-0xEF give 3, 0xF0-0xF4 give 4, every other byte 1. This only marks
// character boundaries; it does not check the bytes that follow (see
// base::utf8_char_length for a step that never runs past the text).
extern const uint8_t Utf8LeadLength[256];

namespace base {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// One decoded character: its code point (U+FFFD for an ill-formed sequence)
// and the number of bytes it takes (at least 1 when pos < text.size()).
struct Utf8Step {
  char32_t code_point;
  uint32_t length;
};

// Decodes the character at `pos`; `pos` must be below text.size().
Utf8Step decode_utf8(std::string_view text, size_t pos);

// The character step of the string type: Utf8LeadLength of the byte at `pos`,
// clamped to the bytes that remain, so a sequence cut off at the end of the
// text never makes a caller read past it. 0 when pos >= text.size().
uint32_t utf8_char_length(std::string_view text, size_t pos);

// Appends the UTF-8 form of a code point (surrogates and values above
// U+10FFFF are written as U+FFFD).
void append_utf8(std::string& out, char32_t code_point);
void append_utf16(std::u16string& out, char32_t code_point);

// Whole-text conversions; they never fail.
std::u16string utf8_to_utf16(std::string_view text);
std::string utf16_to_utf8(std::u16string_view text);

// The first code point of a UTF-8 text as the width check sees it: 0 for an
// empty text, U+FFFD when the text starts with an ill-formed sequence.
char32_t first_code_point_utf8(std::string_view text);

}  // namespace base
