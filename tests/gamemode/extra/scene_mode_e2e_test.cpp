// Scene replay inside the extra menu, run by the headless runner through the
// real template start: four scenes (scene 2 locked), clicks and a right click
// from the event script, the result texts the script shows, and the locked
// scene's button followed frame by frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/app/ex_context.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "extension/gamemode/temp_manager.h"
#include "gamemode/extra/scene_mode.h"
#include "script/variable_table.h"
#include "tests/gamemode/extra/mode_packages.h"
#include "tests/support/gamemode_harness.h"
#include "tests/support/png_files.h"
#include "tests/support/template_args.h"
#include "ui/style_widgets.h"

namespace {

using namespace extra_test;

gamemode::CExSceneModeObject* Screen() {
  ExContext* context = GetExContext();
  gamemode::CExTempManager* manager = context ? context->GetTempManager() : nullptr;
  auto* mode = manager ? manager->GetCellAs<gamemode::CExSceneMode>(gamemode::GameModeCell::kSceneMode)
                       : nullptr;
  return mode ? mode->GetScreen() : nullptr;
}

int32_t StateOf(gamemode::CExSceneModeObject& screen, const char* path) {
  auto* button = dynamic_cast<CButtonStyleObject*>(
      gamemode::FindObjectByPath(CStringUTF8(path), screen.GetPackage()));
  return button != nullptr ? button->GetState() : -100;
}

class SceneWatch final : public IAppTask {
 public:
  SceneWatch() : IAppTask(0, /*not_owned=*/true) {}
  void Execute() override {
    gamemode::CExSceneModeObject* screen = Screen();
    if (screen == nullptr || GetApp()->GetTopRunObject() != screen) return;
    frames[gamemode_test::CurrentFrame()] = "focus " + screen->GetFocus().str() + " 1:bt " +
                                            std::to_string(StateOf(*screen, "1:bt")) + " 2:bt " +
                                            std::to_string(StateOf(*screen, "2:bt"));
  }
  std::string Before(uint64_t frame) const {
    auto at = frames.lower_bound(frame);
    return at == frames.begin() ? std::string() : std::prev(at)->second;
  }
  std::map<uint64_t, std::string> frames;
};

std::string Click(int frame, int x, int y, const char* button = "left") {
  return std::to_string(frame) + " mousedown " + button + " " + std::to_string(x) + " " +
         std::to_string(y) + "\n" + std::to_string(frame + 8) + " mouseup " + button + " " +
         std::to_string(x) + " " + std::to_string(y) + "\n";
}

TEST(SceneReplay, ScenesTabsAndCancelLeaveTheirTexts) {
  gamemode_test::GameModeHarness h;
  SceneWatch watch;
  h.style_packages = {"meswnd", "select", "sysmenu"};
  h.ms_per_frame = 10;
  h.frames = 4000;
  h.after_write = [&h] {
    WriteModePackages(h, MusicRoom(4), SceneReplay(4));
    std::ofstream(h.game.dir() / "scene.json")
        << R"({"s0": {"flag": 20}, "s1": {"flag": 21, "label": "one"}, "s2": {"flag": 22}, "s3": {"flag": 23}})";
  };
  h.after_call = [&](int32_t sub) {
    if (sub != 5) return;
    auto& bank = GetDocument()->GetVariableTable()->bank1;
    for (int flag : {20, 21, 23}) bank[static_cast<size_t>(flag)].SetInt(1);
    if (!GetApp()->GetTaskList()->Contains(&watch)) GetApp()->GetTaskList()->Add(&watch);
  };
  test_support::TemplateArgs args;
  args.Set("ExtraButtonEnabled", 1);
  std::string script = h.LoadPackages() + LoadModePackages() + args.AsmCall() + "call 200 0\n" +
                       "call 200 5 1000\ncall 100 0 22 4 \"scene.json\"\n";
  // Three runs of the mode, each result shown.
  for (int run = 0; run < 3; ++run) script += "call 100 0 22 0 0\ncall 100 0 22 1\ncall 0 16\n";
  // A release over another element acts on the pressed one; scene 2 is
  // locked; right click is cancel.
  h.events = Click(400, EntryX(1) + 2, EntryY(1) + 3)      // scene 1
             + Click(800, EntryX(2) + 2, EntryY(2) + 3)    // the locked scene 2: nothing
             + Click(900, TabX(0) + 2, kTabY + 3)          // "base:scene": nothing
             + Click(1000, TabX(1) + 2, kTabY + 3)         // "base:gallery"
             + Click(1400, 300, 450, "right");             // cancel
  h.Run(script);
  ASSERT_EQ(h.output.status, 0) << h.output.out << h.output.err;
  std::vector<std::string> results;
  for (const std::string& box : h.Boxes()) results.push_back(box.substr(0, box.find("\\n")));
  EXPECT_EQ(results, (std::vector<std::string>{"scene:1", "base:1", "base:-1"})) << h.output.out;
  // The locked scene under the pointer keeps state 0.
  EXPECT_EQ(watch.Before(900).rfind("focus 2:bt 1:bt 0 2:bt 0", 0), 0u) << watch.Before(900);
  // Pressing "base:scene" did nothing; the screen ran on until the gallery tab.
  EXPECT_EQ(watch.Before(1000).rfind("focus base:scene", 0), 0u) << watch.Before(1000);
}

}  // namespace

