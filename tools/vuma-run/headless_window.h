#pragma once
// The runner's window: its pump advances the manual clock to the frame about
// to run, hands that frame's scripted events to an injector, and reports the
// end once the frame limit is reached.
//
// The injector is the hook for the input side: this base takes what the
// headless shell understands today (the close box becomes the quit request)
// and accepts the other events without effect until the window and the input
// devices exist to receive them.
#include <cstdint>
#include <map>
#include <vector>

#include "core/app/app_window.h"
#include "platform/headless/manual_clock.h"
#include "platform/headless/event_script.h"

class CVUMAWinApp;

namespace vuma_run {

class EventInjector {
 public:
  virtual ~EventInjector() = default;
  // Called before the pump of the event's frame, in file order.
  virtual void Inject(CVUMAWinApp& app, const platform::headless::ScriptedEvent& event);
};

class HeadlessWindow final : public AppWindow {
 public:
  // `clock` and `injector` are borrowed. `app` is set once the application exists.
  HeadlessWindow(platform::headless::ManualClock& clock, uint32_t ms_per_frame,
                 uint64_t frame_limit, EventInjector& injector);

  void SetApp(CVUMAWinApp* app) { m_app = app; }
  void AddEvents(const std::vector<platform::headless::ScriptedEvent>& events);

  bool PumpMessages() override;

  bool LimitReached() const { return m_limit_reached; }

 private:
  platform::headless::ManualClock& m_clock;
  uint32_t m_ms_per_frame;
  uint64_t m_frame_limit;
  EventInjector& m_injector;
  CVUMAWinApp* m_app = nullptr;
  std::multimap<uint64_t, platform::headless::ScriptedEvent> m_events;  // by frame, file order kept
  bool m_limit_reached = false;
};

}  // namespace vuma_run
