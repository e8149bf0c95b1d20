/*
 * Runs script code one instruction at a time on a stack of values. ExecuteInstruction consumes an
 * opcode byte, does frequent integer, variable and jump work directly, and hands the rest to
 * ExecuteSlow, which picks a helper. Text, tables, choices, history and the script stack belong to
 * the host, which is asked for them when needed. Most script mistakes are shown in a box and
 * execution goes on with a substitute such as 0, whereas exceeded limits and unregistered modules
 * throw CExecException. Flag bits in the variable table decide which consumed bytes are also
 * copied into the history.
 */
#include "script/script_vm.h"

#include <algorithm>
#include <climits>

#include "core/base/exceptions.h"
#include "core/base/unicode_utf8.h"
#include "script/seek_recorder.h"

namespace script {

// The accepted numbers have gaps, for example 5 to 9, 21 and 42. Registration and CallModule both
// use this test, so an unlisted number can neither be set nor looked up.
bool IsListedModuleNumber(uint32_t n) {
  return n <= 4 || (n >= 10 && n <= 20) || (n >= 22 && n <= 41) || n == 43 || n == 50 || n == 51 ||
         n == 52 || n == 100 || n == 200;
}

// A refused number answers false and leaves the table untouched; setting an accepted number again
// replaces its function. The bare number is refused because CallModule returns on it before any
// lookup, so an entry there would not be called.
bool ModuleTable::Set(uint32_t number, ModuleFn fn) {
  if (!IsListedModuleNumber(number) || number == kBareModuleNumber) return false;
  m_entries[number] = fn;
  return true;
}

// The table is built on the first call, so code that registers modules during static
// initialization still finds a constructed table.
ModuleTable& GlobalModuleTable() {
  static ModuleTable table;
  return table;
}

}  // namespace script

namespace {

// One recorder serves every VM in the process. It starts out empty, which is why MessageMarker
// tests it before calling.
script::SeekRecorder& SeekRecorderSlot() {
  static script::SeekRecorder recorder;
  return recorder;
}

}  // namespace

void script::SetSeekRecorder(SeekRecorder recorder) { SeekRecorderSlot() = std::move(recorder); }

