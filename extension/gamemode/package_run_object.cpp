/*
 * Turns the polled state of keys, buttons, wheel and touch into handler calls, one step of a
 * four-step cycle per Update. StepReleases and StepPresses compare what IsDown reads with
 * m_pressed_mask, which remembers the bindings already reported as down, and hand each change to
 * DispatchBinding. A latched click travels from the document's flag word into m_latched and on
 * into IsDown, until the last step ends it. Devices and document are looked up anew at each use
 * and may be null.
 */
#include "extension/gamemode/package_run_object.h"

#include "core/app/display_placement.h"
#include "core/app/input_devices.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"

namespace gamemode {

CInputDevices* GetInputHolder() { return GetInputDevices(); }

CExPackageRunObject::CExPackageRunObject(bool persistent) { m_persistent = persistent; }

void CExPackageRunObject::ResetCycle() {
  m_latched = false;
  m_drag = false;
  m_latch_countdown = 0;
  m_cycle_state = 0;
}

bool CExPackageRunObject::Start() {
  m_running = true;
  ResetCycle();
  return true;
}

void CExPackageRunObject::End() {
  ClearSystemFlags(kClickLatchFlag);
  ResetDevices();
}

bool CExPackageRunObject::Update() {
  if (GetSystemFlags() & kClickLatchFlag) m_latched = true;
  // Reloaded on each call while the latch is on, so a latch first seen in step 1 still has 1 here
  // in step 3, where the decrement reaches 0 and ends it.
  if (m_latched) m_latch_countdown = 1;
  if (!m_running) return false;
  switch (m_cycle_state) {
    case 0:
      if (!StepReleases()) {
        // The step is stored before the handler runs, so a handler that calls Start or ResetCycle
        // keeps its 0. Three bindings let go together take three frames here, and OnIdle comes on
        // the fourth.
        m_cycle_state = 1;
        OnIdle();
      }
      break;
    case 1:
      m_cycle_state = 2;
      // This poll bypasses the pressed mask, so a held Control is reported again in each cycle,
      // besides the single press that StepPresses reports.
      if (IsDown(kControlCode)) OnSkipKey(1);
      break;
    case 2:
      m_cycle_state = 3;
      StepPresses();
      break;
    default:
      if (m_latched && m_latch_countdown != 0 && --m_latch_countdown == 0) {
        m_latched = false;
        ClearSystemFlags(kClickLatchFlag);
      }
      ResetDevices();
      m_cycle_state = 0;
      break;
  }
  return m_running;
}

bool CExPackageRunObject::StepReleases() {
  for (const InputBinding& binding : kInputBindings) {
    if (!(m_pressed_mask & binding.bit)) continue;
    // Either code keeps the binding held: with both Enter keys down, letting go of 0x1C changes
    // nothing, and bit 0x004 leaves the mask once 0x9C is up too.
    if (IsDown(binding.code1) || IsDown(binding.code2)) continue;
    m_pressed_mask &= ~binding.bit;
    DispatchBinding(binding.bit, 0);
    return true;
  }
  return false;
}

void CExPackageRunObject::StepPresses() {
  for (const InputBinding& binding : kInputBindings) {
    if (m_pressed_mask & binding.bit) continue;
    if (!IsDown(binding.code1) && !IsDown(binding.code2)) continue;
    m_pressed_mask |= binding.bit;
    DispatchBinding(binding.bit, 1);
    return;
  }
  CInputDevices* input = GetInputHolder();
  IMouse* mouse = input ? input->GetMouse() : nullptr;
  if (mouse == nullptr) return;
  if (const int32_t notches = mouse->GetWheelCount(); notches != 0) OnMouseWheel(notches);
}

void CExPackageRunObject::DispatchBinding(uint32_t bit, uint8_t pressed) {
  switch (bit) {
    case 0x001: OnDecide(pressed); break;
    case 0x002: OnCancel(pressed); break;
    case 0x004: OnEnterKey(pressed); break;
    case 0x008: OnEscapeKey(pressed); break;
    case 0x010: OnBackKey(pressed); break;
    case 0x020: OnUpKey(pressed); break;
    case 0x040: OnDownKey(pressed); break;
    case 0x080: OnLeftKey(pressed); break;
    case 0x100: OnRightKey(pressed); break;
    case 0x200: OnSkipKey(pressed); break;
    case 0x400: HandleTouchRelease(pressed); break;
    case 0x800:
      if (pressed) {
        const platform::Point p = LogicalPointer();
        OnTouchDrag(p.x, p.y, 1);
      }
      m_drag = pressed != 0;
      break;
    default:
      break;
  }
}

void CExPackageRunObject::HandleTouchRelease(uint8_t pressed) {
  if (pressed) return;
  const platform::Point p = LogicalPointer();
  CInputDevices* input = GetInputHolder();
  IMouse* mouse = input ? input->GetMouse() : nullptr;
  const int gesture = mouse ? mouse->GetTouchGesture() : IMouse::kGestureNone;
  if (gesture == IMouse::kGestureTap) {
    OnTap(p.x, p.y, 1);
    OnTap(p.x, p.y, 0);
  } else if (gesture >= IMouse::kGestureFlickUp && gesture <= IMouse::kGestureFlickRight) {
    OnFlick(gesture);
  }
  if (m_drag) OnTouchDrag(p.x, p.y, 0);
  // A handler may have ended the engine's input (a screen popped with it).
  input = GetInputHolder();
  if (IMouse* still = input ? input->GetMouse() : nullptr) still->ClearPosition();
}

platform::Point CExPackageRunObject::LogicalPointer() {
  CInputDevices* input = GetInputHolder();
  IMouse* mouse = input ? input->GetMouse() : nullptr;
  if (mouse == nullptr) return {};
  return ClientToLogical(mouse->GetPointerPosition(), CurrentDisplayPlacement());
}

bool CExPackageRunObject::IsDown(int32_t code) const {
  CInputDevices* input = GetInputHolder();
  // The latch counts for releases as well: a short click still reads as down in StepReleases, so
  // its release is reported later.
  return input != nullptr && input->IsButtonDown(static_cast<uint32_t>(code), m_latched);
}

uint32_t CExPackageRunObject::GetSystemFlags() {
  CVUMAWinDoc* document = GetDocument();
  const CVariableTable* table = document ? document->GetVariableTable() : nullptr;
  return table ? table->flag_word : 0;
}

void CExPackageRunObject::ClearSystemFlags(uint32_t bits) {
  CVUMAWinDoc* document = GetDocument();
  if (CVariableTable* table = document ? document->GetVariableTable() : nullptr) {
    // Other bits of the word must survive, such as the seek manager's 0x1000: 0x1400 with 0x400
    // cleared becomes 0x1000.
    table->flag_word &= ~bits;
  }
}

void CExPackageRunObject::ResetDevices() {
  CInputDevices* input = GetInputHolder();
  if (input == nullptr) return;
  if (IMouse* mouse = input->GetMouse()) mouse->ResetButtons();
  if (IKeyboard* keyboard = input->GetKeyboard()) keyboard->ClearKeys();
}

}  // namespace gamemode
