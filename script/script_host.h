#pragma once
// ScriptHost: what the virtual machine and the script modules need of the
// document and the application. The document (CVUMAWinDoc) implements it; the
// script engine never names the document's class, so vuma_script depends only on
// the base library and the platform. Tests drive the VM through small fake hosts.
//
// The frame-value stacks, the script stack, the text buffer, the choice list and
// the two flag tables live in the document; the value stack and the module table
// live in the VM (script_vm.h).
//
// Ownership rules a caller may rely on:
// - Scripts on the script stack are raw pointers. A frame owns the scripts of
//   kinds 0 and 6 on it and deletes them when it drops them; every other kind is
//   owned by whoever created it (the plug-in registry, or the creator of nested
//   code).
// - PushRunObject takes the object over as the frame loop does (deleted after its
//   End unless persistent).
// - References returned here stay valid until the document's next reset or
//   destruction; GetVariableTable and GetTopFrameValues may answer null.
//
// Threading: main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/string_utf8.h"
#include "script/script.h"
#include "script/script_value.h"
#include "script/variable_table.h"

class CRunObject;  // the frame loop's run object (core/app/run_object.h)

// Thrown by instructions 0 (end of code) and 1 (return); caught only by the
// document's update and its nested runs. The document aliases it as
// CVUMAWinDoc::tagDOCUMENT_CODE.
enum tagDOCUMENT_CODE : int32_t {
  DOCUMENT_CODE_END = 1,     // pop the script
  DOCUMENT_CODE_RETURN = 2,  // pop the top frame values, then the script
};

namespace script {

// One caption of the choice being built (instruction 25): where its caption code
// starts and the value the script gave it. The address keeps the script image
// alive, so a caption run after its script ended still reads valid bytes.
struct ChoiceEntry {
  CodeAddress caption;
  int32_t value = 0;
};

// One SystemInfo.json value found by a colon key path, as the settings object
// reports it (the JSON node's kind).
struct SettingValue {
  enum Kind { kMissing, kBool, kDouble, kFloat, kInt, kUint, kString, kOther };
  Kind kind = kMissing;
  bool boolean = false;
  double real = 0.0;              // kDouble
  float real32 = 0.0f;            // kFloat
  int64_t integer = 0;            // kInt
  uint64_t unsigned_integer = 0;  // kUint
  CStringUTF8 text;               // kString
};

// The control events of the frame (CVUMAWinApp::tagExceptionEvent).
enum ExceptionEvent : int32_t {
  kEventQuit = 0,
  kEventResume = 1,
  kEventRestart = 2,
};

class ScriptHost {
 public:
  virtual ~ScriptHost() = default;

  // ---- Tables, buffers and lists of the document ----
  // The document's variable table (banks 0 and 1 are scopes 0 and 1, its flag
  // word drives the history recorder); null before the document's first start.
  virtual CVariableTable* GetVariableTable() = 0;
  virtual CFlagTable& GetLiveFlagTable() = 0;
  virtual CFlagTable& GetSnapshotFlagTable() = 0;
  // The text the text instructions append to.
  virtual CStringUTF8& GetTextBuffer() = 0;
  virtual std::vector<ChoiceEntry>& GetChoiceList() = 0;

  // ---- Script stack and nested runs ----
  // The current frame's scripts, bottom first (pushes an empty frame when the
  // frame stack is empty).
  virtual std::vector<CScript*>& GetScriptStack() = 0;
  // Loads a compiled script of that kind from the script archive; the caller
  // owns it. Throws CExecException (with the script trace) on failure.
  virtual std::unique_ptr<CScript> LoadScript(const CStringUTF8& name, int32_t kind) = 0;
  // Empties the current frame and makes `script` its main script.
  virtual void AttachScript(CScript* script) = 0;
  // `script` becomes the top of the current frame.
  virtual void PushScript(CScript* script) = 0;
  // Pops the top script (with the history-resume rule); true when scripts remain.
  virtual bool PopScript() = 0;
  // Deletes and pops the top of the frame-value stack in use, when there is one.
  virtual void PopFrame() = 0;
  // Pushes `script` and runs the current frame's top script until it ends
  // (document code 1 or 2). Other exceptions pass through.
  virtual void RunScriptNested(CScript* script) = 0;
  // The same for a temporary "Attach Script" running the code at `code`.
  virtual void RunCodeNested(const CodeAddress& code) = 0;
  // The message plus one "\n%s(%u)" line (name, code position) per script of the
  // current frame, top first; the message alone when the frame is empty.
  virtual CStringUTF8 FormatScriptError(const CStringUTF8& message) = 0;
  // The script that the next start of the document attaches (not owned).
  virtual void SetPendingScript(CScript* script) = 0;
  // Runs `script` (kind 0 or 6, owned by the frame from here on) in a frame of
  // its own: the document becomes the pending script's run object once more
  // and the caller's frame waits below it until the script ends. A host
  // without run objects pushes it on the current frame.
  virtual void StartScriptAsRunObject(CScript* script) { PushScript(script); }
  // Keeps a loaded plug-in script until the host is destroyed (the registry's
  // entries point at it).
  virtual void KeepPluginScript(std::unique_ptr<CScript> script) {
    m_plugin_scripts.push_back(std::move(script));
  }
  // Keeps a share of an object that script values name only by a weak handle
  // (a user animation until an animation step takes its own share). The
  // document drops these shares at its resume and restart resets.
  void KeepObjectShare(std::shared_ptr<const void> object) {
    m_object_shares.push_back(std::move(object));
  }
  void DropObjectShares() { m_object_shares.clear(); }
  virtual void SaveMessageStack(CFlagTable& table) = 0;

