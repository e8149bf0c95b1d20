#pragma once
// The instruction set of compiled scripts, as the assembler and the disassembler
// see it: opcode, mnemonic and operand shape. Multi-byte operands are big-endian;
// text operands end with a zero byte.
#include <cstdint>
#include <string>
#include <string_view>

namespace scdb_asm {

constexpr uint32_t kScdbMagicValue = 0x42444353;  // "SCDB" little-endian
constexpr uint8_t kOpEnd = 0;
constexpr uint8_t kOpReturn = 1;
constexpr uint8_t kOpCall = 23;
constexpr uint8_t kOpChoice = 25;
constexpr uint8_t kOpEscape = 26;
constexpr uint8_t kOpPushInt = 50;
constexpr uint8_t kOpPushText = 51;

enum class Operands {
  kNone,
  kInt,      // one 4-byte integer
  kTwoInts,  // two 4-byte integers
  kTarget,   // one 4-byte jump target (code offset)
  kText,     // bytes up to a zero byte
  kChoice,   // a 4-byte target, then the caption code
  kEscape,   // one byte; escape 1 is followed by nested code
};

struct InstructionInfo {
  uint8_t opcode;
  const char* name;  // null for bytes without a mnemonic (one-byte no-ops)
  Operands operands;
};

// The entry of any opcode (bytes without a mnemonic answer a kNone entry).
const InstructionInfo& instruction_info(uint8_t opcode);
// The entry of a mnemonic, null when there is none.
const InstructionInfo* find_instruction(std::string_view name);

}  // namespace scdb_asm
