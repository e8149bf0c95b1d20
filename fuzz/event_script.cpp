// The events-script parser of the headless runner, then the injection of what it
// parsed into a fake window and the translation of every event.
#include "platform/headless/event_script.h"

#include <string_view>

#include "platform/headless/fake_window.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  std::optional<platform::headless::EventScript> script =
      platform::headless::parse_event_script(std::string_view(reinterpret_cast<const char*>(data), size), &error);
  if (!script) return 0;
  platform::headless::FakeWindow window;
  window.create({"fuzz", 640, 360, ""});
  platform::headless::EventScriptPlayer player(std::move(*script));
  player.set_logical_size({1280, 720});
  platform::MessageRecord record;
  for (uint64_t frame = 0; frame < 64 && !player.finished(); ++frame) {
    player.inject_due(frame, window);
    while (window.poll_message(record)) {
    }
  }
  return 0;
}
