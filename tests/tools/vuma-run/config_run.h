#pragma once
// A configuration-screen game run through the vuma-run executable: the
// packages loaded, the template started, the screen opened (sub-command 2),
// the settings saved (99) once it has closed and "closed" shown. The player
// is an events file; the run gives the captures, the mix and the saved
// settings file (S/adv_systemstatus.json).
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/audio/sound_fixture.h"
#include "tests/gamemode/extra/config_package.h"
#include "tests/gamemode/play/play_fixture.h"
#include "tests/support/png_files.h"
#include "tests/support/run_command.h"
#include "tests/support/template_args.h"
#include "tests/tools/vuma-run/game_folder.h"
#include "tests/ui/style_game.h"

namespace config_run {

namespace fs = std::filesystem;

struct Run {
  int status = -1;
  std::string out;
  std::string settings;    // S/adv_systemstatus.json after the save
  std::vector<uint8_t> mix;
  std::map<int, test_support::raster::Image> captures;
};

struct Game {
  test_support::TemplateArgs args;
  std::string before_open;   // script lines before the screen opens
  std::string events;        // the player
  std::vector<int> captures;
  std::string saved_before;  // a settings file already in S
  int frames = 900;
  bool reopen = false;       // the script opens the screen again after each save, for ever
  std::vector<std::pair<std::string, std::string>> scripts;  // more scripts of the game (name, source)
  bool title_library = false;  // library 1 says "to the title" and serves the return
};

// A game that loads the packages, starts the template, runs `before_open`,
// opens the configuration (sub-command 2), saves the settings (99) when it
// has closed and shows "closed".
inline Run Play(const Game& g) {
  test_game::GameFolder game;
  const fs::path save = game.dir() / "S";
  const std::string script = "call 38 0 0 \"ui/meswnd.style\" 0\n"
                             "call 38 0 0 \"ui/select.style\" 0\n"
                             "call 38 0 0 \"ui/sysmenu.style\" 0\n"
                             "call 38 0 0 \"ui/localdialog.style\" 0\n"
                             "call 38 0 0 \"ui/config.style\" 0\n" +
                             g.args.AsmCall() + g.before_open +
                             (g.reopen ? "again:\ncall 100 0 2\n" + g.args.AsmCall(99) + "jmp again\n"
                                       : "call 100 0 2\n" + g.args.AsmCall(99) + "call 0 16 \"closed\"\nend\n");
  if (g.title_library) {
    game.AddScript("menu.lib", "function \"menu\" 1 0 0\n  call 0 16 \"to the title\"\n  call 1 2 2\n"
                               "  return\nend function\nend\n");
    game.AddScript("start.scd", "call 1 0 1 \"menu.lib\"\n" + script);
  } else {
    game.AddScript("start.scd", script);
  }
  for (const auto& [name, source] : g.scripts) game.AddScript(name, source);
  game.Write();
  std::string info = game.SystemInfo("start.scd", false);
  for (auto [from, to] : {std::pair<std::string, std::string>{"640", "320"}, {"480", "240"}}) {
    for (size_t at = info.find(from); at != std::string::npos; at = info.find(from, at)) info.replace(at, 3, to);
  }
  info.insert(info.rfind('}'), ", \"Loader\": [\"png\"]\n");
  const std::string master = "\"master\": {\"channel\": 2, \"sample\": 44100, \"bits\": 16}";
  info.insert(info.find(master) + master.size(),
              ", \"minVolume\": -10000, \"music\": {\"cnt\": 2, \"format\": \"pcm\"}, "
              "\"effect\": {\"cnt\": 3, \"format\": \"pcm\"}, \"voice\": {\"cnt\": 2, \"format\": \"pcm\"}");
  std::ofstream(game.dir() / "SystemInfo.json") << info;
  // The play screens' local dialog (the default reset asks there), then the
  // menus, the configuration and the message window over what they share.
  play_test::WritePlayPackages(game.dir());
  style_test::WriteMenuPackages(game.dir(), {"select", "sysmenu"});
  config_test::WriteConfigPackage(game.dir());
  std::ofstream(game.dir() / "ui/meswnd.style") << config_test::MinimalMessageWindowStyle();
  sound_test::WriteFile(game.dir() / "loop.wav", sound_test::CounterWav(44100, 88200));
  if (!g.saved_before.empty()) {
    fs::create_directories(save);
    std::ofstream(save / "adv_systemstatus.json", std::ios::binary) << g.saved_before;
  }
  std::ofstream(game.dir() / "events.txt") << g.events;
  std::string command = "XDG_RUNTIME_DIR='" + game.dir().string() + "' " + VUMA_RUN_EXE + " '" +
                        game.dir().string() + "' --ms-per-frame 5 --frames " + std::to_string(g.frames) +
                        " --events '" + (game.dir() / "events.txt").string() + "' --save-dir '" +
                        save.string() + "' --audio-out '" + (game.dir() / "mix.wav").string() + "'";
  for (int frame : g.captures) {
    command += " --capture " + std::to_string(frame) + ":'" +
               (game.dir() / ("c" + std::to_string(frame) + ".png")).string() + "'";
  }
  const test_support::CommandOutput ran = test_support::RunCommand(command + " 2>/dev/null");
  // CONFIG_RUN_KEEP=DIR keeps a copy of the game folder there (to look at
  // the captures and run it again by hand).
  if (const char* keep = std::getenv("CONFIG_RUN_KEEP")) {
    fs::remove_all(keep);
    fs::copy(game.dir(), keep, fs::copy_options::recursive);
  }
  Run run;
  run.status = ran.status;
  run.out = ran.out;
  std::ifstream in(save / "adv_systemstatus.json", std::ios::binary);
  run.settings.assign(std::istreambuf_iterator<char>(in), {});
  std::ifstream mix(game.dir() / "mix.wav", std::ios::binary);
  run.mix.assign(std::istreambuf_iterator<char>(mix), {});
  for (int frame : g.captures) {
    run.captures[frame] = test_support::ReadPng(game.dir() / ("c" + std::to_string(frame) + ".png"));
  }
  return run;
}

// The colour at a screen point of a capture (a full-screen capture shows
// the 320 x 240 screen at 4.5 times, 240 px from the left).
inline uint32_t At(const Run& run, int frame, int x, int y) {
  auto found = run.captures.find(frame);
  if (found == run.captures.end() || found->second.w == 0) return 0;
  if (found->second.w == 1920) return found->second.at(240 + x * 9 / 2 + 2, y * 9 / 2 + 2);
  return found->second.at(x, y);
}

// The RMS of the mix during `frame` (5 ms of 44.1 kHz 16-bit stereo).
inline double Rms(const std::vector<uint8_t>& wav, int frame) {
  const size_t first = static_cast<size_t>(frame) * 5 * 44100 / 1000;
  const size_t last = static_cast<size_t>(frame + 1) * 5 * 44100 / 1000;
  double sum = 0;
  size_t n = 0;
  for (size_t i = first; i < last; ++i) {
    const size_t at = 44 + i * 4;
    if (at + 4 > wav.size()) break;
    for (size_t c = 0; c < 2; ++c) {
      const int16_t v = static_cast<int16_t>(wav[at + 2 * c] | (wav[at + 2 * c + 1] << 8));
      sum += static_cast<double>(v) * v;
      ++n;
    }
  }
  return n > 0 ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

}  // namespace config_run
