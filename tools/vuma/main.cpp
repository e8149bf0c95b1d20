// The engine executable. It reads no arguments: the game is the folder the
// executable lies in (its SystemInfo.json and archives), as a game ships.
#include <cstdio>
#include <string>

#include "core/app/main_window.h"
#include "engine/engine.h"
#include "platform/clock.h"
#include "platform/message_record.h"
#include "platform/sdl/sdl_message_box.h"
#include "platform/sdl/sdl_render_device.h"
#include "platform/sdl/sdl_window_host.h"
#include "platform/system.h"

// The system's D-Bus library keeps one buffer for the life of the process, which
// SDL cannot hand back; the leak checker of sanitizer builds is told so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

int main() {
  platform::MonotonicClock clock;
  platform::sdl::SdlMessageBox message_box;
  std::string error;
  std::unique_ptr<platform::sdl::SdlWindowHost> host = platform::sdl::SdlWindowHost::open(&error);
  if (!host) {
    // Without a display there is no window to play in (vuma-run plays headless).
    std::fputs(("vuma: no display: " + error + "\n").c_str(), stderr);
    return 1;
  }
  const std::optional<std::filesystem::path> folder = platform::executable_folder();
  if (!folder) {
    message_box.show("The executable's folder cannot be found.", "vuma", platform::mb::kIconError);
    return 1;
  }

  engine::Backends backends;
  backends.clock = &clock;
  backends.message_box = &message_box;
  backends.window_host = host.get();
  platform::sdl::SdlRenderDeviceFactory render;
  backends.render = &render;
  engine::Options options;
  options.game_folder = folder->string();
  engine::Engine engine(backends, std::move(options));
  CVUMAWinView& view = engine.view();
  view.SetPumpHook([&] {
    if (host->sdl_window()) message_box.set_parent(host->sdl_window());
    return true;
  });
  const AppEndReason reason = engine.Run();
  return reason == AppEndReason::kError ? 1 : 0;
}
