/*
 * Extends the play tests' game by wrapping two hooks the base class has already filled, so its own
 * setup still runs first. The static lookups go through the live manager and package on each call
 * and keep nothing, so tests use them inside a checkpoint.
 */
#pragma once
// A game for the configuration screen's tests: the play tests' game (the
// template started with `args`, checkpoints through `Check`) with the
// package "config" (config_package.h) and two music, three effect and two
// voice channels.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gamemode/extra/config.h"
#include "tests/gamemode/extra/config_package.h"
#include "tests/gamemode/play/play_game.h"
#include "ui/style_object.h"
#include "ui/style_package.h"

namespace config_test {

class ConfigGame : public play_test::PlayGame {
 public:
  ConfigGame() {
    packages = {"sysmenu", "dialog", "config"};
    auto play_write = h.after_write;
    // Captures `this`, so `edit_package` is read when the hook fires and a test can still set it
    // after construction; a copied game would keep pointing at the first one.
    h.after_write = [this, play_write] {
      play_write();
      WriteConfigPackage(h.game.dir(), edit_package);
    };
    auto play_info = h.edit_system_info;
    h.edit_system_info = [play_info](std::string info) {
      info = play_info(info);
      const std::string master = "\"master\": {\"channel\": 2, \"sample\": 44100, \"bits\": 16}";
      const size_t at = info.find(master);
      // The match is exact: if the play tests' "master" entry is spelled differently, the text
      // passes through without the channel counts and without an error.
      if (at != std::string::npos) {
        info.insert(at + master.size(),
                    ", \"minVolume\": -10000, \"music\": {\"cnt\": 2, \"format\": \"pcm\"}, \"effect\": {\"cnt\": 3, \"format\": \"pcm\"}, \"voice\": {\"cnt\": 2, \"format\": \"pcm\"}");
      }
      return info;
    };
    args.Set("ScreenFadeTime", 100);
    args.Set("CursorOverSound", "se_over").Set("CancelSound", "se_cancel");
    args.Set("MusicSampleSound", "smp_music").Set("EffectSampleSound", "smp_se");
    args.Set("VoiceSampleSound", "smp_voice").Set("SystemSampleSound", "smp_sys");
    args.Set("TypeInterval", 40);
    // At 5 ms a frame the 100 ms fade takes 20 frames; the screen tests' time bounds rest on both
    // numbers.
    h.ms_per_frame = 5;
  }

  static gamemode::CExConfigObject* Screen() {
    auto* module = Manager()->GetConfig();
    return module != nullptr ? module->GetConfigObject() : nullptr;
  }
  static CStyleObject* Element(const char* path) {
    return gamemode::FindObjectByPath(CStringUTF8(path), Package("config"));
  }
  static gamemode::CExSysInfo* Settings() { return Manager()->GetSysInfo(); }

  // Left empty, the fixture's style text is written unchanged.
  std::function<std::string(std::string)> edit_package;
};

}  // namespace config_test
