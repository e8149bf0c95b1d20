#include "script/modules/func_string.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "core/base/safe_format.h"
#include "core/base/unicode_utf8.h"
#include "script/modules/format_script_text.h"

namespace {

// How many missing values one format call pops (each shows the empty-stack error).
constexpr size_t kMaxMissingFormatValues = 8;

// The slot a value contributes, or false for a value that contributes none.
bool MakeSlot(const CScriptValue& value, std::vector<base::FormatArg>& slots) {
  const CScriptValue& final_value = value.ResolveValue();
  switch (value.GetTypeDeref()) {
    case CScriptValue::kTypeText:
      slots.emplace_back(std::string_view(final_value.GetOwnText()));
      return true;
    case CScriptValue::kTypeUserAnime:
      slots.emplace_back(CFuncString::ObjectId(value.GetUserAnime()));
      return true;
    case CScriptValue::kTypeSprite:
      slots.emplace_back(CFuncString::ObjectId(value.GetSprite()));
      return true;
    case CScriptValue::kTypeSpriteAnime:
      slots.emplace_back(CFuncString::ObjectId(value.GetSpriteAnime()));
      return true;
    case CScriptValue::kTypeObject7:
      slots.emplace_back(CFuncString::ObjectId(value.GetObject7()));
      return true;
    case CScriptValue::kTypeObject6:
      return false;
    default:  // integers, and values whose object or referent is gone
      slots.emplace_back(final_value.GetInt());
      return true;
  }
}

// The end of the conversion that starts at `percent` and how many slots it
// may take (a '*' width or precision takes one of its own). The formatter
// itself judges the conversion and says how many it took; this only finds
// where it ends.
size_t ConversionEnd(std::string_view format, size_t percent, size_t& slots_taken) {
  size_t q = percent + 1;
  slots_taken = 0;
  auto digits = [&] {
    while (q < format.size() && format[q] >= '0' && format[q] <= '9') ++q;
  };
  while (q < format.size() && std::strchr("-+ #0'", format[q]) != nullptr && format[q] != 0) ++q;
  if (q < format.size() && format[q] == '*') {
    ++slots_taken;
    ++q;
  } else {
    digits();
  }
  if (q < format.size() && format[q] == '.') {
    ++q;
    if (q < format.size() && format[q] == '*') {
      ++slots_taken;
      ++q;
    } else {
      digits();
    }
  }
  while (q < format.size() && std::strchr("hlLjzt", format[q]) != nullptr && format[q] != 0) ++q;
  if (q < format.size()) {
    if (format[q] != '%') ++slots_taken;
    ++q;
  }
  return q;
}

}  // namespace

uint32_t CFuncString::ObjectId(const void* object) {
  // Folding both halves of the address keeps the id of one object the same for
  // its whole life, which is all a script can compare.
  const uint64_t address = reinterpret_cast<uintptr_t>(object);
  return static_cast<uint32_t>(address) ^ static_cast<uint32_t>(address >> 32);
}

std::string CFuncString::CutAtCharacter(std::string text, size_t limit) {
  if (text.size() <= limit) return text;
  size_t start = limit;
  // Back up to the lead byte of the character that holds byte `limit - 1`.
  size_t back = 0;
  while (start > 0 && back < 4 && (static_cast<uint8_t>(text[start - 1]) & 0xC0) == 0x80) {
    --start;
    ++back;
  }
  if (start > 0) {
    const size_t lead = start - 1;
    if (lead + base::utf8_char_length(text, lead) > limit)
      start = lead;
    else
      start = limit;
  } else {
    start = limit;
  }
  text.resize(start);
  return text;
}

