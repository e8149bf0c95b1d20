/*
 * Implements ScriptHost in memory, so that a CScriptVM can run scripts and leave their effects in
 * public fields for a test to read. RunToEnd, Step and RunScriptNested hand the top script of the
 * current frame to the VM, which calls back into this same host; SetVM must therefore come before
 * any run. A script ends when the VM throws a tagDOCUMENT_CODE, which these loops turn into a pop.
 * The stack holds bare pointers, and DeleteIfOwned decides at each removal whether the host frees
 * the script or leaves it to its owner.
 */
#pragma once
// A small stand-in for the document, for driving the VM and the modules in tests
// and fuzz targets: one frame stack, the tables, a text buffer, a history list of
// code records, a manual clock, a fixed frame random number and a log of message
// boxes. Header-only so fuzz targets can use it too.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/base/exceptions.h"
#include "script/script.h"
#include "script/script_host.h"
#include "script/script_vm.h"

namespace script::testing {

class FakeScriptHost : public ScriptHost {
 public:
  FakeScriptHost() { m_frames.emplace_back(); }
  // Scripts still on the stack are freed by the same rule as a pop, since the vectors of bare
  // pointers would free nothing themselves.
  ~FakeScriptHost() override {
    for (auto& frame : m_frames) {
      for (CScript* s : frame) DeleteIfOwned(s);
    }
  }

  void SetVM(CScriptVM* vm) { m_vm = vm; }

  // Runs `script` (which the caller keeps) until it ends, at most `limit` steps;
  // answers the number of instructions executed.
  uint64_t RunToEnd(CScript& script, uint64_t limit = 1000000) {
    // Listed as borrowed before it is pushed, so that the pop at its end does not delete the
    // caller's object.
    m_borrowed.push_back(&script);
    PushScript(&script);
    // Taken with the script already on the stack, so the loop goes on until that script itself is
    // popped. Started on an empty stack, depth is 1: a script it pushes makes 2 and runs inside
    // the same loop, and the end comes at 0.
    const size_t depth = GetScriptStack().size();
    uint64_t steps = 0;
    while (steps < limit && GetScriptStack().size() >= depth) {
      ++steps;
      if (!Step()) break;
    }
    // Leave nothing of the caller's on the frame.
    std::erase(GetScriptStack(), &script);
    std::erase(m_borrowed, &script);
    return steps;
  }

  // One instruction of the top script; false when the frame emptied.
  bool Step() {
    std::vector<CScript*>& stack = GetScriptStack();
    if (stack.empty()) return false;
    // Every document code ends the top script; a return also drops the newest frame values first.
    // Other exceptions, such as CExecException, pass through to the test.
    try {
      m_vm->ExecuteInstruction(*stack.back());
    } catch (tagDOCUMENT_CODE code) {
      if (code == DOCUMENT_CODE_RETURN) PopFrame();
      return PopScript();
    }
    return true;
  }

  // ---- ScriptHost ----
  CVariableTable* GetVariableTable() override { return m_has_table ? &variables : nullptr; }
  CFlagTable& GetLiveFlagTable() override { return live_flags; }
  CFlagTable& GetSnapshotFlagTable() override { return snapshot_flags; }
  CStringUTF8& GetTextBuffer() override { return text; }
  std::vector<ChoiceEntry>& GetChoiceList() override { return choices; }

