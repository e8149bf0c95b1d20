/*
 * Turns polled input into calls of plug-in script handlers. Update does one step of the cycle per
 * call, and the steps share m_latch_bits: a press sets a bit, which keeps a held input from firing
 * again, and CheckReleases clears it once the input is up. Events leave through FireEvent, which
 * pushes the argument table with CreateExclusiveFlag before CallEventHandler starts the script.
 * The pointer is read at the moment an event fires, so the mouse position may be cleared only
 * after the last event that reports it.
 */
#include "ui/package_run_object.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "core/app/display_placement.h"
#include "core/app/input_devices.h"
#include "core/app/vuma_win_app.h"
#include "core/base/exceptions.h"
#include "script/script.h"
#include "script/script_vm.h"
#include "script/variable_table.h"

namespace {

// Input codes of CInputDevices::IsButtonDown.
constexpr int32_t kSkipButton = static_cast<int32_t>(CInputDevices::kControl);
constexpr int32_t kLeftButton = static_cast<int32_t>(CInputDevices::kLeftButton);
constexpr int32_t kRightButton = static_cast<int32_t>(CInputDevices::kRightButton);
constexpr int32_t kTouch = static_cast<int32_t>(CInputDevices::kTouch);
constexpr int32_t kTouchMoved = static_cast<int32_t>(CInputDevices::kTouchMoved);
constexpr int32_t kEnter = 28;
constexpr int32_t kNumpadEnter = 156;
constexpr int32_t kEscape = 1;
constexpr int32_t kNumpad0 = 82;
constexpr int32_t kBack = 14;
constexpr int32_t kUp = 200;
constexpr int32_t kDown = 208;
constexpr int32_t kLeft = 203;
constexpr int32_t kRight = 205;

// Latch bits of the inputs the cycle tests by name.
constexpr uint32_t kLatchLeft = 0x1;
constexpr uint32_t kLatchRight = 0x2;
constexpr uint32_t kLatchEnter = 0x4;
constexpr uint32_t kLatchEscape = 0x8;
constexpr uint32_t kLatchSkip = 0x200;
constexpr uint32_t kLatchTouch = 0x400;
constexpr uint32_t kLatchDrag = 0x800;
constexpr uint32_t kLatchDragLifted = 0x1000;

// The order matters: releases are looked for in it.
const std::vector<PackageInputBinding>& InputTable() {
  // The 0x1000 and 0x400 rows both wait for kTouch to go up. With the drag row first, a finished
  // drag fires its last event 5 before the release of a newer contact is handled.
  static const std::vector<PackageInputBinding> table = {
      {5, kLatchDrag, kTouchMoved, kTouchMoved},
      {5, kLatchDragLifted, kTouch, kTouch},
      {4, kLatchTouch, kTouch, kTouch},
      {6, kLatchLeft, kLeftButton, kLeftButton},
      {7, kLatchRight, kRightButton, kRightButton},
      {9, kLatchEnter, kEnter, kNumpadEnter},
      {10, kLatchEscape, kEscape, kNumpad0},
      {11, 0x10, kBack, kBack},
      {12, 0x20, kUp, kUp},
      {13, 0x40, kDown, kDown},
      {14, 0x80, kLeft, kLeft},
      {15, 0x100, kRight, kRight},
      {16, kLatchSkip, kSkipButton, kSkipButton},
  };
  return table;
}

// The arrows and Backspace, tested in this order after Escape.
constexpr struct {
  int32_t code;
  int32_t event;
  uint32_t bit;
} kPressKeys[] = {
    {kBack, 11, 0x10}, {kUp, 12, 0x20}, {kDown, 13, 0x40}, {kLeft, 14, 0x80}, {kRight, 15, 0x100},
};

// Beyond what the stack holds, event 1 gets at most this many empty values
// (a declared count is a 32-bit number from the plug-in).
constexpr size_t kMaxEmptyArguments = 256;

}  // namespace

// Each screen copies the table. CheckReleases works from that copy, while PollInputs names its
// inputs itself, so a new input needs both a row in the table and a test there.
CPackageRunObject::CPackageRunObject(CScriptVM& vm)
    : m_vm(vm), m_host(vm.GetHost()), m_inputs(InputTable()) {}

CPackageRunObject::~CPackageRunObject() {
  // A screen deleted without its End (the stack torn down at exit) must not
  // leave the package marked as open by a freed object.
  ReleaseEntries();
}

bool CPackageRunObject::InsertFunctionEntryById(int32_t event, PluginFunctionEntry* entry) {
  return m_events.emplace(event, entry).second;
}