namespace {

// Both bits of a mask must be set, so the tests compare with the whole mask instead of checking
// for non-zero.
constexpr uint32_t kRecordBits = script::kFlagHistoryOn | script::kFlagHistoryRecordCode;
constexpr uint32_t kEntryBits = script::kFlagHistoryOn | script::kFlagHistoryEntryOpen;

// True when the text and escape instructions record their own bytes: history on
// with an open entry, and the code-byte reader not already recording every byte
// (so each byte goes into the record once).
inline bool RecordsTextBytes(uint32_t flags) {
  return (flags & kEntryBits) == kEntryBits && (flags & script::kFlagHistoryRecordCode) == 0;
}

// Signed overflow is undefined in C++, so the three helpers calculate in unsigned arithmetic,
// which wraps: WrapAdd(INT32_MAX, 1) gives INT32_MIN.
inline int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t WrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// The n-th character (from 0) of UTF-8 text; empty when there is none.
std::string CharAtUtf8(const std::string& text, int32_t n) {
  // Walks from the start, since UTF-8 characters differ in length. For "aé" and n = 1, the first
  // step moves pos from 0 to 1, and the two bytes of "é" are returned.
  if (n < 0) return std::string();
  size_t pos = 0;
  int32_t index = 0;
  while (pos < text.size()) {
    uint32_t len = base::utf8_char_length(text, pos);
    // A length of 0 counts as one byte; otherwise pos would stand still and the loop would not
    // end.
    if (len == 0) len = 1;
    // A character cut off by the end of the text is shortened to the bytes that are there.
    if (pos + len > text.size()) len = static_cast<uint32_t>(text.size() - pos);
    if (index == n) return text.substr(pos, len);
    pos += len;
    ++index;
  }
  return std::string();
}

// Changes only the 26 ASCII letters. The bytes of multi-byte UTF-8 characters lie outside both
// ranges, so such characters pass through intact and the byte length stays the same.
std::string AsciiCase(std::string text, bool upper) {
  for (char& c : text) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

CScriptVM::CScriptVM(script::ScriptHost& host, const script::ModuleTable& modules)
    : m_host(host), m_modules(modules) {
  m_stack.reserve(256);
}

// Returns to the caller after the box, so whoever calls this must still leave the stack balanced
// and supply a fallback value.
void CScriptVM::ShowScriptError(const CStringUTF8& message) {
  m_host.ShowMessageBox(m_host.FormatScriptError(message), 0);
}

// Fetch(0) looks at the byte without advancing and Fetch(1) consumes it, so recording has to come
// first to store the byte that is about to be read.
inline uint8_t CScriptVM::ReadCodeByte(CScript& script, uint32_t flags) {
  if ((flags & kRecordBits) == kRecordBits) m_host.AppendHistoryCode(script.Fetch(0));
  return script.Fetch(1);
}

// Operands are stored with the high byte first: the bytes 00 00 01 02 give 258. This differs from
// the little-endian layout of CScriptValue::WriteTo. All 32 bits are kept, so FF FF FF FF gives
// -1.
inline int32_t CScriptVM::ReadOperand(CScript& script, uint32_t flags) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | ReadCodeByte(script, flags);
  return static_cast<int32_t>(v);
}

// For callers that have no copy of the flags: reads the current flag word, and treats a missing
// table as recording switched off.
uint32_t CScriptVM::ReadCodeWord(CScript& script) {
  CVariableTable* table = m_host.GetVariableTable();
  return static_cast<uint32_t>(ReadOperand(script, table ? table->flag_word : 0));
}

void CScriptVM::ValueStackFull() {
  throw CExecException(m_host.FormatScriptError(
      FormatString("The value stack is full (%d values).", static_cast<int>(base::kMaxValueStack))));
}

// Checks depth, total locals and total script bytes over the whole script stack. Each limit itself
// is still allowed; only going past it throws.
void CScriptVM::CheckScriptStack() {
  std::vector<CScript*>& stack = m_host.GetScriptStack();
  if (stack.size() > base::kMaxScriptStackDepth) {
    throw CExecException(m_host.FormatScriptError(
        FormatString("Scripts are called too deeply (more than %d).",
                     static_cast<int>(base::kMaxScriptStackDepth))));
  }
  uint64_t locals = 0;
  uint64_t bytes = 0;
  for (CScript* s : stack) {
    if (s == nullptr) continue;
    locals += s->GetLocals().size();
    // Nested code and attached copies share the file of a script counted already.
    if (s->GetKind() == script::kScriptPlain && s->GetImage()) bytes += s->GetImage()->bytes.size();
  }
  if (locals > base::kMaxStackLocals) {
    throw CExecException(m_host.FormatScriptError(
        FormatString("The called scripts hold too many locals (more than %d).",
                     static_cast<int>(base::kMaxStackLocals))));
  }
  if (bytes > base::kMaxStackScriptBytes) {
    throw CExecException(m_host.FormatScriptError(
        FormatString("The called scripts are too large together (more than %d MiB).",
                     static_cast<int>(base::kMaxStackScriptBytes >> 20))));
  }
}

void CScriptVM::AppendToTextBuffer(std::string text) {
  CStringUTF8& buffer = m_host.GetTextBuffer();
  // Clamping the held size keeps the subtraction below from wrapping when the buffer is already
  // over the limit; the room left is then 0. With a limit of 100 and 90 bytes held, 10 more bytes
  // fit and 11 throw, before the buffer is changed.
  const size_t held = std::min(buffer.view().size(), base::kMaxTextBuffer);
  if (text.size() > base::kMaxTextBuffer - held) {
    throw CExecException(m_host.FormatScriptError(
        FormatString("The message text is too long (more than %d bytes).",
                     static_cast<int>(base::kMaxTextBuffer))));
  }
  buffer.Append(std::move(text));
}

void CScriptVM::Pop(CScriptValue& out) {
  // An empty stack still fills `out`, with integer 0, so callers can go on without testing for
  // failure.
  if (m_stack.empty()) {
    ShowScriptError(CStringUTF8("Stack does not exist."));
    out = CScriptValue(0);
    return;
  }
  out = std::move(m_stack.back());
  m_stack.pop_back();
  // The value below the frame base has already been handed out when this is reported. With a base
  // of 3 and 3 values held, the pop leaves 2 and shows the box.
  if (m_underflow_check && m_stack.size() < m_frame_base) {
    ShowScriptError(CStringUTF8("Stack under flow."));
  }
}

// Drops whatever was left above the frame base and ends the check. Values already taken from below
// the base are not put back, and without an active check the stack is left alone.
void CScriptVM::PopToFrameBase() {
  if (!m_underflow_check) return;
  while (m_stack.size() > m_frame_base) m_stack.pop_back();
  m_underflow_check = false;
}

// Clears the check together with the values, since an old frame base would make later pops on the
// emptied stack report an underflow. The escape depth needs no reset because its guard restores
// it.
void CScriptVM::ResetValueStack() {
  m_stack.clear();
  m_underflow_check = false;
  m_frame_base = 0;
}

void CScriptVM::ExecuteInstruction(CScript& script) {
  CVariableTable* table = m_host.GetVariableTable();
  uint32_t flags = table ? table->flag_word : 0;
  // The opcode is only looked at here, because a history entry must be begun before the byte is
  // consumed and possibly recorded.
  const uint8_t peek = script.Fetch(0);
  if ((peek == script::op::kText || peek == script::op::kEscape) && table) {
    if (flags & script::kFlagHistoryOn) {
      m_host.BeginHistoryEntry();
      // Beginning an entry can change the flag word, so the local copy is refreshed before it
      // decides how this instruction's bytes are recorded.
      flags = table->flag_word;
    }
    // Covers the opcode byte when ReadCodeByte will not record it. The two conditions exclude each
    // other, so it is stored at most once.
    if (RecordsTextBytes(flags)) m_host.AppendHistoryCode(peek);
  }
  const uint8_t opcode = ReadCodeByte(script, flags);
  const size_t n = m_stack.size();
  // The common integer work runs in place on the stack; anything unusual (a short
  // stack, the underflow check, a division) takes the general path.
  const bool in_place = n >= 2 && !m_underflow_check;
  switch (opcode) {
    case script::op::kPushInt:
      CheckPush();
      m_stack.emplace_back(ReadOperand(script, flags));
      return;
    case script::op::kAdd:
      if (in_place) {
        CScriptValue& a = m_stack[n - 2];
        const CScriptValue& b = m_stack[n - 1];
        // `fa` may be `a` itself or a variable that `a` refers to. The sum is therefore worked out
        // before the stack slot is overwritten, and the variable is not changed.
        const CScriptValue& fa = a.ResolveValue();
        if (fa.GetType() == CScriptValue::kTypeInt) {
          const int32_t sum = WrapAdd(fa.GetInt(), b.GetIntDeref());
          a = CScriptValue(sum);
        } else {
          CScriptValue out;
          a.Add(out, b);
          a = std::move(out);
        }
        m_stack.pop_back();
        return;
      }
      break;
    case script::op::kSub:
    case script::op::kMul:
    case script::op::kLogicalAnd:
    case script::op::kLogicalOr:
    case script::op::kLess:
    case script::op::kGreater:
    case script::op::kLessEqual:
    case script::op::kGreaterEqual:
      if (in_place) {
        // Only the left operand's type matters here: subtraction and multiplication give 0 when it
        // is not an integer. The logical operators and comparisons use the integer fields whatever
        // the types are.
        const CScriptValue& fa = m_stack[n - 2].ResolveValue();
        const int32_t x = fa.GetInt();
        const int32_t y = m_stack[n - 1].GetIntDeref();
        int32_t r = 0;
        switch (opcode) {
          case script::op::kSub:
            r = fa.GetType() == CScriptValue::kTypeInt ? WrapSub(x, y) : 0;
            break;
          case script::op::kMul:
            r = fa.GetType() == CScriptValue::kTypeInt ? WrapMul(x, y) : 0;
            break;
          // Only exactly 1 counts as true, so 2 and 1 combined give 0. kJumpIfZero differs: it
          // treats every non-zero value as true.
          case script::op::kLogicalAnd:
            r = x == 1 && y == 1;
            break;
          case script::op::kLogicalOr:
            r = x == 1 || y == 1;
            break;
          case script::op::kLess:
            r = x < y;
            break;
          case script::op::kGreater:
            r = x > y;
            break;
          case script::op::kLessEqual:
            r = x <= y;
            break;
          default:
            r = x >= y;
            break;
        }
        m_stack[n - 2] = CScriptValue(r);
        m_stack.pop_back();
        return;
      }
      // Nothing but the opcode has been consumed at this point, so ArithmeticOp can still pop both
      // operands itself.
      break;
    case script::op::kAssign0:
    case script::op::kAssign0 + 1:
    case script::op::kAssign0 + 2:
    case script::op::kAssign3:
      // The distance from kAssign0 is the scope number that Scope() expects; the read opcodes
      // below use the same scheme.
      AssignVariable(script, opcode - script::op::kAssign0);
      return;
    case script::op::kRead0:
    case script::op::kRead0 + 1:
    case script::op::kRead0 + 2:
    case script::op::kRead3:
      ReadVariable(script, opcode - script::op::kRead0);
      return;
    case script::op::kJump:
      // The operand is an absolute position that replaces the instruction pointer, not a distance
      // added to it.
      script.GetIPRef() = static_cast<uint32_t>(ReadOperand(script, flags));
      return;
    case script::op::kJumpIfZero: {
      // The target is read even when the jump is not taken; otherwise its four bytes would be
      // executed as instructions.
      const uint32_t target = static_cast<uint32_t>(ReadOperand(script, flags));
      int32_t v = 0;
      if (!m_stack.empty() && !m_underflow_check) {
        v = m_stack.back().GetIntDeref();
        m_stack.pop_back();
      } else {
        v = PopInt();
      }
      if (v == 0) script.GetIPRef() = target;
      return;
    }
    default:
      break;
  }
  ExecuteSlow(script, opcode, flags);
}

// The opcode byte is already consumed on entry. Arithmetic that has a fast path arrives here only
// with fewer than two values or during the underflow check; division, bit operations and equality
// always do.
void CScriptVM::ExecuteSlow(CScript& script, uint8_t opcode, uint32_t flags) {
  using namespace script::op;
  switch (opcode) {
    case kEnd:
      // End and return leave by a throw, so the rest of the call chain that is executing this
      // instruction is skipped.
      throw DOCUMENT_CODE_END;
    case kReturn:
      throw DOCUMENT_CODE_RETURN;
    case kText:
      AppendText(script, flags);
      return;
    case kCall:
      CallModule(script);
      return;
    case kMarker:
      MessageMarker(script, flags);
      return;
    case kChoice: {
      const uint32_t target = static_cast<uint32_t>(ReadOperand(script, flags));
      const int32_t value = PopInt();
      // The target has been read already, so the stored code pointer is the position right behind
      // this instruction, where the choice's own code begins. The jump then skips that code for
      // now.
      m_host.GetChoiceList().push_back(script::ChoiceEntry{script.GetCodePointer(), value});
      script.GetIPRef() = target;
      return;
    }
    case kEscape:
      TextEscape(script, flags);
      return;
    case kPushText:
      PushStringLiteral(script, flags);
      return;
    case kAdd:
    case kSub:
    case kMul:
    case kDiv:
    case kMod:
    case kLogicalAnd:
    case kLogicalOr:
    case kBitAnd:
    case kBitOr:
    case kLess:
    case kGreater:
    case kLessEqual:
    case kGreaterEqual:
    case kEqual:
    case kNotEqual:
      ArithmeticOp(opcode);
      return;
    case kRandom: {
      // The range is taken as unsigned, so -1 means 4294967295. A range of 6 gives results from 0
      // to 5.
      const uint32_t range = static_cast<uint32_t>(PopInt());
      if (range == 0) {
        ShowScriptError(CStringUTF8("Random number with a range of 0."));
        // A substitute result keeps the stack depth the same as after a successful draw.
        PushInt(0);
        return;
      }
      PushInt(static_cast<int32_t>(m_host.GetFrameRandom() % range));
      return;
    }
    case kDrop:
    case kDrop2:
      Pop();
      return;
    case kDropTwo:
      Pop();
      Pop();
      return;
    case kSetResult: {
      const int32_t result = PopInt();
      std::vector<CScript*>& stack = m_host.GetScriptStack();
      // The result goes to the script on top of the host's stack, which need not be the `script`
      // argument. The value is popped even if there is no script to receive it.
      if (!stack.empty() && stack.back() != nullptr) stack.back()->SetResult(result);
      return;
    }
    default:
      return;  // an unused opcode: its byte is consumed and nothing else happens
  }
}

void CScriptVM::ArithmeticOp(uint8_t opcode) {
  using namespace script::op;
  CScriptValue b;
  CScriptValue a;
  // The right operand was pushed last and so comes off first: 7 and then 2 with kSub give 5. A
  // missing operand becomes 0 after Pop has shown its message.
  Pop(b);
  Pop(a);
  const CScriptValue& fa = a.ResolveValue();
  const CScriptValue& fb = b.ResolveValue();
  const bool a_int = fa.GetType() == CScriptValue::kTypeInt;
  const int32_t x = fa.GetInt();
  const int32_t y = fb.GetInt();
  int32_t r = 0;
  switch (opcode) {
    case kAdd: {
      CScriptValue out;
      a.Add(out, b);
      Push(std::move(out));
      return;
    }
    case kSub:
      r = a_int ? WrapSub(x, y) : 0;
      break;
    case kMul:
      r = a_int ? WrapMul(x, y) : 0;
      break;
    case kDiv:
    case kMod:
      // A left operand that is not an integer gives 0 without a message, even when the divisor is
      // 0.
      if (!a_int) break;
      if (y == 0) {
        ShowScriptError(CStringUTF8(opcode == kDiv ? "Division by zero." : "Remainder by zero."));
        break;
      }
      if (x == INT32_MIN && y == -1) {
        // The quotient does not fit in 32 bits (and the hardware traps on it).
        ShowScriptError(CStringUTF8("Integer overflow in division."));
        break;
      }
      // C++ division rounds toward zero and the remainder takes the sign of the left operand: -7
      // and 2 give -3 and -1.
      r = opcode == kDiv ? x / y : x % y;
      break;
    case kLogicalAnd:
      r = x == 1 && y == 1;
      break;
    case kLogicalOr:
      r = x == 1 || y == 1;
      break;
    case kBitAnd:
      // Bit operations need integers on both sides, unlike subtraction and multiplication, which
      // test only the left one.
      r = a_int && fb.GetType() == CScriptValue::kTypeInt ? (x & y) : 0;
      break;
    case kBitOr:
      r = a_int && fb.GetType() == CScriptValue::kTypeInt ? (x | y) : 0;
      break;
    case kLess:
      r = x < y;
      break;
    case kGreater:
      r = x > y;
      break;
    case kLessEqual:
      r = x <= y;
      break;
    case kGreaterEqual:
      r = x >= y;
      break;
    case kEqual:
      // Equality compares types as well, so integer 1 and text "1" are not equal, although the
      // order comparisons look only at integer fields.
      r = a.Equals(b);
      break;
    case kNotEqual:
      r = a.Differs(b);
      break;
    default:
      break;
  }
  PushInt(r);
}

// Scopes 0 and 1 are the shared banks, 2 is the running script's locals, and any other number
// means the values of the top frame. The answer is null when the table or frame does not exist.
script::ValueBank* CScriptVM::Scope(CScript& script, int scope) {
  switch (scope) {
    case 0:
    case 1: {
      CVariableTable* table = m_host.GetVariableTable();
      if (!table) return nullptr;
      return scope == 0 ? &table->bank0 : &table->bank1;
    }
    case 2:
      return &script.GetLocals();
    default: {
      CVariableTable* frame = m_host.GetTopFrameValues();
      return frame ? &frame->bank0 : nullptr;
    }
  }
}

CScriptValue* CScriptVM::VariableTarget(CScript& script, int scope, int32_t index) {
  script::ValueBank* bank = Scope(script, scope);
  // A negative index turns into a huge unsigned one: -1 becomes 4294967295, lies outside the bank
  // and ends in the same message as an index that is too large.
  CScriptValue* var = bank ? bank->get(static_cast<uint32_t>(index)) : nullptr;
  if (var == nullptr) {
    ShowScriptError(FormatString("Variable %d of scope %d does not exist.", index, scope));
    return nullptr;
  }
  if (var->HasReference() && var->ResolveValue().GetType() == CScriptValue::kTypeReference) {
    // The chain ends in a reference whose value is gone: the variable's own
    // first link is the target, or the variable itself when that is gone too.
    if (CScriptValue* first = var->GetReferenced()) return first;
  }
  return var;
}

void CScriptVM::ReadVariable(CScript& script, int scope) {
  // The index lies on top, the selector below it, and a character number below that only for
  // selector 3. All are popped before the lookup, so a failed lookup also leaves exactly one
  // result in their place.
  const int32_t index = PopInt();
  const int32_t selector = PopInt();
  int32_t char_number = 0;
  if (selector == 3) char_number = PopInt();
  CScriptValue* target = VariableTarget(script, scope, index);
  if (target == nullptr) {
    PushInt(0);
    return;
  }
  switch (selector) {
    case 0:
      // Pushes the variable's value as it stands, so a variable holding a reference yields one
      // that still names the same slot.
      Push(*target);
      return;
    case 1:
      PushInt(target->GetTypeDeref());
      return;
    case 2:
      PushInt(target->GetCharCount());
      return;
    case 3:
      // Characters count from 0; a negative or too large number pushes an empty text.
      Push(CScriptValue(CharAtUtf8(target->ResolveText(), char_number)));
      return;
    case 4:
    case 5:
      // Selector 4 gives lower case and 5 upper case. The variable itself keeps its text.
      Push(CScriptValue(AsciiCase(target->ResolveText(), selector == 5)));
      return;
    default:
      PushInt(0);
      return;
  }
}

void CScriptVM::AssignVariable(CScript& script, int scope) {
  const size_t n = m_stack.size();
  if (n >= 2 && !m_underflow_check) {
    const int32_t index = m_stack[n - 1].GetIntDeref();
    // Assigns straight from the stack slot, which saves a copy of the text. The two values must
    // therefore stay on the stack until afterwards; they are dropped even if the variable does not
    // exist.
    if (CScriptValue* target = VariableTarget(script, scope, index)) target->Assign(m_stack[n - 2]);
    m_stack.resize(n - 2);
    return;
  }
  const int32_t index = PopInt();
  CScriptValue value;
  Pop(value);
  if (CScriptValue* target = VariableTarget(script, scope, index)) target->Assign(value);
}

void CScriptVM::AppendText(CScript& script, uint32_t flags) {
  // The two recording modes cannot both be on. Either way the history receives the text and one
  // closing zero: the first mode stores the zero while peeking, the second adds it after the loop.
  const bool record_peeked = (flags & kRecordBits) == kRecordBits;
  const bool record_read = RecordsTextBytes(flags);
  std::string text;
  for (;;) {
    if (record_peeked) m_host.AppendHistoryCode(script.Fetch(0));
    const uint8_t b = script.Fetch(1);
    if (b == 0) break;
    if (record_read) m_host.AppendHistoryCode(b);
    text.push_back(static_cast<char>(b));
  }
  if (record_read) m_host.AppendHistoryCode(0);
  AppendToTextBuffer(std::move(text));
}

void CScriptVM::PushStringLiteral(CScript& script, uint32_t flags) {
  std::string text;
  for (;;) {
    // Literal bytes enter the history only through ReadCodeByte; there is no separate text
    // recording here as in AppendText.
    const uint8_t b = ReadCodeByte(script, flags);
    if (b == 0) break;
    text.push_back(static_cast<char>(b));
  }
  Push(CScriptValue(std::move(text)));
}

void CScriptVM::TextEscape(CScript& script, uint32_t flags) {
  const uint8_t escape = ReadCodeByte(script, flags);
  if (RecordsTextBytes(flags)) m_host.AppendHistoryCode(escape);
  if (escape == 0) {
    AppendToTextBuffer("\n");
    return;
  }
  if (escape != 1) {
    // Only the escape byte has been consumed, so execution goes on with the byte behind it as the
    // next opcode.
    ShowScriptError(CStringUTF8("Unknown escape sequence is used."));
    return;
  }
  if (m_escape_depth >= kMaxNestedEscapes) {
    // Thrown, not shown: every level below would otherwise show its own box.
    throw CExecException(m_host.FormatScriptError(CStringUTF8("Embedded code is nested too deeply.")));
  }
  // The nested script begins at the current code position and counts its own instruction pointer
  // from there. The outer pointer stays put until the nested run is over.
  std::unique_ptr<CScript> nested = CScript::MakeNested(script.GetCodePointer());
  AppendToTextBuffer("\r");
  // A destructor lowers the depth again even if the nested run throws, so failed escapes do not
  // use up the nesting limit.
  struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
  } guard(m_escape_depth);
  try {
    m_host.RunScriptNested(nested.get());
  } catch (...) {
    // The nested run leaves its script on the frame when it fails; take it off
    // before the script is destroyed so the frame never holds a freed pointer.
    std::vector<CScript*>& stack = m_host.GetScriptStack();
    std::erase(stack, nested.get());
    throw;
  }
  AppendToTextBuffer("\r");
  // Skips what the nested run consumed: if it stopped 12 bytes in, the outer script continues 12
  // bytes further on.
  script.GetIPRef() += nested->GetIP();
  // The flag word is read again because the nested code may have changed it; the `flags` argument
  // dates from before the run.
  CVariableTable* table = m_host.GetVariableTable();
  if (table && RecordsTextBytes(table->flag_word)) m_host.AppendHistoryCode(0);
}

