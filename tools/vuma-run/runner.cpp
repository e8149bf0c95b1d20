#include "tools/vuma-run/runner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>

#include "core/app/main_window.h"
#include "core/app/vuma_win_app.h"
#include "core/base/system_info.h"
#include "engine/engine.h"
#include "platform/headless/audio_scheduler.h"
#include "platform/headless/event_script.h"
#include "platform/headless/fake_window.h"
#include "platform/headless/headless_render_device.h"
#include "platform/headless/manual_clock.h"
#include "platform/headless/scripted_message_box.h"
#include "platform/png_write.h"

namespace vuma_run {
namespace {

// Where a logical point lies in the client area while the display letterboxes
// the screen (full screen on a desktop of another shape): the bars are left
// out and the screen's own scale is used. Otherwise nothing, and the events
// stretch over the client area as the window shows the screen.
std::optional<platform::Point> LetterboxedClientPoint(platform::Point logical, platform::Size size) {
  CVUMAWinApp* app = GetApp();
  const IFrameDisplay* display = app != nullptr ? app->GetDisplay() : nullptr;
  if (display == nullptr || size.width <= 0 || size.height <= 0) return std::nullopt;
  const DisplayPlacement placement = display->GetPlacement();
  if (placement.origin_x == 0 && placement.origin_y == 0) return std::nullopt;
  if (!(placement.factor_x > 0.0) || !(placement.factor_y > 0.0)) return std::nullopt;
  const int64_t shown_w = std::llround(size.width / placement.factor_x);
  const int64_t shown_h = std::llround(size.height / placement.factor_y);
  return platform::Point{
      static_cast<int32_t>(placement.origin_x + int64_t{logical.x} * shown_w / size.width),
      static_cast<int32_t>(placement.origin_y + int64_t{logical.y} * shown_h / size.height)};
}

constexpr const char kUsage[] =
    "usage: vuma-run GAME_DIR [--frames N] [--ms-per-frame M] [--answer ID]... [--events FILE]\n"
    "                [--capture N:FILE.png]... [--save-dir DIR] [--audio-out FILE.wav]\n"
    "                [--local-time \"YYYY-MM-DD HH:MM:SS\"]\n";

template <typename T>
bool ParseNumber(std::string_view text, T& out) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out, base);
  return ec == std::errc() && ptr == end;
}

}  // namespace

std::string EscapeText(const std::string& text) { return platform::escape_message_text(text); }

bool ParseArguments(const std::vector<std::string>& args, RunOptions& options, std::string& error) {
  RunOptions parsed;
  bool have_dir = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--frames") {
      if (!value(v)) return false;
      if (!ParseNumber(v, parsed.frames)) {
        error = "--frames takes a frame count, not '" + v + "'";
        return false;
      }
    } else if (a == "--ms-per-frame") {
      if (!value(v)) return false;
      if (!ParseNumber(v, parsed.ms_per_frame)) {
        error = "--ms-per-frame takes milliseconds, not '" + v + "'";
        return false;
      }
    } else if (a == "--answer") {
      if (!value(v)) return false;
      int id = 0;
      if (!ParseNumber(v, id)) {
        error = "--answer takes a button id, not '" + v + "'";
        return false;
      }
      parsed.answers.push_back(id);
    } else if (a == "--events") {
      if (!value(parsed.events_file)) return false;
    } else if (a == "--capture") {
      if (!value(v)) return false;
      const size_t colon = v.find(':');
      CaptureRequest capture;
      if (colon == std::string::npos || colon + 1 >= v.size() ||
          !ParseNumber(std::string_view(v).substr(0, colon), capture.frame)) {
        error = "--capture takes N:FILE.png, not '" + v + "'";
        return false;
      }
      capture.file = v.substr(colon + 1);
      parsed.captures.push_back(capture);
    } else if (a == "--save-dir") {
      if (!value(parsed.save_dir)) return false;
    } else if (a == "--audio-out") {
      if (!value(parsed.audio_out)) return false;
    } else if (a == "--local-time") {
      if (!value(v)) return false;
      const std::optional<int64_t> epoch = platform::parse_local_time(v);
      if (!epoch) {
        error = "--local-time takes \"YYYY-MM-DD HH:MM:SS\", not '" + v + "'";
        return false;
      }
      parsed.local_epoch = *epoch;
    } else if (!a.empty() && a[0] == '-') {
      error = "unknown option " + a;
      return false;
    } else if (have_dir) {
      error = "more than one game folder";
      return false;
    } else {
      parsed.game_dir = a;
      have_dir = true;
    }
  }
  if (!have_dir) {
    error = "no game folder";
    return false;
  }
  options = std::move(parsed);
  return true;
}

