// The extra menu opened on the gallery through module 100 in the headless
// runner, with packages written by the test: the start takes them, the
// current mode's tab shows state 2 and the other tabs 0, and the gallery
// data loaded by sub-command 7 gives the mode its CG list.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/app/vuma_win_app.h"
#include "core/app/ex_context.h"
#include "extension/gamemode/temp_manager.h"
#include "gamemode/extra/cg_mode.h"
#include "gamemode/extra/extra_menu.h"
#include "modules/func_style.h"
#include "tests/gamemode/extra/mode_packages.h"
#include "tests/support/gamemode_harness.h"
#include "tests/support/template_args.h"
#include "ui/style_widgets.h"

namespace {

// A style package over the menu fixture's image set: groups and buttons.
class PackageWriter {
 public:
  // Writes a group at 0,0 with no size. An empty parent makes a top-level element, with fbGroup
  // false. Groups and buttons draw on one counter, so each "no" in a package is unique. Names go
  // into the JSON unescaped and must not contain quotes or backslashes.
  void Group(const std::string& name, const std::string& parent) {
    Add(m_groups, "{\"base\":{\"name\":\"" + name + "\",\"no\":" + std::to_string(++m_no) +
                      ",\"atr\":100,\"fbShow\":true,\"fbGroup\":" + (parent.empty() ? "false" : "true") +
                      ",\"group\":\"" + parent + "\",\"x\":0,\"y\":0,\"w\":0,\"h\":0},\"edit\":true}");
  }
  void Button(const std::string& name, const std::string& parent, int x, int y) {
    Add(m_buttons, "{\"base\":{\"name\":\"" + name + "\",\"no\":" + std::to_string(++m_no) +
                       ",\"atr\":0,\"fbShow\":true,\"fbGroup\":" + (parent.empty() ? "false" : "true") +
                       ",\"group\":\"" + parent + "\",\"type\":2,\"sub\":0,\"object\":\"button\",\"x\":" +
                       std::to_string(x) + ",\"y\":" + std::to_string(y) + ",\"w\":8,\"h\":6}}");
  }
  std::string Text() const {
    return "{\"package\":\"ui/set.json\",\"group\":[" + m_groups + "],\"image\":[],\"button\":[" +
           m_buttons +
           "],\"checkbox\":[],\"textarea\":[],\"num\":[],\"input\":[],\"scrollbar\":[],\"slider\":[]}";
  }

