#include "script/modules/format_script_text.h"

#include <string>
#include <string_view>

#include "core/base/unicode_utf8.h"

namespace {

std::string StripSections(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool inside = false;
  // A carriage return is one byte and never part of a longer UTF-8 sequence,
  // so a byte walk visits the same characters as a character walk.
  for (char c : text) {
    if (c == '\r') {
      inside = !inside;
    } else if (!inside) {
      out.push_back(c);
    }
  }
  return out;
}

std::string ExpandEscapes(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  size_t p = 0;
  // The character at p (whole, so a backslash never splits a multi-byte one).
  auto char_at = [&](size_t at) { return text.substr(at, base::utf8_char_length(text, at)); };
  while (p < text.size()) {
    const std::string_view ch = char_at(p);
    p += ch.size();
    if (ch != "\\") {
      out.append(ch);
      continue;
    }
    if (p >= text.size()) break;  // a final backslash is dropped
    const std::string_view next = char_at(p);
    p += next.size();
    if (next == "n") {
      out.push_back('\n');
    } else if (next == "r") {
      out.push_back('\r');
      while (p < text.size()) {
        const std::string_view in = char_at(p);
        p += in.size();
        if (in != "\\") {
          out.append(in);
          continue;
        }
        if (p >= text.size()) break;
        const std::string_view escaped = char_at(p);
        p += escaped.size();
        if (escaped == "r") break;
        out.append(escaped);
      }
      out.push_back('\r');
    }
    // Any other escaped character is dropped with its backslash.
  }
  return out;
}

}  // namespace

void FormatScriptText(CStringUTF8& result, int32_t mode, CStringUTF8 source) {
  switch (mode) {
    case 0:
      result = StripSections(source.view());
      return;
    case 1:
      result = ExpandEscapes(source.view());
      return;
    default:
      result = CStringUTF8();
      return;
  }
}

CStringUTF8 FormatScriptText(int32_t mode, const CStringUTF8& source) {
  CStringUTF8 result;
  FormatScriptText(result, mode, source);
  return result;
}