  std::vector<CScript*>& GetScriptStack() override {
    if (m_frames.empty()) m_frames.emplace_back();
    return m_frames.back();
  }
  std::unique_ptr<CScript> LoadScript(const CStringUTF8& name, int32_t kind) override {
    // Throws for every name, with the script stack added to the message, so scripts get in only by
    // being attached, pushed or run nested.
    throw CExecException(FormatScriptError(CStringUTF8(name.str() + " cannot be loaded here")));
    (void)kind;
  }
  void AttachScript(CScript* script) override {
    // The old stack is freed before the new script goes on, so `script` must not be an owned
    // script that is already there.
    for (CScript* s : GetScriptStack()) DeleteIfOwned(s);
    GetScriptStack().clear();
    variables.name = script->GetName();
    GetScriptStack().push_back(script);
  }
  void PushScript(CScript* script) override { GetScriptStack().push_back(script); }
  bool PopScript() override {
    std::vector<CScript*>& stack = GetScriptStack();
    if (stack.empty()) return false;
    CScript* top = stack.back();
    // Taken off before it is freed, so the stack never holds a deleted script. The answer is true
    // while another script is left to run.
    stack.pop_back();
    DeleteIfOwned(top);
    return !stack.empty();
  }
  // Drops the newest frame values only; the script stack stays as it is.
  void PopFrame() override {
    if (!frame_values.empty()) frame_values.pop_back();
  }
  void RunScriptNested(CScript* script) override {
    // As the document does: nested runs are native recursion, so they are capped.
    if (m_nested_depth >= 64) {
      // The host has taken the script over, so it is freed here if owned, even though it never
      // ran.
      DeleteIfOwned(script);
      throw CExecException(CStringUTF8("Nested script calls are too deep."));
    }
    // Counts the level down on every way out, exceptions included; otherwise a failed run would
    // use up part of the 64 levels for good.
    struct Depth {
      int& depth;
      explicit Depth(int& d) : depth(d) { ++depth; }
      ~Depth() { --depth; }
    } depth_guard(m_nested_depth);
    // One budget for the outermost nested run and every run nested in it, so
    // deep nesting cannot multiply the limit level by level.
    if (m_nested_depth == 1) m_nested_steps = 0;
    PushScript(script);
    const size_t depth = GetScriptStack().size();
    while (GetScriptStack().size() >= depth) {
      if (++m_nested_steps > nested_step_limit) {
        throw CExecException(CStringUTF8("nested run did not end"));
      }
      // Noted before the instruction runs, since the stack may have changed when the code is
      // caught. A called script that ends is only popped and the loop goes on; the run returns
      // when `script` itself ends.
      CScript* top = GetScriptStack().back();
      try {
        m_vm->ExecuteInstruction(*top);
      } catch (tagDOCUMENT_CODE code) {
        if (code == DOCUMENT_CODE_RETURN) PopFrame();
        PopScript();
        if (top == script) return;
      }
    }
  }
  void RunCodeNested(const CodeAddress& code) override {
    // The unique_ptr owns this script, so its kind must be one that DeleteIfOwned leaves alone.
    std::unique_ptr<CScript> nested = CScript::MakeNested(code);
    try {
      RunScriptNested(nested.get());
    } catch (...) {
      // After an error the script may still be on the stack. It is taken off before the unique_ptr
      // destroys it, and nothing happens if it was already popped.
      std::erase(GetScriptStack(), nested.get());
      throw;
    }
  }
  CStringUTF8 FormatScriptError(const CStringUTF8& message) override {
    std::string out = message.str();
    const std::vector<CScript*>& stack = GetScriptStack();
    // Innermost script first, one per line: message "bad" in script "main" at 12 gives "bad", then
    // "main(12)".
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
      out += "\n" + (*it)->GetNameRef().str() + "(" + std::to_string((*it)->GetIP()) + ")";
    }
    return CStringUTF8(out);
  }
  void SetPendingScript(CScript* script) override { pending = script; }
  void SaveMessageStack(CFlagTable&) override {}

  CVariableTable* GetTopFrameValues() override {
    return frame_values.empty() ? nullptr : frame_values.back().get();
  }
  void PushFrameValues(std::unique_ptr<CVariableTable> values) override {
    frame_values.push_back(std::move(values));
  }
  int32_t GetFrameValueStackIndex() override { return 0; }
  void SetFrameValueStackIndex(int32_t) override {}

  void BeginHistoryEntry() override {
    // An entry opens only while history is on and none is open, so a second call adds nothing
    // until the open flag is cleared. The newest entry is at the front.
    if (!(variables.flag_word & kFlagHistoryOn)) return;
    if (variables.flag_word & kFlagHistoryEntryOpen) return;
    history.push_front({});
    variables.flag_word |= kFlagHistoryEntryOpen;
  }
  void AppendHistoryCode(uint8_t byte) override {
    if (history.empty()) return;
    std::vector<uint8_t>& record = history.front();
    // Each record ends in one zero byte. The old zero is removed before the new byte and a fresh
    // zero go on: 5 and then 7 give {5, 0} and then {5, 7, 0}.
    if (!record.empty()) record.pop_back();
    record.push_back(byte);
    record.push_back(0);
  }
  void RecordSeekPoint(int32_t point) override { seek_points.push_back(point); }