// Null stands for an event never filed and also for one filed with a null entry; HasEvent is true
// for the second.
PluginFunctionEntry* CPackageRunObject::GetEvent(int32_t event) const {
  auto found = m_events.find(event);
  return found == m_events.end() ? nullptr : found->second;
}

void CPackageRunObject::CallEventHandler(int32_t event, bool wait) {
  PluginFunctionEntry* entry = GetEvent(event);
  if (entry == nullptr || entry->plugin_script == nullptr) return;
  // Each call makes a new script on the plug-in's code and sets its instruction pointer to the
  // entry's offset. Either host call takes over the released pointer.
  auto handler = std::make_unique<CScript>(script::kScriptPlain);
  entry->plugin_script->Attach(*handler);
  handler->GetIPRef() = static_cast<uint32_t>(entry->code_offset);
  if (wait) {
    m_host.StartScriptAsRunObject(handler.release());
  } else {
    m_host.RunScriptNested(handler.release());
  }
}

void CPackageRunObject::CreateExclusiveFlag(std::vector<CScriptValue> values,
                                            const CStringUTF8& name) {
  std::unique_ptr<CVariableTable> table;
  // Everything that allocates for the table sits inside the try, so running out of memory reaches
  // the caller as a script error; the moves below fill slots that already exist.
  try {
    table = std::make_unique<CVariableTable>();
    table->name = name;
    table->bank0.resize(values.size());
  } catch (const std::bad_alloc&) {
    throw CExecException(m_host.FormatScriptError(CStringUTF8("Failed to create exclusive flag.")));
  }
  for (size_t i = 0; i < values.size(); ++i) table->bank0[i] = std::move(values[i]);
  m_host.PushFrameValues(std::move(table));
}

void CPackageRunObject::FireEvent(int32_t event, std::vector<CScriptValue> values, bool wait) {
  PluginFunctionEntry* entry = GetEvent(event);
  if (entry == nullptr) return;
  // Only a count of 0 drops the values. A handler that declares two parameters still finds all
  // three values of a pointer event in its table.
  if (entry->argument_count == 0) values.clear();
  CreateExclusiveFlag(std::move(values), entry->plugin_script != nullptr
                                             ? entry->plugin_script->GetName()
                                             : CStringUTF8());
  CallEventHandler(event, wait);
}

void CPackageRunObject::FirePointerEvent(int32_t event, int32_t value) {
  // Tested first so that an event without a handler costs no pointer lookup and pushes no table.
  if (!HasEvent(event)) return;
  const platform::Point p = GetLogicalPointer();
  FireEvent(event, {CScriptValue(p.x), CScriptValue(p.y), CScriptValue(value)});
}

platform::Point CPackageRunObject::GetLogicalPointer() const {
  CInputDevices* input = GetInputDevices();
  IMouse* mouse = input ? input->GetMouse() : nullptr;
  if (mouse == nullptr) return {};
  return ClientToLogical(mouse->GetPointerPosition(), CurrentDisplayPlacement());
}

bool CPackageRunObject::IsDown(int32_t code) const {
  CInputDevices* input = GetInputDevices();
  // With m_latched_query set, a recent release still counts as down, so a click shorter than one
  // cycle is not missed.
  return input != nullptr && input->IsButtonDown(static_cast<uint32_t>(code), m_latched_query);
}

uint32_t CPackageRunObject::GetSystemFlags() const {
  const CVariableTable* table = m_host.GetVariableTable();
  return table ? table->flag_word : 0;
}

void CPackageRunObject::ClearSystemFlags(uint32_t bits) {
  if (CVariableTable* table = m_host.GetVariableTable()) table->flag_word &= ~bits;
}

bool CPackageRunObject::Start() {
  ClearSystemFlags(kClickLatchFlag);
  // A package without function 1 has no open event and takes nothing from
  // the value stack.
  if (PluginFunctionEntry* opening = GetEvent(1)) {
    // Popped as a plug-in call pops its arguments: the first value popped is
    // argument 0. Values the stack lacks read as integer 0, with one report.
    const size_t count =
        opening->argument_count > 0 ? static_cast<size_t>(opening->argument_count) : 0;
    // Taken before the loop, because each Pop shrinks the stack.
    const size_t available = m_vm.GetValueStack().size();
    std::vector<CScriptValue> arguments;
    // The cap bounds memory against a huge declared count. With 2 values on the stack and 1000
    // declared, the handler gets 258; with 3 declared it gets all 3, the last one a 0.
    arguments.reserve(std::min(count, available + kMaxEmptyArguments));
    for (size_t i = 0; i < count && i < available; ++i) arguments.push_back(m_vm.Pop());
    if (arguments.size() < count) {
      arguments.push_back(m_vm.Pop());  // the empty stack's report, and a 0
      arguments.resize(std::min(count, available + kMaxEmptyArguments));
    }
    FireEvent(1, std::move(arguments));
  }
  m_running = true;
  m_poll_state = 0;
  m_latched_query = false;
  m_latched_countdown = 0;
  m_drag = 0;
  return true;
}

