#pragma once
// A game for the play-screen tests: the harness's game folder with the play
// packages (a 1280 x 720 screen), the template started with `args`, then the
// test's script. `Check(fn)` runs fn inside the run at each `call 200 5 1000`
// (the engine alive, the template manager made), in order.
#include <functional>
#include <string>
#include <vector>

#include "extension/gamemode/temp_manager.h"
#include "gamemode/play/dialog.h"
#include "gamemode/play/play_screen_common.h"
#include "gamemode/play/sys_menu.h"
#include "tests/gamemode/play/play_fixture.h"
#include "tests/support/gamemode_harness.h"
#include "tests/support/template_args.h"

namespace play_test {

inline constexpr const char kCheckpoint[] = "call 200 5 1000\n";

class PlayGame {
 public:
  PlayGame() {
    h.style_packages = {"meswnd", "select"};
    h.after_write = [this] { WritePlayPackages(h.game.dir()); };
    h.edit_system_info = [](std::string info) {
      for (auto [from, to] : {std::pair<std::string, std::string>{"640", "1280"}, {"480", "720"}}) {
        for (size_t at = info.find(from); at != std::string::npos; at = info.find(from, at)) {
          info.replace(at, from.size(), to);
          at += to.size();
        }
      }
      return info;
    };
    h.after_call = [this](int32_t sub) {
      if (sub != 5 || next_check >= checks.size()) return;
      checks[next_check++]();
    };
    gamemode::ResetReportedFaces();
  }

  // Queues a check for the next checkpoint.
  void Check(std::function<void()> check) { checks.push_back(std::move(check)); }

  // Packages, the template start, then `body` (assembly).
  const test_game::RunOutput& Run(const std::string& body, bool record_channels = false) {
    next_check = 0;
    std::string start = h.LoadPackages() + LoadPlayPackages(packages);
    if (record_channels) start += "call 200 0\n";
    return h.Run(start + args.AsmCall() + body);
  }
  // The same game folder written for the vuma-run executable (no door
  // module: `body` must not use module 200).
  void Write(const std::string& body) {
    h.Write(h.LoadPackages() + LoadPlayPackages(packages) + args.AsmCall() + body);
  }
  // Every check ran.
  bool AllChecked() const { return next_check == checks.size(); }

  static gamemode::CExTempManager* Manager() { return gamemode::CurrentTempManager(); }
  static gamemode::CExSysMenuObject* Menu() { return gamemode::CurrentSysMenuObject(); }
  static CStylePackage* Package(const char* name) {
    return gamemode::FindScreenPackage(Manager()->Context(), name);
  }

  gamemode_test::GameModeHarness h;
  test_support::TemplateArgs args;
  std::vector<std::string> packages = {"sysmenu", "dialog"};
  std::vector<std::function<void()>> checks;
  size_t next_check = 0;
};

}  // namespace play_test