void CScriptVM::MessageMarker(CScript& script, uint32_t flags) {
  const int32_t x = ReadOperand(script, flags);
  const int32_t y = ReadOperand(script, flags);
  if (CVariableTable* table = m_host.GetVariableTable()) table->marker = x;
  // The live flags are copied before the seek point is recorded, so the host and the recorder both
  // find a snapshot that belongs to this marker.
  m_host.GetSnapshotFlagTable().Assign(m_host.GetLiveFlagTable());
  m_host.RecordSeekPoint(y);
  if (SeekRecorderSlot()) SeekRecorderSlot()(*this, y);
}

void CScriptVM::CallModule(CScript& script) {
  // As an unsigned number, a negative value becomes very large and fails the listing test below.
  const uint32_t number = static_cast<uint32_t>(PopInt());
  if (number == script::kBareModuleNumber) return;
  // The listing test comes first, so a number outside the list is not passed to the table at all.
  const script::ModuleFn fn =
      script::IsListedModuleNumber(number) ? m_modules.Get(number) : nullptr;
  if (fn == nullptr) {
    throw CExecException(
        m_host.FormatScriptError(CStringUTF8("Calling a function that is not registered.")));
  }
  // The module number is already off the stack, so the values pushed before it are on top for the
  // module to pop.
  fn(*this, script);
  // A module may push a script (a call, a plug-in function); recursion without
  // end stops here with an error.
  CheckScriptStack();
}