 private:
  // Puts the comma before each item but the first, as JSON allows no trailing comma.
  static void Add(std::string& list, const std::string& item) {
    if (!list.empty()) list += ",";
    list += item;
  }
  std::string m_groups, m_buttons;
  int m_no = 0;
};

std::string ExtraBase() {
  PackageWriter w;
  w.Group("base", "");
  int x = 0;
  // The buttons start at x 0, 10, up to 50 and are 8 wide, so they do not overlap.
  for (const char* tab : {"scene", "gallery", "music", "back", "help_base", "help"}) {
    w.Button(tab, "base", x, 0);
    x += 10;
  }
  return w.Text();
}

std::string Gallery() {
  PackageWriter w;
  for (int i = 0; i < 20; ++i) {
    w.Group(std::to_string(i), "");
    // Five entries to a row: entry 7 lies at x 7 % 5 * 10 = 20 and y 20 + 7 / 5 * 10 = 30.
    w.Button("bt", std::to_string(i), (i % 5) * 10, 20 + (i / 5) * 10);
    w.Button("thumb", std::to_string(i), (i % 5) * 10, 20 + (i / 5) * 10);
  }
  return w.Text();
}

std::string VariationGrid() {
  PackageWriter w;
  w.Group("0", "");
  w.Button("bt", "0", 0, 0);
  w.Button("thumb", "0", 0, 0);
  w.Button("base", "", 0, 0);
  w.Button("back", "", 0, 0);
  return w.Text();
}

class ExtraOpen : public ::testing::Test {
 protected:
  ExtraOpen() {
    h.style_packages = {"meswnd", "select", "sysmenu"};
    // An ofstream creates no directories, so "ui" must exist when this hook runs. Each stream is a
    // temporary that closes at the end of its statement, which leaves the files complete for the
    // runner.
    h.after_write = [this] {
      const auto dir = h.game.dir();
      std::ofstream(dir / "ui" / "extra_base.style") << ExtraBase();
      std::ofstream(dir / "ui" / "extra_gallary.style") << Gallery();
      std::ofstream(dir / "ui" / "cgmode_sub_thumb.style") << VariationGrid();
      std::ofstream(dir / "ui" / "extra_music.style") << extra_test::MusicRoom(4);
      std::ofstream(dir / "ui" / "extra_scene.style") << extra_test::SceneReplay(4);
      std::ofstream(dir / "gallery.json")
          << R"({"image": {"ev01": [{"flag": 5}], "ev02": [{"flag": 6}], "ev03": []}, "cx": 3})";
    };
  }
  // These lines have to come before the template start, because the extra modes' packages are
  // checked when the modules are made.
  std::string Packages() const {
    return h.LoadPackages() + "call 38 0 0 \"ui/extra_base.style\" 0\n" +
           "call 38 0 0 \"ui/extra_gallary.style\" 0\n" + "call 38 0 0 \"ui/cgmode_sub_thumb.style\" 0\n" +
           "call 38 0 0 \"ui/extra_music.style\" 0\n" + "call 38 0 0 \"ui/extra_scene.style\" 0\n";
  }
  static gamemode::CExTempManager* Manager() { return GetExContext()->GetTempManager(); }
  // Needs a manager whose extra cell is filled. A path that finds nothing, or something other than
  // a button, gives -100, which cannot pass for the expected 0 or 2.
  static int32_t TabState(const char* path) {
    auto* menu = Manager()->GetCellAs<gamemode::CExExtra>(gamemode::GameModeCell::kExtra);
    auto* button = dynamic_cast<CButtonStyleObject*>(
        CFuncStyle::FindStyleItem(CStringUTF8(path), *menu->GetPackage()));
    return button ? button->GetState() : -100;
  }
  gamemode_test::GameModeHarness h;
};

TEST_F(ExtraOpen, TheGalleryTabShowsTwoAndTheDataGivesTheCgList) {
  test_support::TemplateArgs args;
  args.Set("ExtraButtonEnabled", 1);
  std::vector<int32_t> states;
  // Neither the expected 3 nor the 0 of an empty list, so a hook that never got past its guards
  // shows up in the check.
  size_t cgs = 99;
  // The guards skip calls made before the manager or the gallery exists and those made while the
  // CG list is empty, which includes the first opening. Later calls overwrite the values, so the
  // checks see the last ones.
  h.after_call = [&](int32_t) {
    gamemode::CExTempManager* manager = Manager();
    if (manager == nullptr) return;
    auto* gallery = manager->GetCellAs<gamemode::CExCgMode>(gamemode::GameModeCell::kCgMode);
    if (gallery == nullptr || gallery->GetCgList().empty()) return;
    cgs = gallery->GetCgList().size();
    states = {TabState("base:scene"), TabState("base:gallery"), TabState("base:music"),
              TabState("base:back")};
  };
  // Opens mode 1 without data, loads the data, then opens mode 1 again. The second opening is
  // needed because the list is copied when the mode opens, not when the file is loaded.
  h.Run(Packages() + args.AsmCall() + "call 100 0 22 0 1\ncall 100 0 22 7 \"gallery.json\"\n" +
        "call 100 0 22 0 1\ncall 200 5 10\ncall 0 16 \"after\"");
  ASSERT_EQ(h.output.status, 0) << h.output.out << h.output.err;
  const std::string out = h.output.out;
  // The first opening had no gallery data.
  EXPECT_NE(out.find(gamemode::CExCgMode::kNoGalleryData), std::string::npos) << out;
  // The box comes last in the script, so finding it proves that the missing data did not end the
  // run.
  EXPECT_NE(out.find("after"), std::string::npos) << out;
  // ev03 has no variations but still counts as a CG.
  EXPECT_EQ(cgs, 3u);
  EXPECT_EQ(states, (std::vector<int32_t>{0, 2, 0, 0}));
}

}  // namespace