  int32_t ShowMessageBox(const CStringUTF8& message, uint32_t type) override {
    messages.push_back(message.str());
    message_types.push_back(type);
    return 1;
  }
  uint32_t GetTickTime() override { return now; }
  // Adds up the time without waiting or moving `now`; a test that needs the clock to advance sets
  // `now` itself.
  void Sleep(uint32_t ms) override { slept += ms; }
  uint32_t GetFrameRandom() override { return random; }
  void SetRedrawFlag() override { redraw = true; }
  uint32_t& GetSystemRequestWord() override { return request_word; }
  uint32_t& GetActiveSystemRequest() override { return active_request; }
  bool PushRunObject(CRunObject* object) override {
    // Logged before the callback runs, so even an object that on_push refuses is in the list.
    run_objects.push_back(object);
    return on_push ? on_push(object) : true;
  }
  [[noreturn]] void ThrowExceptionEvent(ExceptionEvent event) override { throw event; }
  void SetStartupScriptName(const CStringUTF8& name) override { startup_name = name.str(); }
  void DrawMenuBar() override { ++menu_draws; }
  void SetAnimationSpeedMode(int32_t mode) override { speed_mode = mode; }
  SettingValue GetSettingByPath(const CStringUTF8& key_path) override {
    // The first entry with an equal path wins, and an unknown path gives a default SettingValue.
    for (auto& [path, value] : settings) {
      if (path == key_path.str()) return value;
    }
    return SettingValue{};
  }
  bool PathExists(const CStringUTF8& path) override {
    for (const std::string& p : existing_paths) {
      if (p == path.str()) return true;
    }
    return false;
  }
  bool ReadArchiveFile(const CStringUTF8&, std::vector<uint8_t>&) override { return false; }
  bool ReadDiskFile(const CStringUTF8&, std::vector<uint8_t>&) override { return false; }

  // ---- State, open for tests ----
  CVariableTable variables;
  CFlagTable live_flags;
  CFlagTable snapshot_flags;
  CStringUTF8 text;
  std::vector<ChoiceEntry> choices;
  std::vector<std::unique_ptr<CVariableTable>> frame_values;
  std::deque<std::vector<uint8_t>> history;
  std::vector<int32_t> seek_points;
  std::vector<std::string> messages;
  std::vector<uint32_t> message_types;
  std::vector<CRunObject*> run_objects;  // not owned here; the test deletes them
  bool (*on_push)(CRunObject*) = nullptr;
  std::vector<std::pair<std::string, SettingValue>> settings;
  std::vector<std::string> existing_paths;
  std::string startup_name;
  CScript* pending = nullptr;
  uint32_t now = 0;
  uint32_t slept = 0;
  uint32_t random = 0;
  uint32_t request_word = 0;
  uint32_t active_request = 0;
  int32_t speed_mode = 0;
  int menu_draws = 0;
  bool redraw = false;
  // Limits nested runs only; RunToEnd takes its own limit as an argument.
  uint64_t nested_step_limit = 100000;

  void SetHasVariableTable(bool has) { m_has_table = has; }

 private:
  // Frees plain and attached scripts that are not borrowed. Null and all other kinds are left
  // alone.
  void DeleteIfOwned(CScript* s) {
    for (CScript* b : m_borrowed) {
      if (b == s) return;
    }
    if (s && (s->GetKind() == kScriptPlain || s->GetKind() == kScriptAttached)) delete s;
  }

  std::vector<CScript*> m_borrowed;  // scripts the test owns

  CScriptVM* m_vm = nullptr;
  std::vector<std::vector<CScript*>> m_frames;
  bool m_has_table = true;
  int m_nested_depth = 0;
  // Shared by all levels and set back to 0 only when an outermost nested run starts.
  uint64_t m_nested_steps = 0;
};

}  // namespace script::testing
