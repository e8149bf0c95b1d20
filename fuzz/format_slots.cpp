// The string module's formatting with arbitrary formats and script values of
// every type: it must format or refuse, never read text through a slot that
// is not a text value, and keep to its 1,024-byte limit on a whole character.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "script/modules/func_string.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // First byte: how many values; then a type byte and four value bytes per
  // value; the rest is the format.
  if (size < 1) return 0;
  const size_t count = data[0] % 10;
  size_t pos = 1;
  static const char* const kTexts[] = {"", "abc", "あいう", "%s%n", "\xE3\x81"};
  int objects[2] = {0, 0};
  std::vector<CScriptValue> values;
  script::ValueBank bank(2);
  for (size_t i = 0; i < count && pos + 5 <= size; ++i, pos += 5) {
    int32_t v;
    std::memcpy(&v, data + pos + 1, sizeof v);
    CScriptValue value(v);
    switch (data[pos] % 6) {
      case 0:
        break;
      case 1:
        value = CScriptValue(kTexts[static_cast<uint32_t>(v) % 5]);
        break;
      case 2: {  // a reference, to an integer or a text
        bank[0] = CScriptValue(v);
        bank[1] = CScriptValue(kTexts[static_cast<uint32_t>(v) % 5]);
        value = bank.MakeReference(static_cast<uint32_t>(v) % 3);  // 2 is past the bank
        break;
      }
      case 3: {
        script::LifeToken token;
        value.SetObject6(&objects[0], token.watch());
        break;
      }
      case 4: {
        static script::LifeToken alive;
        value.SetObject7(&objects[1], alive.watch());
        break;
      }
      default: {
        script::LifeToken gone;  // dies at the end of this block: the value is stale
        value.SetObject7(&objects[1], gone.watch());
        break;
      }
    }
    values.push_back(std::move(value));
  }
  const CStringUTF8 format(std::string(reinterpret_cast<const char*>(data + pos), size - pos));
  std::string result;
  std::string error;
  if (CFuncString::FormatValues(format, values, result, error)) {
    if (result.size() > CFuncString::kFormatLimit && result != format.str()) __builtin_trap();
  }
  return 0;
}