bool CPackageRunObject::Update() {
  if (GetSystemFlags() & kClickLatchFlag) m_latched_query = true;
  // Set again in each call while the latch holds, so the next step 3 counts it from 1 to 0 and
  // ends the latch.
  if (m_latched_query) m_latched_countdown = 1;
  if (!m_running) return false;
  switch (m_poll_state) {
    case 0:
      // A release leaves the poll state at 0, so the next call looks for another one. Three inputs
      // lifted together take three calls before FireEvent2 lets the cycle go on.
      if (!CheckReleases()) FireEvent2();
      break;
    case 1:
      // Advanced before anything fires, so that the cycle resumes at step 2 after the handler. The
      // skip button has a step to itself because a held mouse button or key would end step 2
      // before reaching it.
      m_poll_state = 2;
      if (IsDown(kSkipButton)) FirePressEvent(16, kLatchSkip);
      break;
    case 2:
      m_poll_state = 3;
      PollInputs();
      break;
    case 3:
    default:
      // The local latch and the document's flag go together; if the flag stayed set, the next
      // Update would latch again.
      if (m_latched_query && m_latched_countdown != 0 && --m_latched_countdown == 0) {
        m_latched_query = false;
        ClearSystemFlags(kClickLatchFlag);
      }
      if (CInputDevices* input = GetInputDevices()) {
        // Reset only after the querying steps; done earlier, it would take the records from the
        // steps still to come.
        if (IMouse* mouse = input->GetMouse()) mouse->ResetButtons();
        if (IKeyboard* keyboard = input->GetKeyboard()) keyboard->ClearKeys();
      }
      m_poll_state = 0;
      break;
  }
  return m_running;
}

void CPackageRunObject::PollInputs() {
  if (IsDown(kTouchMoved)) {
    // A touch that moved before a step saw its contact (a slow frame, or a
    // handler running meanwhile) is latched here, so that its release still
    // comes (tap or flick, the drag's end, the cleared position). Unlatched,
    // its moved state would end this step in every cycle from now on and no
    // other input would ever be tested.
    if (!(m_latch_bits & (kLatchTouch | kLatchDrag | kLatchDragLifted))) {
      m_latch_bits |= kLatchTouch;
    }
    if (HasEvent(5)) {
      // Set even when the drag is already latched. HandleTouchRelease reads it to decide whether
      // the position must outlive the contact.
      m_drag = 1;
      FirePressEvent(5, kLatchDrag);
    }
    return;
  }
  if (IsDown(kTouch)) {
    m_latch_bits |= kLatchTouch;  // the tap or flick fires at the release
    return;
  }
  // From here on a held input ends the step even when its press has fired already. While the left
  // button is down, Enter is not tested and its press waits.
  if (IsDown(kLeftButton)) {
    if (!(m_latch_bits & kLatchLeft)) {
      FireDecideEvent(6, 1);
      m_latch_bits |= kLatchLeft;
    }
    return;
  }
  if (IsDown(kRightButton)) {
    if (!(m_latch_bits & kLatchRight)) {
      FireCancelEvent(7, 1);
      m_latch_bits |= kLatchRight;
    }
    return;
  }
  // Both keys share one latch bit: pressing the second while the first is held fires nothing, and
  // the release waits until both are up.
  if (IsDown(kEnter) || IsDown(kNumpadEnter)) {
    if (!(m_latch_bits & kLatchEnter)) {
      FireDecideEvent(9, 1);
      m_latch_bits |= kLatchEnter;
    }
    return;
  }
  if (IsDown(kEscape) || IsDown(kNumpad0)) {
    if (!(m_latch_bits & kLatchEscape)) {
      FireCancelEvent(10, 1);
      m_latch_bits |= kLatchEscape;
    }
    return;
  }
  for (const auto& key : kPressKeys) {
    if (IsDown(key.code)) {
      FirePressEvent(key.event, key.bit);
      return;
    }
  }
  CInputDevices* input = GetInputDevices();
  IMouse* mouse = input ? input->GetMouse() : nullptr;
  // Reached only when none of the inputs above is down. The skip button is not among them, so the
  // wheel still fires while it is held.
  if (mouse != nullptr && mouse->GetWheelCount() != 0) FireEvent8();
}

