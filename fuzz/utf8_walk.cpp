// Walks arbitrary bytes as engine text: character index, width, truncation,
// replacement, splitting and every conversion must stay inside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/base/codepage.h"
#include "core/base/string_utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CStringUTF8 s(bytes);
  const int32_t length = s.GetLength();
  std::string joined;
  for (int32_t i = 0; i < length; ++i) joined += s.GetCharAt(i);
  // The characters are the whole text again.
  if (joined != bytes) abort();
  if (s.GetWidth() < length || s.GetWidth() > 2 * length) abort();

  size_t walked = 0;
  while (walked < bytes.size()) {
    const base::Utf8Step step = base::decode_utf8(bytes, walked);
    if (step.length == 0 || step.length > bytes.size() - walked) abort();
    walked += step.length;
  }
  const std::string clean = WideToUtf8(Utf8ToWide(bytes));
  if (Utf8ToWide(clean) != Utf8ToWide(bytes)) abort();  // well-formed after one pass
  (void)Cp932ToUtf8(bytes);
  (void)Utf8ToCp932(bytes);

  CStringUTF8 t = s;
  t.TruncateToWidth(size > 0 ? data[0] : 0);
  if (t.GetWidth() > (size > 0 ? data[0] : 0)) abort();
  t = s;
  t.ReplaceChar('/', '\\');
  t.ReplaceChar(' ', '\0');
  t.ReplaceAll("a", "aa");
  (void)t.Split(CStringUTF8(","));
  if (t.GetLength() > 0) t.ReplaceRange(t.GetLength() / 2, 1, CStringUTF8("x"));
  (void)s.FindFrom("\x81", 1);
  return 0;
}