  // ---- Frame values (argument tables of plug-in calls; scope 3) ----
  // The top of the frame-value stack in use; null when it is empty.
  virtual CVariableTable* GetTopFrameValues() = 0;
  virtual void PushFrameValues(std::unique_ptr<CVariableTable> values) = 0;
  // Which of the two stacks is in use (0 main scripts, 1 tasks and animations).
  virtual int32_t GetFrameValueStackIndex() = 0;
  virtual void SetFrameValueStackIndex(int32_t index) = 0;

  // ---- History (message backlog) ----
  // Opens a new newest history entry when history is on and none is open
  // (CFuncBacklog::BeginEntry; sets flag 0x20).
  virtual void BeginHistoryEntry() = 0;
  // Appends one byte to the open (newest) entry's code record.
  virtual void AppendHistoryCode(uint8_t byte) = 0;

  // ---- Message marker ----
  // CSeekManager::RecordPoint(point) when a template manager with a seek manager
  // exists; nothing otherwise.
  virtual void RecordSeekPoint(int32_t point) = 0;

  // ---- Application services ----
  // The application's message box (caption, icon rule); answers the button id.
  virtual int32_t ShowMessageBox(const CStringUTF8& text, uint32_t type) = 0;
  // The engine clock (GetTickTime).
  virtual uint32_t GetTickTime() = 0;
  virtual void Sleep(uint32_t ms) = 0;
  // The random number drawn for this frame.
  virtual uint32_t GetFrameRandom() = 0;
  virtual void SetRedrawFlag() = 0;
  // SystemRequestWord and ActiveSystemRequest.
  virtual uint32_t& GetSystemRequestWord() = 0;
  virtual uint32_t& GetActiveSystemRequest() = 0;
  // CVUMAWinApp::PushRunObject: the object goes on top, then its Start runs;
  // answers what Start answered.
  virtual bool PushRunObject(CRunObject* object) = 0;
  // Throws CVUMAWinApp::tagExceptionEvent `event`.
  [[noreturn]] virtual void ThrowExceptionEvent(ExceptionEvent event) = 0;
  // The start-up script name a restart loads.
  virtual void SetStartupScriptName(const CStringUTF8& name) = 0;
  virtual void DrawMenuBar() = 0;
  // CSystemInfo's animation speed mode (0 normal, 1 halved, 2 instant).
  virtual void SetAnimationSpeedMode(int32_t mode) = 0;
  // CSystemInfo::GetValueByPath.
  virtual SettingValue GetSettingByPath(const CStringUTF8& key_path) = 0;
  // ExpandPathMacros(path), then whether anything exists there (confined to the
  // game and save folders, case-insensitive).
  virtual bool PathExists(const CStringUTF8& path) = 0;
  // CVUMAWinDoc::ReadArchiveFile / ReadDiskFile: on failure the message (with the
  // script trace) is shown and the result is false.
  virtual bool ReadArchiveFile(const CStringUTF8& name, std::vector<uint8_t>& out) = 0;
  virtual bool ReadDiskFile(const CStringUTF8& name, std::vector<uint8_t>& out) = 0;

 protected:
  // The loaded plug-in scripts, in load order.
  std::vector<std::unique_ptr<CScript>> m_plugin_scripts;
  std::vector<std::shared_ptr<const void>> m_object_shares;
};

}  // namespace script
