#pragma once
// The input devices: the mouse (with touch) and the keyboard, and the engine's
// button codes that combine them into virtual buttons (decide, cancel, skip...).
//
// One object per engine instance, reached through GetInputDevices while it lives.
// Create registers the mouse and the keyboard as hooks of the main window's list;
// the destructor takes them out again. The flag word (ctrl mode, bit 0x200) comes
// from a source the owner sets, normally the document's variable table.
//
// Borrowed: window host, clock and hook list outlive the object. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>

#include "core/app/keyboard.h"
#include "core/app/mouse.h"
#include "core/app/win_hook.h"

class CInputDevices {
 public:
  // Button codes of IsButtonDown beyond the key codes 0-254.
  static constexpr uint32_t kDecide = 0x100;
  static constexpr uint32_t kCancel = 0x101;
  static constexpr uint32_t kShift = 0x102;
  static constexpr uint32_t kControl = 0x103;
  static constexpr uint32_t kSecondMode = 0x104;
  static constexpr uint32_t kSkip = 0x108;
  static constexpr uint32_t kFastForward = 0x110;
  static constexpr uint32_t kLeftButton = 0x200;
  static constexpr uint32_t kRightButton = 0x201;
  static constexpr uint32_t kMiddleButton = 0x202;
  static constexpr uint32_t kTouch = 0x204;
  static constexpr uint32_t kTouchMoved = 0x400;
  // The flag-word bit that turns ctrl mode on.
  static constexpr uint32_t kCtrlModeFlag = 0x200;

  explicit CInputDevices(platform::Clock* clock);
  ~CInputDevices();
  CInputDevices(const CInputDevices&) = delete;
  CInputDevices& operator=(const CInputDevices&) = delete;

  // Creates the mouse and the keyboard for the window and adds them to `hooks`.
  void Create(platform::WindowHost* window, CWinHookList* hooks);

  bool IsButtonDown(uint32_t code, bool latched);

  IMouse* GetMouse() { return m_mouse.get(); }
  IKeyboard* GetKeyboard() { return m_keyboard.get(); }

  void SetSkipFlag(bool on) { m_skip = on; }
  bool GetSkipFlag() const { return m_skip; }
  void SetSecondModeFlag(bool on) { m_second_mode = on; }
  bool GetSecondModeFlag() const { return m_second_mode; }
  void SetCompositionFlag(bool on) { m_composing = on; }
  bool GetCompositionFlag() const { return m_composing; }

  // Where the flag word comes from; without a source it reads 0.
  void SetFlagWordSource(std::function<uint32_t()> source) { m_flag_word = std::move(source); }
  // The flag word as the source gives it now (0 without one).
  uint32_t GetFlagWord() const { return m_flag_word ? m_flag_word() : 0; }

 private:
  bool CtrlMode() const { return m_flag_word && (m_flag_word() & kCtrlModeFlag) != 0; }
  bool KeyDown(uint8_t code) { return m_keyboard && m_keyboard->IsKeyDown(code); }

  platform::Clock* m_clock;
  std::unique_ptr<CApiMouse> m_mouse;
  std::unique_ptr<CDIKeyboard> m_keyboard;
  CWinHookList* m_hooks = nullptr;
  bool m_skip = false;
  bool m_second_mode = false;
  bool m_composing = false;
  std::function<uint32_t()> m_flag_word;
  CInputDevices* m_previous = nullptr;
};

// The input devices of the running engine, or null.
CInputDevices* GetInputDevices();
