#pragma once
// CScriptVM: the stack machine that runs compiled code, one instruction per call
// of ExecuteInstruction. It keeps the value stack (shared by every script and
// nested run), the frame base with its underflow check, and the module table that
// instruction 23 dispatches through. Everything else it touches belongs to the
// document and is reached through script::ScriptHost.
//
// Decisions a caller may rely on:
// - Popping an empty stack shows "Stack does not exist." (with the script trace)
//   and gives integer 0; execution goes on.
// - Division and remainder by 0, INT_MIN / -1 (and INT_MIN % -1) and the random
//   instruction with 0 push integer 0 and show a script error; they never trap.
// - A variable index outside its scope reads integer 0 and drops a write, with a
//   script error; scope 3 with no frame values behaves the same way.
// - A module number that is refused, or listed but not registered, throws
//   CExecException "Calling a function that is not registered." with the trace.
// - History recording with 0x20 and 0x40 both set records each code byte once:
//   the code-byte reader is the only recorder while 0x40 is set.
//
// The step allocates nothing for integer work and makes one virtual call to the
// host per instruction (the variable table); a byte fetch is an inline bounds test.
//
// Threading: main thread only.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/base/limits.h"
#include "core/base/string_utf8.h"
#include "script/script.h"
#include "script/script_host.h"
#include "script/script_value.h"

class CScriptVM;

namespace script {

// Opcodes with operands or effects (every other byte is a one-byte no-op).
namespace op {
constexpr uint8_t kEnd = 0;
constexpr uint8_t kReturn = 1;
constexpr uint8_t kRead0 = 10;  // 10..13 read scope 0..3
constexpr uint8_t kRead3 = 13;
constexpr uint8_t kAssign0 = 14;  // 14..17 assign scope 0..3
constexpr uint8_t kAssign3 = 17;
constexpr uint8_t kText = 20;
constexpr uint8_t kJumpIfZero = 21;
constexpr uint8_t kJump = 22;
constexpr uint8_t kCall = 23;
constexpr uint8_t kMarker = 24;
constexpr uint8_t kChoice = 25;
constexpr uint8_t kEscape = 26;
constexpr uint8_t kPushInt = 50;
constexpr uint8_t kPushText = 51;
constexpr uint8_t kAdd = 52;
constexpr uint8_t kSub = 53;
constexpr uint8_t kMul = 54;
constexpr uint8_t kDiv = 55;
constexpr uint8_t kMod = 56;
constexpr uint8_t kRandom = 57;
constexpr uint8_t kLogicalAnd = 58;
constexpr uint8_t kLogicalOr = 59;
constexpr uint8_t kBitAnd = 60;
constexpr uint8_t kBitOr = 61;
constexpr uint8_t kLess = 62;
constexpr uint8_t kGreater = 63;
constexpr uint8_t kLessEqual = 64;
constexpr uint8_t kGreaterEqual = 65;
constexpr uint8_t kEqual = 66;
constexpr uint8_t kNotEqual = 67;
constexpr uint8_t kDrop = 250;
constexpr uint8_t kDrop2 = 251;
constexpr uint8_t kDropTwo = 254;
constexpr uint8_t kSetResult = 255;
}  // namespace op

// A module entry: builds the module object for one call and runs its Execute.
using ModuleFn = void (*)(CScriptVM& vm, CScript& script);

constexpr uint32_t kMaxModuleNumber = 200;
constexpr uint32_t kBareModuleNumber = 51;  // a bare CFunc: pops nothing, does nothing

// True for the numbers the module table lists (0-4, 10-20, 22-41, 43, 50, 51,
// 52, 100, 200); every other number is refused.
bool IsListedModuleNumber(uint32_t number);

// The table instruction 23 dispatches through. Listed numbers start without an
// entry ("not registered") until a module library registers one.
class ModuleTable {
 public:
  // False (nothing changes) for a number the table refuses.
  bool Set(uint32_t number, ModuleFn fn);
  ModuleFn Get(uint32_t number) const {
    return number <= kMaxModuleNumber ? m_entries[number] : nullptr;
  }