bool CFuncString::FormatValues(const CStringUTF8& format_text, std::span<const CScriptValue> values,
                               std::string& result, std::string& error) {
  std::vector<base::FormatArg> slots;
  slots.reserve(values.size());
  for (const CScriptValue& value : values) MakeSlot(value, slots);
  result.clear();
  error.clear();
  if (slots.empty()) {
    result = format_text.str();
    return true;
  }
  std::string_view format = format_text.view();
  format = format.substr(0, format.find('\0'));
  // Conversion by conversion, so formatting stops once the limit is reached
  // and long texts past it are never built.
  size_t pos = 0;
  size_t next_slot = 0;
  std::string out;
  while (pos < format.size() && out.size() < kFormatLimit) {
    const size_t percent = format.find('%', pos);
    if (percent == std::string_view::npos) {
      out.append(format.substr(pos));
      break;
    }
    out.append(format.substr(pos, percent - pos));
    size_t taken = 0;
    const size_t end = ConversionEnd(format, percent, taken);
    const size_t first = std::min(next_slot, slots.size());
    const size_t count = std::min(taken, slots.size() - first);
    const base::FormatResult piece =
        base::safe_format(format.substr(percent, end - percent),
                          std::span<const base::FormatArg>(slots).subspan(first, count));
    if (!piece.ok()) {
      error = base::format_error_text(piece.error);
      error += " (byte ";
      error += std::to_string(percent + piece.error_offset);
      error += ")";
      return false;
    }
    out.append(piece.text);
    // A %c of 0 ends the text, as a C buffer would.
    if (piece.cut_at_zero) break;
    // A '%' that starts no conversion is written as it stands and takes no
    // value, so the formatter's count is the one that holds.
    next_slot += piece.args_used;
    pos = end;
  }
  result = CutAtCharacter(std::move(out), kFormatLimit);
  return true;
}

void CFuncString::Execute(CScript& /*script*/) {
  const int32_t sub = PopInt();
  switch (sub) {
    case 0: {
      const int32_t n = PopInt();
      const CStringUTF8 format = PopText();
      std::vector<CScriptValue> values;
      if (n > 0) {
        // Each value missing from the stack shows the empty-stack error and
        // reads as integer 0, like any pop. A huge count would then show
        // messages for ever, so only the first few missing values are popped;
        // the format cannot use more values than it holds conversions anyway.
        const size_t present = m_vm.GetValueStack().size();
        const size_t count = std::min(static_cast<size_t>(n), present + kMaxMissingFormatValues);
        values.reserve(count);
        for (size_t i = 0; i < count; ++i) values.push_back(PopValue());
      }
      std::string result;
      std::string error;
      if (!FormatValues(format, values, result, error)) {
        m_vm.ShowScriptError(FormatString("書式 %s を処理できません: %s", format, error));
        result.clear();
      }
      PushResult(CScriptValue(std::move(result)));
      return;
    }
    case 1: {
      const int32_t selector = PopInt();
      CStringUTF8& buffer = m_document.GetTextBuffer();
      if (selector == 0) {
        PushResult(CScriptValue(buffer.str()));
        buffer.Clear();
      } else {
        buffer.Append(PopText().str());
      }
      return;
    }
    case 2: {
      const int32_t mode = PopInt();
      const CStringUTF8 text = PopText();
      PushResult(CScriptValue(FormatScriptText(mode, text).str()));
      return;
    }
    case 3: {
      const CStringUTF8 text = PopText();
      const CStringUTF8 separator = PopText();
      const int32_t index = PopInt();
      const std::vector<CStringUTF8> parts = text.Split(separator);
      const bool inside = index >= 0 && static_cast<size_t>(index) < parts.size();
      PushResult(CScriptValue(inside ? parts[static_cast<size_t>(index)].str() : std::string()));
      return;
    }
    case 4:
      PushResult(PopValue().GetText().ToInt(10));
      return;
    case 5: {
      const CStringUTF8 text = PopText();
      const int32_t chars = text.GetLength();
      std::string cut;
      const int32_t last = chars > 0 ? text.GetByteOffset(chars - 1) : -1;
      if (last > 0) cut = text.str().substr(0, static_cast<size_t>(last));
      PushResult(CScriptValue(std::move(cut)));
      return;
    }
    default:
      return;
  }
}
