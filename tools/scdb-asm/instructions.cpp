#include "tools/scdb-asm/instructions.h"

#include <array>

namespace scdb_asm {
namespace {

constexpr InstructionInfo kNamed[] = {
    {0, "end", Operands::kNone},
    {1, "return", Operands::kNone},
    {10, "read.local", Operands::kNone},
    {11, "read.global", Operands::kNone},
    {12, "read.script", Operands::kNone},
    {13, "read.frame", Operands::kNone},
    {14, "assign.local", Operands::kNone},
    {15, "assign.global", Operands::kNone},
    {16, "assign.script", Operands::kNone},
    {17, "assign.frame", Operands::kNone},
    {20, "text", Operands::kText},
    {21, "jz", Operands::kTarget},
    {22, "jmp", Operands::kTarget},
    {23, "callm", Operands::kNone},
    {24, "marker", Operands::kTwoInts},
    {25, "choice", Operands::kChoice},
    {26, "escape", Operands::kEscape},
    {50, "push", Operands::kInt},
    {51, "pushs", Operands::kText},
    {52, "add", Operands::kNone},
    {53, "sub", Operands::kNone},
    {54, "mul", Operands::kNone},
    {55, "div", Operands::kNone},
    {56, "mod", Operands::kNone},
    {57, "rand", Operands::kNone},
    {58, "land", Operands::kNone},
    {59, "lor", Operands::kNone},
    {60, "band", Operands::kNone},
    {61, "bor", Operands::kNone},
    {62, "lt", Operands::kNone},
    {63, "gt", Operands::kNone},
    {64, "le", Operands::kNone},
    {65, "ge", Operands::kNone},
    {66, "eq", Operands::kNone},
    {67, "ne", Operands::kNone},
    {250, "drop", Operands::kNone},
    {251, "drop.b", Operands::kNone},
    {254, "drop2", Operands::kNone},
    {255, "result", Operands::kNone},
};

std::array<InstructionInfo, 256> build_table() {
  std::array<InstructionInfo, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = {static_cast<uint8_t>(i), nullptr, Operands::kNone};
  for (const InstructionInfo& info : kNamed) table[info.opcode] = info;
  return table;
}

const std::array<InstructionInfo, 256> kTable = build_table();

}  // namespace

const InstructionInfo& instruction_info(uint8_t opcode) { return kTable[opcode]; }

const InstructionInfo* find_instruction(std::string_view name) {
  for (const InstructionInfo& info : kNamed) {
    if (name == info.name) return &info;
  }
  return nullptr;
}

std::u16string utf8_to_utf16_lenient(std::string_view s) {
  std::u16string out;
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<uint8_t>(s[i]);
    char32_t cp = 0xFFFD;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 6 && i + 1 < s.size()) {
      cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
      len = 2;
    } else if ((c >> 4) == 14 && i + 2 < s.size()) {
      cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
      len = 3;
    } else if ((c >> 3) == 30 && i + 3 < s.size()) {
      cp = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) |
           (s[i + 3] & 0x3F);
      len = 4;
    }
    i += len;
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string utf16_to_utf8_lenient(std::u16string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = 0xFFFD;
    }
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
  return out;
}

}  // namespace scdb_asm
