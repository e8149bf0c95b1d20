// What the gallery's screens do with input beyond the main path, each run in
// the headless runner over the gallery game: locked entries, a press
// released elsewhere, the grid's "back" while variation 0 is locked, the
// arrow keys, the viewer's wheel and Back key, the start warp, and a
// gallery opened without its data.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "gamemode/extra/cg_mode.h"
#include "tests/gamemode/extra/gallery_game.h"
#include "tests/support/png_files.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace gallery_test;

constexpr uint32_t kBlack = 0xFF000000u;
// The page runs from about frame 225 in these games.
constexpr int t = 240;

std::string Move(int frame, Spot at) {
  return std::to_string(frame) + " mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + "\n";
}
std::string Down(int frame) { return std::to_string(frame) + " mousedown left\n"; }
std::string Up(int frame) { return std::to_string(frame) + " mouseup left\n"; }
std::string Click(int frame) { return Down(frame) + Up(frame + 5); }
std::string Key(int frame, const char* code) {
  return std::to_string(frame) + " keydown " + code + "\n" + std::to_string(frame + 5) + " keyup " + code + "\n";
}
std::string Wheel(int frame, int notches) {
  return std::to_string(frame) + " wheel " + std::to_string(notches) + "\n";
}

class GalleryScreens : public ::testing::Test {
 protected:
  GalleryScreens() : shots("gallery-screens") { SetUpGallery(h); }
  void Capture(uint64_t frame, const char* name) {
    h.captures.push_back({frame, (shots.path() / (std::string(name) + ".png")).string()});
  }
  uint32_t Pixel(const char* name, Spot at) const {
    const test_support::raster::Image image = test_support::ReadPng(shots.path() / (std::string(name) + ".png"));
    return image.inside(at.x, at.y) ? image.at(at.x, at.y) : 0u;
  }
  std::vector<std::string> Plays() const {
    std::vector<std::string> names;
    for (const std::string& line : h.Log("effect0 Play(")) names.push_back(line.substr(0, line.find(',')));
    return names;
  }
  void Run(const std::vector<std::pair<int, int>>& flags = kFlags,
           test_support::TemplateArgs args = GalleryArgs()) {
    h.Run(GalleryScript(h, args, flags) + RunGallery());
    ASSERT_EQ(h.output.status, 0) << h.output.out << h.output.err;
  }
  bool Left(int result) const { return h.BoxFrame("result " + std::to_string(result)) != -1; }
  test_support::TempFolder shots;
  gamemode_test::GameModeHarness h;
};

// A locked entry takes no hover, no press and no sound, and its release
// opens nothing; Escape then leaves with the cancel sound.
TEST_F(GalleryScreens, ALockedEntryIgnoresHoverAndPress) {
  h.events = Move(t, EntryButton(1)) + Click(t + 20) + Key(t + 80, "0x01");
  Capture(t + 22, "pressed");
  Capture(t + 60, "after");
  Run();
  EXPECT_EQ(Pixel("pressed", EntryButton(1)), EntryColour(0));
  EXPECT_EQ(Pixel("after", EntryButton(1)), EntryColour(0));
  // No grid came up.
  EXPECT_EQ(Pixel("after", {5, 5}), kBlack);
  EXPECT_EQ(Pixel("after", EntryThumb(1)), kLocked);
  EXPECT_EQ(Plays(), (std::vector<std::string>{"cancel"}));
  EXPECT_TRUE(Left(-1)) << h.output.out;
}

// The release is judged by what was pressed: pressing entry 2 and releasing
// over entry 0 opens ev03's grid (one variation in the middle).
TEST_F(GalleryScreens, AReleaseActsOnTheEntryPressed) {
  h.events = Move(t, EntryButton(2)) + Down(t + 20) + Move(t + 25, EntryButton(0)) + Up(t + 30) +
             Key(t + 120, "0x01") + Key(t + 180, "0x01");
  Capture(t + 22, "pressed");
  Capture(t + 100, "grid");
  Run();
  EXPECT_EQ(Pixel("pressed", EntryButton(2)), EntryColour(2));
  EXPECT_EQ(Pixel("grid", {150, 115}), kVarThumb[0]);
  EXPECT_EQ(Pixel("grid", {130, 100}), kGridBase);
  EXPECT_TRUE(Left(-1)) << h.output.out;
}

