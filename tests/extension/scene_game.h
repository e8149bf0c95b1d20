#pragma once
// Scenes through vuma-run with the scene driver (scene_modules.h): a game of
// a given size with loose files, marks ("call 0 16 \"mark NAME\"" lines, found
// by their message box's frame) and captures at a mark plus a frame offset.
// The run goes twice when captures are asked for (the clock is manual, so the
// runs are the same). Every script ends by deleting the managers.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "extension/gamemode/module_factory.h"
#include "tests/extension/scene_modules.h"
#include "tests/modules/capture_game.h"

namespace extension::testing {

using capture_test::Game;
using capture_test::GameRun;
using capture_test::Picture;

inline std::string Mark(const std::string& name) { return "call 0 16 \"mark " + name + "\"\n"; }

// `call 100 id command args...` with arguments of any kind (module_rig.h's
// notation: "12", "\"text\"", "L5" a copy of script local 5).
inline std::string Cmd(int id, int command, const std::vector<std::string>& args = {}) {
  std::string out;
  for (auto it = args.rbegin(); it != args.rend(); ++it) {
    const std::string& arg = *it;
    if (arg.size() > 1 && arg[0] == 'L') {
      out += "push 0\npush " + arg.substr(1) + "\nread.script\n";
    } else if (!arg.empty() && arg[0] == '"') {
      out += "pushs " + arg + "\n";
    } else {
      out += "push " + arg + "\n";
    }
  }
  return out + "push " + std::to_string(command) + "\npush " + std::to_string(id) + "\npush " +
         std::to_string(SceneDriver::kModule) + "\ncallm\n";
}
inline std::string Probe(int n) { return "call 100 250 " + std::to_string(n) + "\n"; }
// With the engine's own module 100 (RunScene's `door`), the driver's probes
// answer on module 200.
inline std::string DoorProbe(int n) { return "call 200 250 " + std::to_string(n) + "\n"; }
// Keeps the value on top of the stack in script local `index`.
inline std::string Keep(int index) { return "push " + std::to_string(index) + "\nassign.script\n"; }

// The most frames a command that does not wait (and the mark after it) may
// take: the script runs about one instruction per frame.
inline constexpr uint64_t kNoWait = 20;

struct SceneRun {
  GameRun run;
  std::map<std::string, uint64_t> marks;
  uint64_t Between(const std::string& a, const std::string& b) const {
    return marks.at(b) - marks.at(a);
  }
};

struct Shot {
  std::string mark;
  int offset = 0;  // frames after the mark (before it when negative)
  std::string File() const { return mark + "+" + std::to_string(offset) + ".png"; }
};

inline std::map<std::string, uint64_t> FindMarks(const GameRun& run) {
  std::map<std::string, uint64_t> marks;
  for (const std::string& line : run.output.lines) {
    const size_t at = line.find(" mark ");
    if (line.rfind("messagebox ", 0) != 0 || at == std::string::npos) continue;
    // The text is followed by the script trace ("\n" escaped).
    const size_t end = line.find("\\n", at);
    marks.emplace(line.substr(at + 6, end == std::string::npos ? std::string::npos : end - at - 6),
                  std::stoull(line.substr(11)));
  }
  return marks;
}

// `door`: module 100 is the engine's own (the extension door and the template
// manager); the driver answers on module 200 only.
inline SceneRun RunScene(Game& game, const std::string& code, const std::vector<Shot>& shots = {},
                         const std::string& events = {}, bool door = false) {
  Scene().Abandon();
  vuma_run::RunOptions options = game.Options();
  if (door) {
    options.extra_modules = [](script::ModuleTable& table) {
      table.Set(200, &script::RunModule<SceneDriver>);
    };
    // The scene games load no style packages: no message container, no system menu.
    options.game_modules = [](gamemode::GameModeFactory& factory) {
      factory.Set(gamemode::GameModeCell::kMessageContainer, {});
      factory.Set(gamemode::GameModeCell::kSysMenu, {});
      factory.Set(gamemode::GameModeCell::kMesWnd, {});
    };
  } else {
    options.extra_modules = AddSceneDriver;
  }
  if (!events.empty()) {
    game.File("events.txt", events);
    options.events_file = (game.dir() / "events.txt").string();
  }
  // 50 ms more, so that captures just after the last mark are reached.
  const std::string script = code + "call 0 9 50\n" + (door ? "" : "call 100 0\n");
  SceneRun out;
  out.run = game.Start(script, options);
  out.marks = FindMarks(out.run);
  Scene().Abandon();
  if (shots.empty()) return out;
  for (const Shot& shot : shots) {
    const auto found = out.marks.find(shot.mark);
    if (found == out.marks.end()) {
      ADD_FAILURE() << "no mark " << shot.mark << "\n" << out.run.output.out;
      continue;
    }
    options.captures.push_back(
        {found->second + static_cast<uint64_t>(shot.offset), (game.dir() / shot.File()).string()});
  }
  out.run = game.Start(script, options);
  Scene().Abandon();
  return out;
}

inline Picture Frame(const Game& game, const Shot& shot) {
  return capture_test::ReadPng(game.dir() / shot.File());
}

// 0xAARRGGBB of a captured pixel.
inline uint32_t Pixel(const Picture& picture, int x, int y) {
  if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return 0;
  const uint8_t* p = picture.at(x, y);
  return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

// Each colour channel within `tolerance`.
inline bool Near(uint32_t a, uint32_t b, int tolerance = 2) {
  for (int c = 0; c < 3; ++c) {
    const int d = static_cast<int>((a >> (8 * c)) & 0xFF) - static_cast<int>((b >> (8 * c)) & 0xFF);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

}  // namespace extension::testing
