/*
 * Joins a fake window, its view, the input devices and a script player, and feeds the player's due
 * events to the window frame by frame.
 */
#include "core/app/main_window_headless.h"

#include "core/base/system_info.h"

HeadlessMainWindow::HeadlessMainWindow(platform::Clock* clock,
                                       platform::headless::EventScript events)
    : m_view(&m_window, clock), m_input(clock), m_player(std::move(events)) {
  m_view.SetInputDevices(&m_input);
}

HeadlessMainWindow::~HeadlessMainWindow() = default;

void HeadlessMainWindow::InjectFrame(uint64_t frame) {
  CSystemInfo& settings = CSystemInfo::Instance();
  // Without a settings document the player keeps its previous logical size and still injects.
  if (settings.GetDocument()) {
    m_player.set_logical_size({static_cast<int32_t>(settings.GetScreenSize("width")),
                               static_cast<int32_t>(settings.GetScreenSize("height"))});
  }
  m_player.inject_due(frame, m_window);
}
