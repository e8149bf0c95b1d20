#pragma once
// CDisplay: the hook of the main window that keeps its display state (window,
// full screen or minimised) and switches between them, from the window's own
// minimise, maximise and restore messages and from the menu commands.
//
// A switch in progress (busy) ignores further requests: the switch pumps waiting
// messages, and the maximise or restore messages it causes come back to this hook.
// A display-mode switch that fails puts the state back to what it was, so the
// state always says what the screen shows.
//
// Borrowed: the owner (the main window) outlives the object. Main thread only.
#include <cstdint>

#include "core/app/win_hook.h"

class IKeyboard;
namespace platform {
class WindowHost;
}

// What the display device answers to a switch of the display mode.
enum class ModeSwitchResult {
  kFailed,       // nothing changed
  kSwitched,     // done without changing the display mode (desktop full screen)
  kModeChanged,  // the monitor changed its mode: give it a moment before resizing
};

class IDisplayModeSwitch {
 public:
  virtual ~IDisplayModeSwitch() = default;
  virtual ModeSwitchResult SwitchDisplayMode(bool full_screen) = 0;
};

// The switch of a main window that has no display device (connected): there is
// no screen to switch, so every switch fails and the window stays as it is.
class NoDisplayModeSwitch final : public IDisplayModeSwitch {
 public:
  ModeSwitchResult SwitchDisplayMode(bool) override { return ModeSwitchResult::kFailed; }
};

// What CDisplay needs of the main window.
class IDisplayOwner {
 public:
  virtual ~IDisplayOwner() = default;
  virtual platform::WindowHost& GetHost() = 0;
  virtual IDisplayModeSwitch& GetModeSwitch() = 0;
  virtual IKeyboard* GetKeyboard() = 0;  // null without one
  virtual void EndMenuMode() = 0;
  // Takes and dispatches up to `limit` waiting messages.
  virtual void PumpWaiting(int limit) = 0;
  // Keeps "Screen" "FullScreen" in the settings (in memory).
  virtual void StoreFullScreen(bool on) = 0;
  virtual void Wait(uint32_t ms) = 0;
};

class CDisplay final : public IWinHook {
 public:
  static constexpr int kWindow = 1;
  static constexpr int kFullScreen = 2;
  static constexpr int kMinimized = 3;

  explicit CDisplay(IDisplayOwner* owner) : m_owner(owner) {}

  int OnMessage(CWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam) override;

  void Minimize();
  void SetFullScreen();
  void SetWindowMode();
  void Restore(bool to_window);

  int GetState() const { return m_state; }
  bool IsBusy() const { return m_busy; }
  bool IsFromFullScreen() const { return m_from_full_screen; }

  // The busy mark of a switch a caller makes through this object.
  class BusyScope {
   public:
    explicit BusyScope(CDisplay& display) : m_display(display), m_was(display.m_busy) {
      display.m_busy = true;
    }
    ~BusyScope() { m_display.m_busy = m_was; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

   private:
    CDisplay& m_display;
    bool m_was;
  };

 private:
  void RestorePath();
  void CheckAltRelease();
  void Acquire();

  IDisplayOwner* m_owner;
  int m_state = kWindow;
  bool m_busy = false;
  bool m_from_full_screen = false;
};