 private:
  std::array<ModuleFn, kMaxModuleNumber + 1> m_entries{};
};

// The process-wide table that new VMs use unless given their own.
ModuleTable& GlobalModuleTable();

}  // namespace script

class CScriptVM {
 public:
  // `host` and `modules` must outlive the VM.
  explicit CScriptVM(script::ScriptHost& host,
                     const script::ModuleTable& modules = script::GlobalModuleTable());

  // Executes one instruction of `script`. Instructions 0 and 1 throw
  // tagDOCUMENT_CODE; module errors and control events pass through.
  void ExecuteInstruction(CScript& script);

  // ---- Value stack ----
  // A push beyond base::kMaxValueStack values throws CExecException (a script
  // that pushes without end ends with that error, not with the machine's memory).
  void Push(const CScriptValue& value) {
    CheckPush();
    m_stack.push_back(value);
  }
  void Push(CScriptValue&& value) {
    CheckPush();
    m_stack.push_back(std::move(value));
  }
  void PushInt(int32_t value) {
    CheckPush();
    m_stack.emplace_back(value);
  }
  void PushText(const CStringUTF8& text) {
    CheckPush();
    m_stack.emplace_back(text);
  }
  // Removes the top value into out, reference included (see the header comment
  // for the empty stack and the underflow check).
  void Pop(CScriptValue& out);
  CScriptValue Pop() {
    CScriptValue v;
    Pop(v);
    return v;
  }
  int32_t PopInt() { return Pop().GetIntDeref(); }
  CStringUTF8 PopText() { return Pop().GetText(); }
  // With the underflow check on: drops values down to the frame base and turns
  // the check off. Nothing when it is off.
  void PopToFrameBase();
  // Empties the value stack and turns the underflow check off (document reset).
  void ResetValueStack();
  std::vector<CScriptValue>& GetValueStack() { return m_stack; }
  uint32_t GetFrameBase() const { return m_frame_base; }
  void SetFrameBase(uint32_t base) { m_frame_base = base; }
  bool GetUnderflowCheck() const { return m_underflow_check; }
  void SetUnderflowCheck(bool on) { m_underflow_check = on; }

  // Instruction 23: pops the module number and runs that module.
  void CallModule(CScript& script);

  // Shows `message` with the script trace in a plain message box.
  void ShowScriptError(const CStringUTF8& message);

  script::ScriptHost& GetHost() { return m_host; }
  const script::ModuleTable& GetModules() const { return m_modules; }

 private:
  void CheckPush() {
    if (m_stack.size() >= base::kMaxValueStack) [[unlikely]] ValueStackFull();
  }
  [[noreturn]] void ValueStackFull();
  // Throws when the running frame's script stack passed its limits.
  void CheckScriptStack();
  // Appends to the message text buffer within base::kMaxTextBuffer.
  void AppendToTextBuffer(std::string text);
  uint8_t ReadCodeByte(CScript& script, uint32_t flags);
  int32_t ReadOperand(CScript& script, uint32_t flags);
  void PopRaw(CScriptValue& out);
  void ExecuteSlow(CScript& script, uint8_t opcode, uint32_t flags);
  void ReadVariable(CScript& script, int scope);
  void AssignVariable(CScript& script, int scope);
  script::ValueBank* Scope(CScript& script, int scope);
  CScriptValue* VariableTarget(CScript& script, int scope, int32_t index);
  void AppendText(CScript& script, uint32_t flags);
  void PushStringLiteral(CScript& script, uint32_t flags);
  void TextEscape(CScript& script, uint32_t flags);
  void MessageMarker(CScript& script, uint32_t flags);
  void ArithmeticOp(uint8_t opcode);

  // Escape-1 code runs nested inside the instruction (a C++ recursion); deeper
  // nesting than this is refused with a script error instead of exhausting the
  // native stack.
  static constexpr int kMaxNestedEscapes = 64;

  uint32_t m_frame_base = 0;
  bool m_underflow_check = false;
  int m_escape_depth = 0;
  std::vector<CScriptValue> m_stack;
  script::ScriptHost& m_host;
  const script::ModuleTable& m_modules;
};
