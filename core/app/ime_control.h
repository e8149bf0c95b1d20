#pragma once
// The IME hook: turns the main window's IME messages into composition events for
// one text-input owner (an input field). Three kinds: 0 composition started, 1 the
// composition changed, 2 it ended with its result.
//
// When a composition ends while Return, numpad Enter, Escape, Delete or Backspace
// is still held, the end waits until those keys are up: the composing flag stays
// set meanwhile (so decide, cancel and the navigation keys read as up), and the
// end is delivered with the first message that finds the keys released. The key
// that finished the composition is thus not also taken by the game. Waiting this
// way rather than pumping inside the handler lets frames run meanwhile, so a key
// that stays down cannot stall the game, and a scripted run behaves as a live one.
//
// The composition's attributes: the clause the input method is converting (the
// window host's selection) is attribute 1, every other unit 0. Attribute 2
// (converted text) has no source on this platform.
//
// Switching on and off (an input field's IME, from script module 38): SwitchOn
// joins the hook list once, enables the control and asks for the IME to open;
// SwitchOff cancels a composition under way and pumps the window until it has
// ended, at most kMaxOffPumps times with a 1 ms pause between pumps (an input
// method that never ends it cannot hang the game: its end is then forced), then
// leaves the hook list and closes the IME.
//
// Ownership: the owner keeps the control; its destructor takes it out of the hook
// list it was attached to. Borrowed: the window host, the input devices, the clock
// and the hook list. Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/app/win_hook.h"
#include "platform/window_host.h"

class CInputDevices;

// One composition event. Texts are UTF-16 of up to 1000 units; `attributes` has
// one byte per unit of the composition (when it carries one); the clause tables
// are kept for their owners, though no window host reports them.
struct ImeEvent {
  static constexpr size_t kMaxText = 1000;
  int kind = 0;
  uint32_t flags = 0;
  std::u16string composition_reading;
  std::u16string composition;
  std::u16string result;
  std::u16string result_reading;
  std::vector<uint32_t> composition_clauses;
  std::vector<uint32_t> composition_reading_clauses;
  std::vector<uint32_t> result_clauses;
  std::vector<uint32_t> result_reading_clauses;
  std::vector<uint8_t> attributes;
  int32_t cursor = 0;  // UTF-16 units from the start of the composition
};

class CImeControl final : public IWinHook {
 public:
  static constexpr int kStarted = 0;
  static constexpr int kChanged = 1;
  static constexpr int kEnded = 2;
  // The private message that asks the control to open the IME.
  static constexpr uint32_t kOpenRequest = 0x0401;
  // The most pumps SwitchOff waits for a cancelled composition to end.
  static constexpr int kMaxOffPumps = 1000;

  using Callback = std::function<void(const ImeEvent& event)>;
  CImeControl(platform::WindowHost* window, CInputDevices* input);
  ~CImeControl() override;
  CImeControl(const CImeControl&) = delete;
  CImeControl& operator=(const CImeControl&) = delete;

  // Adds the control to the list (remembered for the destructor).
  void Attach(CWinHookList* hooks);
  void SetCallback(Callback callback) { m_callback = std::move(callback); }
  void Enable(bool enabled) { m_enabled = enabled; }
  bool IsEnabled() const { return m_enabled; }
  bool IsComposing() const { return m_composing; }
  // True while a finished composition waits for its key to come up.
  bool IsEndPending() const { return m_end_pending; }
  void SetWindow(platform::WindowHost* window) { m_window = window; }
  platform::WindowHost* GetWindow() const { return m_window; }
  CWinHookList* GetHookList() const { return m_hooks; }

  // Switched on by SwitchOn, off by SwitchOff.
  bool IsActive() const { return m_active; }
  // Nothing when active. Otherwise joins `hooks` (once), enables the control,
  // posts kOpenRequest to the window and becomes active.
  void SwitchOn(CWinHookList* hooks);
  // Nothing when not active. Otherwise cancels a composition under way and calls
  // `pump` (one pass of the window's messages; false when the window is closing)
  // until the composition has ended, the window closes or kMaxOffPumps passes
  // have run, calling `pause` between passes; an end still missing is forced.
  // Then leaves the hook list, closes an open IME, disables the control and
  // becomes inactive.
  void SwitchOff(const std::function<bool()>& pump, const std::function<void()>& pause);
  // Ends a composition at once: a waiting end is delivered, one still under way
  // ends without a result.
  void ForceEnd();

  int OnMessage(CWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam) override;

 private:
  ImeEvent Read(uint32_t flags) const;
  void PlaceWindows();
  bool EndKeyHeld() const;
  void SetComposing(bool on);
  // Delivers a waiting end once the keys are up (or at once when `force`).
  void FinishEnd(bool force);

  platform::WindowHost* m_window;
  CInputDevices* m_input;
  CWinHookList* m_hooks = nullptr;
  Callback m_callback;
  ImeEvent m_pending_end;
  bool m_end_pending = false;
  bool m_enabled = true;
  bool m_composing = false;
  bool m_active = false;
};
