// Throughput of the script VM, alone and under the frame loop. No arguments;
// prints two lines from one run:
//   vm bare <million instructions per second>
//   vm frame-loop <million instructions per second> ratio <frame-loop/bare>
// Both figures run the same script, a loop of pushes, adds, assignments,
// comparisons and jumps, in the same game folder:
// - "bare" calls CScriptVM::ExecuteInstruction directly, on the document's
//   virtual machine;
// - "frame-loop" runs the game the way vuma-run does (the headless main window
//   and its pump, the manual clock, scripted message boxes), where every frame
//   executes one instruction and draws nothing.
// The ratio is the share of an instruction's time left once the frame's own
// cost is paid: 0.5 means a frame costs as much as one instruction.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/app/input_devices.h"
#include "core/app/main_window.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "platform/headless/fake_window.h"
#include "platform/headless/manual_clock.h"
#include "platform/headless/scripted_message_box.h"
#include "script/modules/register_modules.h"
#include "script/script.h"
#include "script/script_vm.h"
#include "tools/scdb-asm/assembler.h"
#include "tools/vuma-run/runner.h"

namespace {

// A display that counts the frames it is asked to draw.
class CountingFrameDisplay final : public IFrameDisplay {
 public:
  bool IsDeviceCreated() const override { return true; }
  bool IsReadyToDraw() override { return true; }
  void DrawFrame() override { ++m_frames_drawn; }
  uint64_t GetFramesDrawn() const { return m_frames_drawn; }

 private:
  uint64_t m_frames_drawn = 0;
};

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Instructions per measurement; each figure is the best of kRounds, since the
// machine is shared with other work.
constexpr uint64_t kBareInstructions = 30'000'000;
constexpr uint64_t kFrameInstructions = 20'000'000;
constexpr int kRounds = 5;

// The loop body: local 0 := local 0 + 1; local 1 := local 1 + 3; until local 0
// reaches the limit (23 instructions per pass).
constexpr const char* kLoop = R"(
.locals 2
top:
    push 0
    push 0
    read.script
    push 1
    add
    push 0
    assign.script
    push 0
    push 1
    read.script
    push 3
    add
    push 1
    assign.script
    push 0
    push 0
    read.script
    push 1000000000
    lt
    jz done
    push 7
    drop
    jmp top
done:
    end
)";

constexpr const char kSystemInfo[] = R"({
  "System": {"GameTitle": "bench", "UniqueGameID": "vuma-vm-bench", "SaveFolder": "%game%save"},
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

// The bare machine: the document's VM on its own copy of the script, in an
// application started as the engine starts it. Instructions per second, or 0
// when the game folder did not start.
double RunBare(const fs::path& dir) {
  platform::headless::ManualClock clock(0);
  platform::headless::ScriptedMessageBox box;
  platform::headless::FakeWindow host;
  CVUMAWinView window(&host, &clock);
  CInputDevices input(&clock);
  window.SetInputDevices(&input);
  window.SetCreateOnFirstPump(true);
  CountingFrameDisplay display;
  AppEnvironment env;
  env.clock = &clock;
  env.message_box = &box;
  env.executable_folder = dir.string();
  env.window = &window;
  env.display = &display;
  env.save_folder_override = (dir / "save").string();
  env.instance_lock_folder = dir.string();
  CVUMAWinApp app(env);
  if (!app.StartUp() || !app.InitInstance()) return 0;
  CVUMAWinDoc* doc = app.GetDocument();
  std::unique_ptr<CScript> script = doc->LoadScript("loop.scd", 0);
  double rate = 0;
  if (script) {
    CScriptVM& vm = *doc->GetVM();
    const Clock::time_point start = Clock::now();
    for (uint64_t i = 0; i < kBareInstructions; ++i) vm.ExecuteInstruction(*script);
    rate = kBareInstructions / Seconds(start);
  }
  script.reset();
  app.ExitInstance();
  window.Destroy();
  if (!box.log().empty()) return 0;  // the script failed: the figure would mean nothing
  return rate;
}

// The frame loop: the game run by vuma-run's own runner until its frame limit.
// Start-up and shutdown are inside the time; they are a few milliseconds
// against the limit's run.
double RunFrameLoop(const fs::path& dir) {
  vuma_run::RunOptions options;
  options.game_dir = dir.string();
  options.frames = kFrameInstructions;
  options.save_dir = (dir / "save").string();
  options.instance_lock_folder = dir.string();
  std::ostringstream out, err;
  const Clock::time_point start = Clock::now();
  const int status = vuma_run::RunGame(options, out, err);
  const double seconds = Seconds(start);
  const std::string expected = "end " + std::to_string(kFrameInstructions) + " limit\n";
  if (status != vuma_run::kExitLimit || out.str() != expected) {
    // The first lines say why (a failing script shows a box every pass).
    std::fprintf(stderr, "vm_bench: the frame loop did not reach its limit:\n%.600s\n%.600s\n",
                 out.str().c_str(), err.str().c_str());
    return 0;
  }
  return kFrameInstructions / seconds;
}

}  // namespace

int main() {
  std::string pattern = (fs::temp_directory_path() / "vuma-vm-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path dir = pattern;
  const std::vector<uint8_t> code = scdb_asm::assemble_or_throw(kLoop);
  std::ofstream(dir / "loop.scd", std::ios::binary)
      .write(reinterpret_cast<const char*>(code.data()), static_cast<std::streamsize>(code.size()));
  std::ofstream(dir / "SystemInfo.json") << kSystemInfo;

  script::RegisterScriptModules();
  double bare = 0, loop = 0;
  for (int round = 0; round < kRounds; ++round) {
    bare = std::max(bare, RunBare(dir));
    loop = std::max(loop, RunFrameLoop(dir));
  }
  std::error_code ec;
  fs::current_path(fs::temp_directory_path(), ec);
  fs::remove_all(dir, ec);
  if (bare <= 0 || loop <= 0) {
    std::fprintf(stderr, "vm_bench: a measurement failed\n");
    return 1;
  }
  std::printf("vm bare %.1f\n", bare / 1e6);
  std::printf("vm frame-loop %.1f ratio %.2f\n", loop / 1e6, loop / bare);
  return 0;
}
