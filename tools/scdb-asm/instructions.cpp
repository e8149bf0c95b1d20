/*
 * Keeps the mnemonics in one list and answers lookups from it in both directions. The list is
 * spread once over a 256-entry table indexed by opcode, so going from a byte to its entry is a
 * plain index, while going from a name to its entry scans the list. Both lookups hand out entries
 * in static storage, so the caller frees nothing.
 */
#include "tools/scdb-asm/instructions.h"

#include <array>

namespace scdb_asm {
namespace {

// Rows may stand in any order, because build_table places each by its opcode. Opcodes and names
// must both stay unique: with a repeated opcode the later row would win in the table.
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
  // Every slot first gets its own number and a null name, so byte 2 answers {2, nullptr, kNone}.
  // The named rows must come after this or they would be wiped.
  for (int i = 0; i < 256; ++i) table[i] = {static_cast<uint8_t>(i), nullptr, Operands::kNone};
  for (const InstructionInfo& info : kNamed) table[info.opcode] = info;
  return table;
}

const std::array<InstructionInfo, 256> kTable = build_table();

}  // namespace

const InstructionInfo& instruction_info(uint8_t opcode) { return kTable[opcode]; }

// Scans only the named rows, so a null name is never compared. The match is exact, including case.
const InstructionInfo* find_instruction(std::string_view name) {
  for (const InstructionInfo& info : kNamed) {
    if (name == info.name) return &info;
  }
  return nullptr;
}

}  // namespace scdb_asm