// Pressing and releasing the current tab changes nothing and the page runs
// on; a press over nothing is ignored too.
TEST_F(GalleryScreens, TheCurrentTabAndEmptySpaceTakeNoPress) {
  h.events = Move(t, kTab[1]) + Click(t + 20) + Move(t + 40, {300, 100}) + Click(t + 50) + Key(t + 100, "0x01");
  Capture(t + 22, "pressed");
  Capture(t + 80, "after");
  Run();
  EXPECT_EQ(Pixel("pressed", kTab[1]), TabColour(1, 2));
  EXPECT_EQ(Pixel("after", EntryThumb(0)), kThumb[0]);
  EXPECT_EQ(Plays(), (std::vector<std::string>{"cancel"}));
  EXPECT_TRUE(Left(-1)) << h.output.out;
}

// Kept on purpose: the grid's "back" reads variation 0 on its press, so
// with variation 0 locked the press makes no sound and shows no pressed
// face, yet the release (focus "back" from the hover) returns to the page.
TEST_F(GalleryScreens, TheGridsBackWithVariationZeroLockedStillReturns) {
  h.events = Move(t, EntryButton(0)) + Click(t + 20) + Move(t + 100, kGridBack) + Down(t + 120) +
             Up(t + 130) + Key(t + 200, "0x01");
  Capture(t + 110, "hover");
  Capture(t + 125, "pressed");
  Capture(t + 180, "page");
  Run({{10, 0}, {11, 1}, {20, 0}, {30, 1}});
  EXPECT_EQ(Pixel("hover", kGridBack), VarBackColour(1));
  EXPECT_EQ(Pixel("pressed", kGridBack), VarBackColour(1));
  EXPECT_EQ(Pixel("page", EntryThumb(0)), kThumb[0]);
  EXPECT_EQ(Pixel("page", {5, 5}), kBlack);
  // Variation 0's cell shows the package's picture; variation 1 is open.
  EXPECT_EQ(Pixel("hover", {130, 100}), kVarLocked);
  EXPECT_EQ(Pixel("hover", {170, 100}), kVarThumb[1]);
  // Entry 0 hovered and pressed, the grid's "back" hovered, no decide for
  // its press; back on the page the pointer lies over "base:back".
  EXPECT_EQ(Plays(), (std::vector<std::string>{"over", "decide", "over", "over", "cancel"}));
  EXPECT_TRUE(Left(-1)) << h.output.out;
}

// The arrow keys move the pointer whatever "System:MouseMove" says: from
// nothing to entry 0, down to "base:back" (0 + 5 >= 3 CGs), up to the last
// entry, up again to the current tab, right to the music tab.
TEST_F(GalleryScreens, ArrowKeysWalkTheEntriesAndTabs) {
  h.events = Move(t, {300, 100}) + Key(t + 10, "0xD0") + Key(t + 30, "0xD0") + Key(t + 50, "0xC8") +
             Key(t + 70, "0xC8") + Key(t + 90, "0xCD") + Key(t + 110, "0xCD") + Key(t + 150, "0x01");
  Capture(t + 25, "first");
  Capture(t + 45, "back");
  Capture(t + 65, "last");
  Capture(t + 85, "tab");
  Capture(t + 105, "music");
  Capture(t + 140, "still");
  Run();
  EXPECT_EQ(Pixel("first", EntryButton(0)), EntryColour(1));
  EXPECT_EQ(Pixel("back", kTab[3]), TabColour(3, 1));
  EXPECT_EQ(Pixel("back", EntryButton(0)), EntryColour(0));
  EXPECT_EQ(Pixel("last", EntryButton(2)), EntryColour(1));
  EXPECT_EQ(Pixel("tab", kTab[1]), TabColour(1, 2));
  EXPECT_EQ(Pixel("tab", kHelp), HelpColour(1));
  EXPECT_EQ(Pixel("music", kTab[2]), TabColour(2, 1));
  // Right of the music tab there is nothing: the pointer stays.
  EXPECT_EQ(Pixel("still", kTab[2]), TabColour(2, 1));
  EXPECT_TRUE(Left(-1)) << h.output.out;
}

