#pragma once
// CPackageRunObject: the run object of a package screen. It lends functions 1
// to 21 of a ".package" plug-in as the screen's event handlers: the package
// open files the registry entries in the event map and marks each entry as
// used by this screen; the run object fires handler 1 when it starts and
// handler 3 when it ends, and at its end frees every entry again, so the
// package can be opened anew.
//
// While it is the top run object it polls mouse, touch and keyboard in a
// cycle of four steps, one per frame:
//   0  a press whose input is up again fires its release (value 0); with no
//      release, the idle event 2 fires and the cycle goes on;
//   1  the skip button (Ctrl in ctrl mode) fires 16;
//   2  the first input that is down, in the binding table's order, fires its
//      press (value 1) once; a wheel count other than 0 fires 8 when nothing
//      is down;
//   3  the click latch runs out, the button records and key table are reset.
// A handler runs as the document's script above the screen (one instruction
// per frame), so the cycle waits at the step that fired it and goes on with
// the next step once the handler's script has ended. Handler 3 runs to its
// end inside End. Handler arguments: (x, y), (x, y, value), the wheel count
// or none, with (x, y) the pointer in logical screen pixels; a handler that
// declares no parameters gets an empty argument table.
//
// The wheel count is never reset here: a handler of event 8 fires in every
// cycle until a script resets the count (module 19).
//
// Derived screens change the reaction to input through the virtual Fire*
// operations; an override of FireEvent2 must set the poll state to 1 itself
// or call the base, or the cycle stops.
//
// Ownership: pushed with CVUMAWinApp::PushRunObject, which owns it from then
// on (not persistent). The entries belong to the plug-in registry and outlive
// it. Main thread only.
#include <cstdint>
#include <map>
#include <vector>

#include "core/app/run_object.h"
#include "core/base/string_utf8.h"
#include "platform/input_state.h"
#include "script/plugin_registry.h"
#include "script/script_host.h"
#include "script/script_value.h"
#include "script/script_vm.h"

// One input the screen watches: its event, the latch bit held from its press
// to its release, and the two input codes (CInputDevices::IsButtonDown) that
// count as it.
struct PackageInputBinding {
  int32_t event = 0;
  uint32_t latch_bit = 0;
  int32_t code1 = 0;
  int32_t code2 = 0;
};

class CPackageRunObject : public CRunObject {
 public:
  // The bit of the document's system flag word that makes mouse and touch
  // queries count a release of the last 999 ms as a press.
  static constexpr uint32_t kClickLatchFlag = 0x400;

  // `vm` runs the handlers (its host is the document); it outlives the screen.
  explicit CPackageRunObject(CScriptVM& vm);
  ~CPackageRunObject() override;

  // Files `entry` under `event` unless the event is present; true when filed.
  bool InsertFunctionEntryById(int32_t event, PluginFunctionEntry* entry);
  bool HasEvent(int32_t event) const { return m_events.count(event) != 0; }
  PluginFunctionEntry* GetEvent(int32_t event) const;

  // Runs the handler of `event`: with `wait`, in a frame of its own above
  // the screen (the screen gets no update until it has ended); without, to
  // its end inside the call. The caller pushes the handler's argument table
  // first. An event without a handler does nothing.
  void CallEventHandler(int32_t event, bool wait);

  // Pushes an argument table holding `values` (slot 0 first), named `name`,
  // on the frame-value stack in use. Throws CExecException "Failed to create
  // exclusive flag." when the table cannot be made.
  void CreateExclusiveFlag(std::vector<CScriptValue> values, const CStringUTF8& name);

  // Clears the click latch of the system flag word, pops the values handler 1
  // declares (the first popped is its argument 0) and fires it waiting, then
  // starts the cycle at step 0. The latch bits are kept.
  bool Start() override;
  // One step of the cycle; answers the running flag.
  bool Update() override;
  // Fires handler 3 with no arguments to its end, then frees every entry.
  void End() override;

  // The points where derived screens change the reaction to input.
  // The idle step: sets the poll state to 1, then fires 2 with (x, y).
  virtual void FireEvent2();
  // Fires 8 with the wheel count.
  virtual void FireEvent8();
  // Left button (6) and Enter (9): fires the event with (x, y, value).
  virtual void FireDecideEvent(int32_t event, int32_t value);
  // Right button (7) and Escape (10): here the same as FireDecideEvent.
  virtual void FireCancelEvent(int32_t event, int32_t value);
  // The tap: fires 4 with (x, y).
  virtual void FireEvent4(int32_t x, int32_t y);

  // Steps of the cycle.
  // Releases the first latched binding whose inputs are both up and fires its
  // release; true when one was released.
  bool CheckReleases();
  // Fires the press of `event` unless `bit` is latched, then latches it.
  void FirePressEvent(int32_t event, uint32_t bit);
  // A lifted touch: a tap fires 4, a flick 17-20; a drag in progress then
  // waits for the contact to end (latch 0x800 becomes 0x1000).
  void HandleTouchRelease();

  // State, for derived screens and tests.
  int32_t GetPollState() const { return m_poll_state; }
  uint32_t GetLatchBits() const { return m_latch_bits; }
  bool IsLatchedQuery() const { return m_latched_query; }
  bool IsDragging() const { return m_drag != 0; }
  const std::vector<PackageInputBinding>& GetInputTable() const { return m_inputs; }

 protected:
  // Fires `event` waiting (or not) with `values`, which are dropped when the
  // handler declares no parameters.
  void FireEvent(int32_t event, std::vector<CScriptValue> values, bool wait = true);
  // Fires `event` with (x, y, value).
  void FirePointerEvent(int32_t event, int32_t value);
  // The pointer in logical screen pixels, truncated toward zero.
  platform::Point GetLogicalPointer() const;
  // CInputDevices::IsButtonDown with the latched-query flag; false without
  // input devices.
  bool IsDown(int32_t code) const;
  uint32_t GetSystemFlags() const;
  void ClearSystemFlags(uint32_t bits);

  CScriptVM& m_vm;
  script::ScriptHost& m_host;
  std::map<int32_t, PluginFunctionEntry*> m_events;
  std::vector<PackageInputBinding> m_inputs;
  bool m_latched_query = false;
  int32_t m_latched_countdown = 0;
  int32_t m_poll_state = 0;
  uint32_t m_latch_bits = 0;
  int32_t m_drag = 0;

 private:
  // Step 2: the first input that is down ends it.
  void PollInputs();
  void ReleaseEntries();
};