namespace {

using namespace extra_test;

// The thumbnails of sub-command 3: an unlocked scene's thumb shows its item,
// a locked one keeps the package's picture; after the screen has ended (the
// set is deleted) the scenes open again and can still be chosen.
TEST(SceneReplay, ThumbnailsForUnlockedScenesOnly) {
  const uint32_t kThumb[4] = {0xFF10E0E0u, 0xFFE010E0u, 0xFFE0E010u, 0xFF1010E0u};
  gamemode_test::GameModeHarness h;
  h.style_packages = {"meswnd", "select", "sysmenu"};
  h.ms_per_frame = 10;
  h.frames = 3000;
  const std::filesystem::path shot = h.game.dir().parent_path() / "scene-thumbs.png";
  h.captures = {{399, shot.string()}};
  h.after_write = [&] {
    WriteModePackages(h, MusicRoom(4), SceneReplay(4));
    std::string base;
    std::string files;
    for (int n = 0; n < 4; ++n) {
      const std::string id = "sthumb" + std::to_string(n);
      std::ofstream(h.game.dir() / (id + ".png"), std::ios::binary)
          << style_test::SolidBlocksPng(8, 6, 8, {kThumb[n]});
      files += std::string(n ? "," : "") + "\"" + id + ".png\"";
      base += std::string(n ? "," : "") + "\"" + std::to_string(n) +
              "\": {\"x\": 0, \"y\": 0, \"width\": 8, \"height\": 6, \"fileid\": \"" + id + "\"}";
    }
    std::ofstream(h.game.dir() / "scene_thumbs.json")
        << "{\"version\": 1, \"file\": [" + files + "], \"size\": {\"width\": 8, \"height\": 6}, \"base\": {" + base +
               "}, \"sub\": {}}";
    std::ofstream(h.game.dir() / "scene.json")
        << R"({"s0": {"flag": 20}, "s1": {"flag": 21}, "s2": {"flag": 22}, "s3": {"flag": 23}})";
  };
  h.after_call = [&](int32_t sub) {
    if (sub != 5) return;
    auto& bank = GetDocument()->GetVariableTable()->bank1;
    for (int flag : {20, 21, 23}) bank[static_cast<size_t>(flag)].SetInt(1);
  };
  test_support::TemplateArgs args;
  args.Set("ExtraButtonEnabled", 1);
  h.events = Click(400, EntryX(3) + 2, EntryY(3) + 3) + Click(800, EntryX(0) + 2, EntryY(0) + 3);
  h.Run(h.LoadPackages() + LoadModePackages() + args.AsmCall() + "call 200 0\ncall 200 5 1000\n" +
        "call 100 0 22 4 \"scene.json\"\ncall 100 0 22 3 \"scene_thumbs.json\"\n" +
        "call 100 0 22 0 0\ncall 100 0 22 1\ncall 0 16\ncall 100 0 22 0 0\ncall 100 0 22 1\ncall 0 16\n");
  ASSERT_EQ(h.output.status, 0) << h.output.out;
  const test_support::raster::Image image = test_support::ReadPng(shot);
  std::filesystem::remove(shot);
  auto at = [&](int n) { return image.at(EntryX(n) + 1, EntryY(n) + 11) | 0xFF000000u; };
  EXPECT_EQ(at(0), kThumb[0]);
  EXPECT_EQ(at(1), kThumb[1]);
  EXPECT_EQ(at(2), style_test::kGrey) << "locked: the package's picture";
  EXPECT_EQ(at(3), kThumb[3]);
  std::vector<std::string> results;
  for (const std::string& box : h.Boxes()) results.push_back(box.substr(0, box.find("\\n")));
  EXPECT_EQ(results, (std::vector<std::string>{"scene:3", "scene:0"})) << h.output.out;
}

}  // namespace
