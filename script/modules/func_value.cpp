#include "script/modules/func_value.h"

#include "core/base/safe_format.h"

namespace {
constexpr const char* kFullWidthDigits[10] = {"０", "１", "２", "３", "４",
                                              "５", "６", "７", "８", "９"};
constexpr const char* kIdeographicSpace = "　";
}  // namespace

std::string CFuncValue::ToFullWidth(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  // Digits and blanks are single bytes that never occur inside a multi-byte
  // character, so a byte walk converts exactly the characters meant.
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      out += kFullWidthDigits[c - '0'];
    } else if (c == ' ') {
      out += kIdeographicSpace;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

void CFuncValue::Execute(CScript& /*script*/) {
  if (PopInt() != 0) return;
  const CStringUTF8 format = PopText();
  const int32_t number = PopInt();
  const int32_t mode = PopInt();
  const base::FormatArg slot(number);
  const base::FormatResult formatted =
      base::safe_format(format.view(), std::span<const base::FormatArg>(&slot, 1),
                        base::FormatOptions{base::FormatMode::kIntegerOnly});
  if (!formatted.ok()) {
    m_vm.ShowScriptError(FormatString("書式 %s を処理できません: %s", format,
                                      base::format_error_text(formatted.error)));
    PushResult(CStringUTF8());
    return;
  }
  PushResult(CScriptValue(mode == 1 ? ToFullWidth(formatted.text) : formatted.text));
}