int RunGame(const RunOptions& options, std::ostream& out, std::ostream& err) {
  platform::headless::EventScript events;
  if (!options.events_file.empty()) {
    std::ifstream file(options.events_file, std::ios::binary);
    if (!file) {
      err << "vuma-run: cannot read " << options.events_file << "\n";
      return kExitUsage;
    }
    std::ostringstream text;
    text << file.rdbuf();
    std::string error;
    std::optional<platform::headless::EventScript> parsed =
        platform::headless::parse_event_script(text.str(), &error);
    if (!parsed) {
      err << "vuma-run: " << options.events_file << ": " << error << "\n";
      return kExitUsage;
    }
    events = std::move(*parsed);
  }
  // Captures in frame order (a stable sort keeps the command line's order
  // within a frame).
  std::vector<CaptureRequest> captures = options.captures;
  std::stable_sort(captures.begin(), captures.end(),
                   [](const CaptureRequest& a, const CaptureRequest& b) { return a.frame < b.frame; });

  platform::headless::ManualClock clock(0);
  clock.set_local_epoch(options.local_epoch);
  platform::headless::ScriptedMessageBox message_box(options.answers);
  // The game's main window on a window that exists only in memory; its pump
  // starts every frame by moving the clock to the frame and handing the
  // window that frame's scripted events.
  platform::headless::FakeWindow host;
  platform::headless::EventScriptPlayer player(std::move(events));
  // Audio time on the manual clock; it outlives the engine, whose sound device uses it.
  platform::headless::AudioScheduler audio;
  if (!options.audio_out.empty()) audio.record_to(options.audio_out);

  engine::Backends backends;
  backends.clock = &clock;
  backends.message_box = &message_box;
  backends.window_host = &host;
  platform::headless::HeadlessRenderDeviceFactory render;
  backends.render = &render;
  backends.sound_output = &audio;
  engine::Options engine_options;
  engine_options.game_folder = options.game_dir;
  engine_options.save_folder_override = options.save_dir;
  engine_options.instance_lock_folder = options.instance_lock_folder;
  engine_options.extra_modules = options.extra_modules;
  engine_options.game_modules = options.game_modules;
  engine::Engine engine(backends, std::move(engine_options));
  CVUMAWinApp& app = engine.app();
  CVUMAWinView& view = engine.view();
  render::CDisplayDevice& display = engine.display();
  bool limit_reached = false;
  bool audio_failed = false;
  size_t next_capture = 0;
  // The frame after which the next capture is taken (none: never).
  uint64_t capture_after = captures.empty() ? UINT64_MAX : captures[0].frame;
  // Frame N's drawing step is over when frame N + 1 begins: the back buffer then
  // holds what frame N (or the last frame that drew) left on screen.
  auto take_captures = [&](uint64_t frame) __attribute__((noinline)) {
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    bool have_pixels = false;
    while (next_capture < captures.size() && captures[next_capture].frame < frame) {
      const CaptureRequest& capture = captures[next_capture++];
      if (!have_pixels) {
        if (!display.ReadBackBuffer(pixels, width, height)) {
          // Nothing drawn and no device yet: the screen is opaque black.
          const platform::Size client = host.client_size();
          width = std::max(client.width, 1);
          height = std::max(client.height, 1);
          pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u, 0);
        }
        have_pixels = true;
      }
      std::string error;
      if (!platform::write_png_opaque(capture.file, pixels.data(), width, height, &error)) {
        err << "vuma-run: cannot write " << capture.file << "\n";
      }
    }
    capture_after = next_capture < captures.size() ? captures[next_capture].frame : UINT64_MAX;
  };
  // Runs before every frame's pump, so its common path is a few compares and
  // the clock's store; the events are looked at only while some are left.
  const uint64_t frame_limit = options.frames;
  const uint32_t ms_per_frame = options.ms_per_frame;
  bool events_left = !player.finished();
  bool logical_size_known = false;
  // Out of line, so the hook's common path saves no registers for it.
  auto inject_events = [&](uint64_t frame) __attribute__((noinline)) {
    if (!logical_size_known) {
      // The events speak logical-screen pixels; the settings are read by now.
      CSystemInfo& settings = CSystemInfo::Instance();
      const platform::Size logical{static_cast<int32_t>(settings.GetScreenSize("width")),
                                   static_cast<int32_t>(settings.GetScreenSize("height"))};
      player.set_logical_size(logical);
      player.set_placement([logical](platform::Point p) { return LetterboxedClientPoint(p, logical); });
      logical_size_known = true;
    }
    player.inject_due(frame, host);
    events_left = !player.finished();
  };
  using PumpHookResult = CVUMAWinView::PumpHookResult;
  // What the hook reads every frame, in one place, so its common path loads
  // each from the one context pointer.
  struct PumpHookContext {
    CVUMAWinApp* app;
    platform::headless::ManualClock* clock;
    platform::headless::FakeWindow* host;
    platform::headless::AudioScheduler* audio;
    bool* audio_failed;
    uint64_t frame_limit;
    uint32_t ms_per_frame;
    bool* events_left;
    bool* limit_reached;
    decltype(inject_events)* inject;
    const uint64_t* capture_after;
    decltype(take_captures)* capture;
  };
  PumpHookContext hook_context{&app,           &clock,        &host,         &audio,
                               &audio_failed,  frame_limit,   ms_per_frame,  &events_left,
                               &limit_reached, &inject_events, &capture_after, &take_captures};
  view.SetPumpHook(
      [](void* context) {
        const PumpHookContext& c = *static_cast<PumpHookContext*>(context);
        const uint64_t frame = c.app->GetFrameCount();
        if (frame > *c.capture_after) [[unlikely]] (*c.capture)(frame);
        if (frame >= c.frame_limit) [[unlikely]] {
          *c.limit_reached = true;
          return PumpHookResult::kEnd;
        }
        // The clock reads frame x ms-per-frame (wrapping at 32 bits like the engine clock).
        const uint32_t now = static_cast<uint32_t>(frame * c.ms_per_frame);
        c.clock->set(now);
        // The sound of everything before this frame, before the frame runs.
        if (!c.audio->AdvanceTo(now)) [[unlikely]] {
          *c.audio_failed = true;
          return PumpHookResult::kEnd;
        }
        if (*c.events_left) [[unlikely]] (*c.inject)(frame);
        return c.host->has_pending() ? PumpHookResult::kPump : PumpHookResult::kNothingWaiting;
      },
      &hook_context);
  message_box.set_observer([&](const platform::headless::MessageBoxRecord& record) {
    out << "messagebox " << app.GetCurrentFrameNumber() << ' ' << record.type << ' '
        << record.answer << ' ' << EscapeText(record.text) << '\n';
    out.flush();
  });

  const AppEndReason reason = engine.Run();
  std::string audio_error;
  if (!audio.Finish(clock.now_ms(), &audio_error)) {
    err << "vuma-run: " << (audio_failed ? "the sound threads did not settle" : audio_error)
        << "\n";
    audio_failed = true;
  }
  for (size_t i = next_capture; i < captures.size(); ++i) {
    err << "vuma-run: capture at frame " << captures[i].frame << " not reached\n";
  }
  const char* word = "error";
  int status = kExitError;
  switch (audio_failed ? AppEndReason::kError : reason) {
    case AppEndReason::kEmpty: word = "empty"; status = kExitNormal; break;
    case AppEndReason::kQuit: word = "quit"; status = kExitNormal; break;
    case AppEndReason::kPumpEnded:
      if (limit_reached) {
        word = "limit";
        status = kExitLimit;
      } else {
        word = "quit";
        status = kExitNormal;
      }
      break;
    case AppEndReason::kError:
    case AppEndReason::kNotRun:
      break;
  }
  // The frame the run ended in: the one in progress, or, when the pump ended
  // the run before a frame, the number that frame would have had.
  const uint64_t count = app.GetFrameCount();
  const uint64_t end_frame =
      reason == AppEndReason::kPumpEnded ? count : (count == 0 ? 0 : count - 1);
  out << "end " << end_frame << ' ' << word << '\n';
  out.flush();
  return status;
}

int RunMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  RunOptions options;
  std::string error;
  if (!ParseArguments(args, options, error)) {
    err << "vuma-run: " << error << "\n" << kUsage;
    return kExitUsage;
  }
  return RunGame(options, out, err);
}

}  // namespace vuma_run
