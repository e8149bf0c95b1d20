#include "tools/vuma-run/headless_window.h"

#include "core/app/vuma_win_app.h"

namespace vuma_run {

void EventInjector::Inject(CVUMAWinApp& app, const platform::headless::ScriptedEvent& scripted) {
  if (scripted.is_choice) return;  // answers for menus and dialogs, once they exist
  switch (scripted.event.kind) {
    case platform::WindowEvent::Kind::kCloseRequested:
      app.GetSystemRequestWord() |= CVUMAWinApp::kRequestQuit;
      break;
    default:
      // Taken by the input devices once they exist.
      break;
  }
}

HeadlessWindow::HeadlessWindow(platform::headless::ManualClock& clock, uint32_t ms_per_frame,
                               uint64_t frame_limit, EventInjector& injector)
    : m_clock(clock),
      m_ms_per_frame(ms_per_frame),
      m_frame_limit(frame_limit),
      m_injector(injector) {}

void HeadlessWindow::AddEvents(const std::vector<platform::headless::ScriptedEvent>& events) {
  for (const auto& e : events) m_events.emplace(e.frame, e);
}

bool HeadlessWindow::PumpMessages() {
  const uint64_t frame = m_app ? m_app->GetFrameCount() : 0;
  if (frame >= m_frame_limit) {
    m_limit_reached = true;
    return false;
  }
  // The clock reads frame x ms-per-frame at the start of each frame (wrapping
  // at 32 bits like the engine clock).
  m_clock.set(static_cast<uint32_t>(frame * m_ms_per_frame));
  if (m_app) {
    while (!m_events.empty() && m_events.begin()->first <= frame) {
      const platform::headless::ScriptedEvent event = m_events.begin()->second;
      m_events.erase(m_events.begin());
      m_injector.Inject(*m_app, event);
    }
  }
  return (m_menu_state & kMenuClosing) == 0;
}

}  // namespace vuma_run
