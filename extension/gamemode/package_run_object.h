#pragma once
// CExPackageRunObject: the base of every game-mode screen and wait. It turns
// keys, mouse buttons, the wheel and touch gestures into calls of a fixed set
// of virtual handlers; derived screens decide only what each event means and
// inherit Update unchanged.
//
// The input cycle, one step per frame while the object is on top:
//   0  releases: the first binding of the table that is in the pressed mask
//      and whose two codes both read as up leaves the mask and is dispatched
//      with 0; the step repeats next frame. With no release: OnIdle, step 1.
//   1  the skip poll: OnSkipKey(1) while Control reads as held.
//   2  presses: the first binding not in the mask with a code held joins the
//      mask and is dispatched with 1; with none, a wheel count other than 0
//      calls OnMouseWheel with it.
//   3  the latch end: the click latch (flag 0x400 of the document's system
//      flag word) runs out; the mouse's button records and the key table are
//      reset.
// So at most one press per four frames, at most one release per frame, and
// releases go first. A handler that clears the running flag ends the object
// on that frame: Update answers false and nothing else of the step runs.
//
// Input codes are those of CInputDevices::IsButtonDown (DirectInput keys,
// 0x200/0x201 buttons, 0x204 touch, 0x400 a touch moved over 10 px, 0x103
// Control in ctrl mode); the latched flag makes button and touch queries
// count a click released within 999 ms. Coordinates handed to handlers are
// logical screen pixels: (client - offset) x scale, truncated.
//
// The wheel count is only read here, never reset: a screen that handles
// OnMouseWheel must set the mouse's wheel count to 0 itself, or it is called
// again with the same count in every cycle.
//
// The pressed mask is cleared by the constructor only, so a binding held
// while one screen ends and the next starts is reported released by the new
// one. Main thread only.
#include <array>
#include <cstdint>

#include "core/app/run_object.h"
#include "platform/input_state.h"

class CInputDevices;

namespace gamemode {

// One input the screens watch: its mask bit and the two codes that count.
struct InputBinding {
  uint32_t bit;
  int32_t code1;
  int32_t code2;
};

// The bindings in the order releases and presses are looked for.
inline constexpr std::array<InputBinding, 12> kInputBindings = {{
    {0x800, 0x400, 0x400},  // touch moved more than 10 px
    {0x400, 0x204, 0x204},  // touch down
    {0x001, 0x200, 0x200},  // left button
    {0x002, 0x201, 0x201},  // right button
    {0x004, 0x1C, 0x9C},    // Enter, numeric-pad Enter
    {0x008, 0x01, 0x52},    // Escape, numeric-pad 0
    {0x010, 0x0E, 0x0E},    // Backspace
    {0x020, 0xC8, 0xC8},    // up
    {0x040, 0xD0, 0xD0},    // down
    {0x080, 0xCB, 0xCB},    // left
    {0x100, 0xCD, 0xCD},    // right
    {0x200, 0x103, 0x103},  // Control (skip)
}};

// The process's input devices, or null before the engine made them (every
// query then reads as not held).
CInputDevices* GetInputHolder();

class CExPackageRunObject : public CRunObject {
 public:
  // The system flag bit that latches clicks.
  static constexpr uint32_t kClickLatchFlag = 0x400;
  static constexpr int32_t kControlCode = 0x103;

  explicit CExPackageRunObject(bool persistent);
  ~CExPackageRunObject() override = default;

  // Sets the running flag and resets the cycle (latch, drag, countdown,
  // step). The pressed mask is kept.
  bool Start() override;
  // Clears the click latch bit of the system flag word and resets the
  // mouse's buttons and the keyboard's key table.
  void End() override;
  // One step of the cycle; answers the running flag.
  bool Update() override;

  // Handlers; `pressed` is 1 when the binding went down, 0 when it went up.
  virtual void OnIdle() {}
  virtual void OnDecide(uint8_t /*pressed*/) {}
  virtual void OnCancel(uint8_t /*pressed*/) {}
  virtual void OnEnterKey(uint8_t /*pressed*/) {}
  virtual void OnEscapeKey(uint8_t /*pressed*/) {}
  virtual void OnBackKey(uint8_t /*pressed*/) {}
  virtual void OnUpKey(uint8_t /*pressed*/) {}
  virtual void OnDownKey(uint8_t /*pressed*/) {}
  virtual void OnLeftKey(uint8_t /*pressed*/) {}
  virtual void OnRightKey(uint8_t /*pressed*/) {}
  virtual void OnSkipKey(uint8_t /*pressed*/) {}
  virtual void OnTap(int32_t /*x*/, int32_t /*y*/, uint8_t /*pressed*/) {}
  virtual void OnTouchDrag(int32_t /*x*/, int32_t /*y*/, uint8_t /*pressed*/) {}
  // 2 up, 3 down, 4 left, 5 right.
  virtual void OnFlick(int32_t /*direction*/) {}
  virtual void OnMouseWheel(int32_t /*notches*/) {}
  // A request to end the object; the base does nothing.
  virtual void Stop() {}

  // Calls the handler of the binding's bit.
  void DispatchBinding(uint32_t bit, uint8_t pressed);
  // The touch binding: on the release, the tap (OnTap 1 then 0) or the
  // flick, then the drag's end, then the mouse's stored position cleared.
  void HandleTouchRelease(uint8_t pressed);

  int32_t GetCycleState() const { return m_cycle_state; }
  uint32_t GetPressedMask() const { return m_pressed_mask; }
  bool IsLatched() const { return m_latched; }
  bool IsDragging() const { return m_drag; }

 protected:
  // The pointer in logical screen pixels ((0, 0) without a mouse).
  static platform::Point LogicalPointer();
  // IsButtonDown with the latched flag; false without input devices.
  bool IsDown(int32_t code) const;
  // The document's system flag word (0 without a document).
  static uint32_t GetSystemFlags();
  static void ClearSystemFlags(uint32_t bits);
  // Resets the mouse's button records and the keyboard's key table.
  static void ResetDevices();
  // Start's cycle reset, for derived Starts that do not call the base.
  void ResetCycle();

 private:
  bool StepReleases();
  void StepPresses();

  uint32_t m_pressed_mask = 0;
  bool m_latched = false;
  bool m_drag = false;
  int32_t m_latch_countdown = 0;
  int32_t m_cycle_state = 0;
};

}  // namespace gamemode