void CPackageRunObject::FirePressEvent(int32_t event, uint32_t bit) {
  if (m_latch_bits & bit) return;
  if (event == 6 || event == 9) {
    FireDecideEvent(event, 1);
  } else if (event == 7 || event == 10) {
    FireCancelEvent(event, 1);
  } else {
    FirePointerEvent(event, 1);
  }
  // Latched even if the event has no handler, so the release is tracked all the same.
  m_latch_bits |= bit;
}

bool CPackageRunObject::CheckReleases() {
  for (const PackageInputBinding& binding : m_inputs) {
    if (!(m_latch_bits & binding.latch_bit)) continue;
    // An input still held is passed over, so it does not keep back the release of a later row.
    if (IsDown(binding.code1) || IsDown(binding.code2)) continue;
    // Cleared before the dispatch, because HandleTouchRelease writes the latch bits itself.
    m_latch_bits &= ~binding.latch_bit;
    switch (binding.event) {
      case 4:
        HandleTouchRelease();
        break;
      case 5: {
        // The last drag event reads the pointer, so it must fire before ClearPosition.
        FirePointerEvent(5, 0);
        m_drag = 0;
        CInputDevices* input = GetInputDevices();
        if (IMouse* mouse = input ? input->GetMouse() : nullptr) mouse->ClearPosition();
        break;
      }
      case 6:
      case 9:
        FireDecideEvent(binding.event, 0);
        break;
      case 7:
      case 10:
        FireCancelEvent(binding.event, 0);
        break;
      default:
        FirePointerEvent(binding.event, 0);
        break;
    }
    return true;
  }
  return false;
}

void CPackageRunObject::HandleTouchRelease() {
  // Read before ClearPosition below, since the tap reports this point.
  const platform::Point p = GetLogicalPointer();
  CInputDevices* input = GetInputDevices();
  IMouse* mouse = input ? input->GetMouse() : nullptr;
  switch (mouse ? mouse->GetTouchGesture() : IMouse::kGestureNone) {
    case IMouse::kGestureTap:
      FireEvent4(p.x, p.y);
      break;
    case IMouse::kGestureFlickUp:
      FireEvent(19, {});
      break;
    case IMouse::kGestureFlickDown:
      FireEvent(20, {});
      break;
    case IMouse::kGestureFlickLeft:
      FireEvent(17, {});
      break;
    case IMouse::kGestureFlickRight:
      FireEvent(18, {});
      break;
    default:
      break;
  }
  if (m_drag != 0 && HasEvent(5)) {
    // The drag ends through the lifted-contact binding once the contact is up.
    m_latch_bits = (m_latch_bits & ~kLatchDrag) | kLatchDragLifted;
  } else if (mouse != nullptr) {
    mouse->ClearPosition();
  }
}

void CPackageRunObject::FireEvent2() {
  // Set before the handler test, so that a package without event 2 still moves on to step 1.
  m_poll_state = 1;
  if (!HasEvent(2)) return;
  const platform::Point p = GetLogicalPointer();
  FireEvent(2, {CScriptValue(p.x), CScriptValue(p.y)});
}

void CPackageRunObject::FireEvent8() {
  if (!HasEvent(8)) return;
  CInputDevices* input = GetInputDevices();
  IMouse* mouse = input ? input->GetMouse() : nullptr;
  FireEvent(8, {CScriptValue(mouse ? mouse->GetWheelCount() : 0)});
}

void CPackageRunObject::FireDecideEvent(int32_t event, int32_t value) {
  FirePointerEvent(event, value);
}

void CPackageRunObject::FireCancelEvent(int32_t event, int32_t value) {
  FirePointerEvent(event, value);
}

void CPackageRunObject::FireEvent4(int32_t x, int32_t y) {
  FireEvent(4, {CScriptValue(x), CScriptValue(y)});
}

void CPackageRunObject::End() {
  try {
    // Run nested, so handler 3 has finished before the entries are freed; a waiting call would
    // only start it.
    FireEvent(3, {}, /*wait=*/false);
  } catch (...) {
    ReleaseEntries();
    throw;
  }
  ReleaseEntries();
}

void CPackageRunObject::ReleaseEntries() {
  for (auto& [event, entry] : m_events) {
    // Only entries still marked with this screen are freed. The second call, from the destructor
    // after End, thus leaves alone an entry that another screen has taken meanwhile.
    if (entry != nullptr && entry->package_run_object == this) entry->package_run_object = nullptr;
  }
}
