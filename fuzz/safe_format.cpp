// Formats with arbitrary formats and argument lists: the formatter must
// refuse or serve, never read a slot it was not given, and keep to its limit.
#include "core/base/safe_format.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // First byte: how many slots; then one kind byte and eight value bytes per
  // slot; the rest is the format.
  if (size < 1) return 0;
  const size_t count = data[0] % 8;
  size_t pos = 1;
  static const char* const kTexts[] = {"", "abc", "あいう", nullptr};
  static const char16_t* const kWide[] = {u"", u"x😀"};
  std::vector<base::FormatArg> args;
  for (size_t i = 0; i < count && pos + 9 <= size; ++i, pos += 9) {
    uint64_t v;
    std::memcpy(&v, data + pos + 1, sizeof v);
    double d;
    std::memcpy(&d, &v, sizeof d);
    switch (data[pos] % 8) {
      case 0:
        args.emplace_back(static_cast<int32_t>(v));
        break;
      case 1:
        args.emplace_back(static_cast<uint32_t>(v));
        break;
      case 2:
        args.emplace_back(static_cast<int64_t>(v));
        break;
      case 3:
        args.emplace_back(v);
        break;
      case 4:
        args.emplace_back(d);
        break;
      case 5:
        args.emplace_back(kTexts[v % 4]);
        break;
      case 6:
        args.emplace_back(kWide[v % 2]);
        break;
      default:
        args.emplace_back(base::PointerId{v});
        break;
    }
  }
  const std::string format(reinterpret_cast<const char*>(data + pos), size - pos);
  base::FormatOptions options;
  options.max_output = 1 << 16;
  for (base::FormatMode mode : {base::FormatMode::kAny, base::FormatMode::kIntegerOnly}) {
    options.mode = mode;
    const base::FormatResult r = base::safe_format(format, args, options);
    if (r.ok() && r.text.size() > options.max_output) abort();
    if (!r.ok() && (!r.text.empty() || r.error_offset >= format.size())) abort();
  }
  return 0;
}