// The viewer: wheel down steps forward, wheel up and Back step back, never
// past the ends; the wheel does nothing on the grid.
TEST_F(GalleryScreens, TheViewerStepsByWheelAndBackKeyWithinTheUnlocked) {
  const Spot v0{140, 105};
  h.events = Move(t, EntryButton(0)) + Click(t + 20) + Wheel(t + 95, -1) + Move(t + 100, v0) + Click(t + 110) +
             Wheel(t + 170, 1) + Wheel(t + 220, -1) + Wheel(t + 270, -1) + Key(t + 320, "0x0E") +
             Key(t + 370, "0x01") + Key(t + 440, "0x01") + Key(t + 500, "0x01");
  Capture(t + 90, "grid");
  Capture(t + 165, "first");
  Capture(t + 215, "still_first");
  Capture(t + 265, "second");
  Capture(t + 315, "third");
  Capture(t + 365, "back_key");
  Run();
  EXPECT_EQ(Pixel("grid", {130, 100}), kVarThumb[0]);
  EXPECT_EQ(Pixel("first", {100, 100}), kEv01a);
  EXPECT_EQ(Pixel("still_first", {100, 100}), kEv01a);
  EXPECT_EQ(Pixel("second", {100, 100}), kEv01b);
  EXPECT_EQ(Pixel("second", {10, 10}), kOverlay);
  EXPECT_EQ(Pixel("third", {100, 100}), kEv03a);
  EXPECT_EQ(Pixel("back_key", {100, 100}), kEv01b);
  EXPECT_TRUE(Left(-1)) << h.output.out;
}

// The start warps the pointer to entry 0 only in "adv" with mouse moves on.
TEST_F(GalleryScreens, TheStartWarpsOnlyInAdvWithMouseMoveOn) {
  struct Case {
    const char* mode;
    int32_t mouse_move;
    bool warped;
  };
  for (const Case& c : {Case{"adv", 1, true}, Case{"adv", 0, false}, Case{"comic", 1, false}}) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.mouse_move);
    h.captures.clear();
    h.events = Key(t + 60, "0x01");
    Capture(t + 40, "start");
    test_support::TemplateArgs args = GalleryArgs();
    args.Set("PresentationMode", c.mode);
    args.Set("DefaultMouseMove", c.mouse_move);
    Run(kFlags, args);
    EXPECT_EQ(Pixel("start", EntryButton(0)), EntryColour(c.warped ? 1 : 0));
    EXPECT_TRUE(Left(-1)) << h.output.out;
  }
}

// Without gallery data the opening is a script error and the page is
// empty; its tabs still work.
TEST_F(GalleryScreens, AGalleryWithoutDataOpensEmptyAndStillLeaves) {
  h.events = Move(t, kTab[0]) + Click(t + 20);
  Capture(t + 10, "empty");
  const std::string script = GalleryScript(h, GalleryArgs(), kFlags);
  const std::string load = "call 100 0 22 7 \"gallery.json\"\n";
  std::string without = script;
  without.erase(without.find(load), load.size());
  h.Run(without + RunGallery());
  ASSERT_EQ(h.output.status, 0) << h.output.out << h.output.err;
  const std::vector<std::string> boxes = h.Boxes();
  ASSERT_FALSE(boxes.empty()) << h.output.out;
  EXPECT_EQ(boxes[0].rfind(gamemode::CExCgMode::kNoGalleryData, 0), 0u) << boxes[0];
  EXPECT_NE(boxes[0].find("start.scd("), std::string::npos) << boxes[0];
  for (int n : {0, 1, 2}) EXPECT_EQ(Pixel("empty", EntryButton(n)), kBlack) << n;
  EXPECT_EQ(Pixel("empty", kTab[0]), TabColour(0, 1));
  EXPECT_TRUE(Left(0)) << h.output.out;
}

