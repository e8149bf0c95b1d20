#pragma once
// The main window of a headless run: the view over a fake window with the input
// devices, and the player of an events script. A runner passes GetView() as the
// application's window and calls InjectFrame before the pump of every frame
// (through the view's pump hook), so scripted input takes the same road as a
// player's: fake window, event translation, hooks, input devices.
//
// Ownership: owns the fake window, the view and the input devices; the clock is
// borrowed. Main thread only.
#include <cstdint>
#include <memory>

#include "core/app/input_devices.h"
#include "core/app/main_window.h"
#include "platform/headless/event_script.h"
#include "platform/headless/fake_window.h"

class HeadlessMainWindow {
 public:
  HeadlessMainWindow(platform::Clock* clock, platform::headless::EventScript events);
  ~HeadlessMainWindow();

  CVUMAWinView& GetView() { return m_view; }
  platform::headless::FakeWindow& GetWindow() { return m_window; }
  CInputDevices& GetInput() { return m_input; }

  // Injects the events due at `frame`, with coordinates scaled from the logical
  // screen ("Screen" "Size") to the window.
  void InjectFrame(uint64_t frame);
  bool EventsFinished() const { return m_player.finished(); }

 private:
  platform::headless::FakeWindow m_window;
  CVUMAWinView m_view;
  CInputDevices m_input;  // after the view: it leaves the view's hook list first
  platform::headless::EventScriptPlayer m_player;
};
