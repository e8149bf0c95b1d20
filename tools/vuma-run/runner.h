#pragma once
// The headless runner: runs one game folder with a manual clock, scripted
// events and scripted message-box answers, and prints what a tester needs.
//
//   vuma-run GAME_DIR [--frames N] [--ms-per-frame M] [--answer ID]...
//            [--events FILE] [--capture N:FILE.png]... [--save-dir DIR]
//            [--audio-out FILE.wav]
//
// Output (standard output), one line per message box and one closing line:
//   messagebox <frame> <type> <answer> <text>
//   end <frame> <reason>               reason: empty, quit, error, limit
// <frame> counts from 0: for a box, the frame it was shown in; for the end,
// the frame the run ended in (with --frames N the limit ends it at frame N,
// before that frame runs; a run that stops during start-up ends at frame 0).
// <type> is the box's type word in decimal as shown (icon included); the text
// has "\" as "\\", newlines as "\n" and carriage returns as "\r". Exit status:
// 0 normal end (stack empty or quit), 1 an engine error ended the run, 2 bad
// usage, 3 the frame limit was reached.
//
// --audio-out FILE.wav writes the run's whole mix as a PCM WAV file in the
// sound device's master format: output frame 0 is time 0, the file ends at the
// clock's last reading, and a sound started in frame f begins at output frame
// floor(f x M x rate / 1000). Without the option the mix is made all the same
// (it drives the sound threads) and thrown away.
//
// The game runs in its main window on an in-memory window (FakeWindow). The
// events file (--events, the format of platform/headless/event_script.h) is
// played into that window before the pump of each event's frame, so input
// takes the same road as on a real display.
//
// The logic lives in this library so tests can run games in-process; the
// executable is a thin main over RunGame.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "platform/headless/manual_clock.h"
#include "script/script_vm.h"

namespace gamemode {
class GameModeFactory;
}

namespace vuma_run {

constexpr uint64_t kDefaultFrameLimit = 10'000'000;

enum ExitStatus : int { kExitNormal = 0, kExitError = 1, kExitUsage = 2, kExitLimit = 3 };

struct CaptureRequest {
  uint64_t frame = 0;
  std::string file;
};

struct RunOptions {
  std::string game_dir;
  uint64_t frames = kDefaultFrameLimit;
  uint32_t ms_per_frame = 1;
  std::vector<int> answers;
  std::string events_file;
  std::vector<CaptureRequest> captures;
  std::string save_dir;
  std::string audio_out;
  // The local time at frame 0 (seconds of platform::parse_local_time).
  int64_t local_epoch = platform::headless::ManualClock::kDefaultLocalEpoch;
  // In-process callers (tests) may add script modules after the built-in ones
  // are registered; the executable leaves it empty.
  std::function<void(script::ModuleTable&)> extra_modules;
  // In-process callers may swap game-mode creators for stand-ins.
  std::function<void(gamemode::GameModeFactory&)> game_modules;
  // Where the single-instance lock files go; empty: the default folder.
  std::string instance_lock_folder;
};

// Parses the command line (argv[0] is the program). False with a message in
// `error` on bad usage.
bool ParseArguments(const std::vector<std::string>& args, RunOptions& options, std::string& error);

// "\" -> "\\", newline -> "\n", carriage return -> "\r".
std::string EscapeText(const std::string& text);

// Runs the game; lines go to `out`, diagnostics to `err`. Answers the exit status.
int RunGame(const RunOptions& options, std::ostream& out, std::ostream& err);

// The whole program: parse, then run. Usage errors print to `err` and answer 2.
int RunMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace vuma_run
