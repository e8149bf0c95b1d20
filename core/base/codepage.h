#pragma once
// Conversions between the engine's text encodings. The narrow text of the
// engine is UTF-8; wide text is UTF-16 (char16_t, never wchar_t, which is 32
// bits here); the "ANSI" code page of stored names is code page 932 (Shift_JIS
// as Windows extends it), converted through iconv.
//
// None of these fail on bad input: an ill-formed UTF-8 or UTF-16 sequence
// becomes U+FFFD, an invalid code-page 932 byte becomes U+FFFD, and a
// character that code page 932 cannot hold becomes '?'. Each input is read up
// to its first zero unit, and each result is cut there, as the zero-terminated
// converters the engine was written against did. Only a missing CP932 module in
// the C library throws (std::system_error).
//
// Threading: callable from any thread.
#include <cstdint>
#include <string>
#include <string_view>

std::u16string AnsiToWide(std::string_view ansi);
std::string WideToAnsi(std::u16string_view wide);
std::u16string Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::u16string_view wide);

// The first UTF-16 unit, or the code point of a surrogate pair when the text
// starts with a high surrogate followed by a low one; 0 when a high surrogate
// stands alone or is followed by anything else, and 0 for an empty text.
uint32_t FirstCodePoint(std::u16string wide);

// Code page 932 <-> UTF-8 for names stored in archives and other binary files.
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);