// Data the packages cannot hold: six variations for four groups, "cx" 0,
// six overlay names (one no text) for four slots, and a CG without a
// thumbnail item. Four cells stand in one column, the overlays that fit are
// laid, and the entry without a thumbnail keeps the package's picture.
TEST_F(GalleryScreens, DataBeyondThePackagesIsCutToWhatTheyHold) {
  h.after_write = [this] {
    WriteGalleryFiles(h.game.dir());
    std::ofstream(h.game.dir() / "gallery.json") << R"({"image": {
      "ev01": [{"flag": 10, "base": "ev01_a", "sub": ["overlay", 7, "overlay", "overlay", "overlay", "../x"]},
               {"flag": 10}, {"flag": 10}, {"flag": 10}, {"flag": 10}, {"flag": 10}],
      "ev09": [{"flag": 10, "base": "ev01_b"}]}, "cx": 0})";
  };
  const Spot v0{150, 70};
  h.events = Move(t, EntryButton(0)) + Click(t + 20) + Move(t + 100, v0) + Click(t + 110) + Key(t + 180, "0x01") +
             Key(t + 240, "0x01") + Key(t + 300, "0x01");
  Capture(t + 15, "page");
  Capture(t + 90, "grid");
  Capture(t + 170, "viewer");
  Run({{10, 1}});
  // ev09 has no thumbnail item: its thumb keeps the package's picture.
  EXPECT_EQ(Pixel("page", EntryThumb(0)), kThumb[0]);
  EXPECT_EQ(Pixel("page", EntryThumb(1)), kLocked);
  // One column of four 40x30 cells: x0 = (320 - 40) / 2, y0 = (240 - 120) / 2.
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(Pixel("grid", {141, 61 + k * 30}), VarColour(0)) << k;
    EXPECT_EQ(Pixel("grid", {150, 70 + k * 30}), kVarThumb[k]) << k;
  }
  EXPECT_EQ(Pixel("grid", {141, 181}), kGridBase);
  EXPECT_EQ(Pixel("grid", {181, 61}), kGridBase);
  EXPECT_EQ(Pixel("viewer", {100, 100}), kEv01a);
  EXPECT_EQ(Pixel("viewer", {10, 10}), kOverlay);
  EXPECT_TRUE(Left(-1)) << h.output.out;
}

// Image sets that fail to load: the set's own message, then a page and a
// grid without thumbnails (the package's pictures stay), and the menu still
// leaves.
TEST_F(GalleryScreens, ImageSetsThatFailLeaveThePackagesPictures) {
  h.events = Move(t, EntryButton(0)) + Click(t + 20) + Key(t + 120, "0x01") + Key(t + 180, "0x01");
  Capture(t + 15, "page");
  Capture(t + 100, "grid");
  std::string script = GalleryScript(h, GalleryArgs(), kFlags);
  for (auto [from, to] : {std::pair<std::string, std::string>{"\"thumbs.json\"", "\"gone.json\""},
                          {"\"EV01\" \"variations.json\"", "\"EV01\" \"gallery.json\""}}) {
    script.replace(script.find(from), from.size(), to);
  }
  h.Run(script + RunGallery());
  ASSERT_EQ(h.output.status, 0) << h.output.out << h.output.err;
  // The image sets' own messages, each naming its file.
  const std::vector<std::string> boxes = h.Boxes();
  ASSERT_GE(boxes.size(), 3u) << h.output.out;
  EXPECT_EQ(boxes[0].rfind("gone.json", 0), 0u) << boxes[0];
  EXPECT_EQ(boxes[1].rfind("gallery.json", 0), 0u) << boxes[1];
  EXPECT_EQ(Pixel("page", EntryThumb(0)), kLocked);
  EXPECT_EQ(Pixel("page", EntryButton(0)), EntryColour(1));
  EXPECT_EQ(Pixel("grid", {130, 100}), kVarLocked);
  EXPECT_EQ(Pixel("grid", {121, 91}), VarColour(0));
  EXPECT_TRUE(Left(-1)) << h.output.out;
}

// Data file names that climb out with ".." are refused by the archive read,
// even when they would lead back to a file of the game: no gallery data.
TEST_F(GalleryScreens, ADataNameWithDotDotIsRefused) {
  h.events = Key(t + 40, "0x01");
  std::string script = GalleryScript(h, GalleryArgs(), kFlags);
  const std::string from = "22 7 \"gallery.json\"";
  script.replace(script.find(from), from.size(), "22 7 \"ui/../gallery.json\"");
  h.Run(script + RunGallery());
  ASSERT_EQ(h.output.status, 0) << h.output.out << h.output.err;
  const std::vector<std::string> boxes = h.Boxes();
  ASSERT_GE(boxes.size(), 3u) << h.output.out;
  EXPECT_EQ(boxes[0].rfind("ui/../gallery.json", 0), 0u) << boxes[0];
  EXPECT_EQ(boxes[1].rfind(gamemode::CExCgMode::kNoGalleryData, 0), 0u) << boxes[1];
  EXPECT_TRUE(Left(-1)) << h.output.out;
}

}  // namespace
