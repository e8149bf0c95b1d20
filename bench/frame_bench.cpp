// One script instruction per frame: the same integer loop run by the bare
// virtual machine and through the headless frame loop as vuma-run runs it (the
// main window's pump on an in-memory window, random number, tasks, system
// requests, the document's update; nothing to draw).
// Prints: vm frame-loop <M instructions/s> ratio <frame-loop/bare>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "platform/headless/manual_clock.h"
#include "platform/headless/scripted_message_box.h"
#include "script/modules/register_modules.h"
#include "tools/scdb-asm/assembler.h"
#include "core/app/input_devices.h"
#include "core/app/main_window.h"
#include "platform/headless/fake_window.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr uint64_t kInstructions = 10'000'000;
constexpr int kRounds = 5;

constexpr const char kLoop[] =
    "top:\n"
    "  push 1\n"
    "  push 2\n"
    "  add\n"
    "  drop\n"
    "  jmp top\n";

constexpr const char kSystemInfo[] = R"({
  "System": {"GameTitle": "bench", "UniqueGameID": "vuma-frame-bench", "SaveFolder": "%game%save"},
  "Screen": {"Size": {"width": 640, "height": 480}, "Window": {"width": 640, "height": 480}},
  "Audio": {"master": {"channel": 2, "sample": 44100, "bits": 16}},
  "GameFile": {
    "data": {"Archive": "data.arc", "Encode": false, "Enable": false},
    "script": {"Archive": "script.arc", "Encode": false, "Enable": false, "StartUp": "loop.scd"}
  }
})";

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

}  // namespace

int main() {
  std::string pattern = (fs::temp_directory_path() / "vuma-frame-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path dir = pattern;
  const std::vector<uint8_t> code = scdb_asm::assemble_or_throw(kLoop);
  std::ofstream(dir / "loop.scd", std::ios::binary)
      .write(reinterpret_cast<const char*>(code.data()), static_cast<std::streamsize>(code.size()));
  std::ofstream(dir / "SystemInfo.json") << kSystemInfo;

  script::RegisterScriptModules();
  // The machine is shared with other work: each figure is the best of a few rounds.
  double loop_rate = 0, bare_rate = 0;
  for (int round = 0; round < kRounds; ++round) {
    platform::headless::ManualClock clock(0);
    platform::headless::ScriptedMessageBox box;
    platform::headless::FakeWindow host;
    CVUMAWinView window(&host, &clock);
    CInputDevices input(&clock);
    window.SetInputDevices(&input);
    window.SetCreateOnFirstPump(true);
    CountingDisplay display;
    AppEnvironment env;
    env.clock = &clock;
    env.message_box = &box;
    env.executable_folder = dir.string();
    env.window = &window;
    env.display = &display;
    env.save_folder_override = (dir / "save").string();
    env.instance_lock_folder = dir.string();
    CVUMAWinApp app(env);
    window.SetPumpHook([&] {
      const uint64_t frame = app.GetFrameCount();
      if (frame >= kInstructions) return false;
      clock.set(static_cast<uint32_t>(frame));
      return true;
    });
    if (!app.StartUp() || !app.InitInstance()) return 1;
    CVUMAWinDoc* doc = app.GetDocument();

    // The bare machine on its own copy of the script.
    std::unique_ptr<CScript> script = doc->LoadScript("loop.scd", 0);
    CScriptVM& vm = *doc->GetVM();
    Clock::time_point start = Clock::now();
    for (uint64_t i = 0; i < kInstructions; ++i) vm.ExecuteInstruction(*script);
    bare_rate = std::max(bare_rate, kInstructions / Seconds(start));

    start = Clock::now();
    app.Run();  // ends when the pump reaches the frame limit
    loop_rate = std::max(loop_rate, static_cast<double>(app.GetFrameCount()) / Seconds(start));
    script.reset();
    app.ExitInstance();
    window.Destroy();
  }
  std::error_code ec;
  fs::current_path(fs::temp_directory_path(), ec);
  fs::remove_all(dir, ec);
  std::printf("vm frame-loop %.1f M instructions/s ratio %.2f\n", loop_rate / 1e6,
              loop_rate / bare_rate);
  return 0;
}
