// The gallery's three screens end to end in the headless runner: the page
// with its entries, locked faces, hover and help; the variation grid laid out
// in the middle; the viewer with its overlay, stepping into the next CG;
// cancel back to the grid of the CG shown last; "back" to the page; the
// menu's "base:back" leaving with -1 and a fade to black. The captures are
// read pixel by pixel: each colour names an element and its face.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <typeinfo>
#include <vector>

#include "tests/gamemode/extra/gallery_game.h"
#include "tests/support/png_files.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace gallery_test;

constexpr uint32_t kBlack = 0xFF000000u;
// Halfway through the second opening's entry fade (see the spans).
constexpr uint64_t kSecondFadeMid = 308;

std::string Move(int frame, Spot at) {
  return std::to_string(frame) + " mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + "\n";
}
std::string Click(int frame) {
  return std::to_string(frame) + " mousedown left\n" + std::to_string(frame + 5) + " mouseup left\n";
}
std::string Key(int frame, const char* code) {
  return std::to_string(frame) + " keydown " + code + "\n" + std::to_string(frame + 5) + " keyup " + code + "\n";
}

class GalleryRun : public ::testing::Test {
 protected:
  GalleryRun() : shots("gallery-frames") { SetUpGallery(h); }
  void Capture(uint64_t frame, const char* name) {
    h.captures.push_back({frame, (shots.path() / (std::string(name) + ".png")).string()});
  }
  uint32_t Pixel(const char* name, Spot at) const {
    const test_support::raster::Image image = test_support::ReadPng(shots.path() / (std::string(name) + ".png"));
    return image.inside(at.x, at.y) ? image.at(at.x, at.y) : 0u;
  }
  struct Probe final : IAppTask {
    Probe() : IAppTask(0, true) {}
    void Execute() override {
      const CRunObject* top = GetApp()->GetTopRunObject();
      std::string name = top ? typeid(*top).name() : "none";
      if (name != last) text += std::to_string(GetApp()->GetCurrentFrameNumber()) + " " + name + "\n";
      last = name;
    }
    std::string last, text;
  };
  Probe probe;
  void Watch() {
    h.after_call = [this](int32_t sub) {
      if (sub == 0) GetApp()->GetTaskList()->Add(&probe);
    };
  }
  std::string Spans() const { return probe.text; }
  // The sounds played on effect channel 0, by name.
  std::vector<std::string> Plays() const {
    std::vector<std::string> names;
    for (const std::string& line : h.Log("effect0 Play(")) names.push_back(line.substr(0, line.find(',')));
    return names;
  }
  test_support::TempFolder shots;
  gamemode_test::GameModeHarness h;
};

TEST_F(GalleryRun, PageGridViewerAndBackShowWhatTheFlagsAllow) {
  // The page runs from about frame 225 (the start and the fade-in before).
  const int t = 240;
  h.events = Move(t, {45, 57}) + Click(t + 60) + Move(t + 140, {180, 105}) + Click(t + 150) +
             Key(t + 210, "0x1C") + Key(t + 260, "0x1C") + Key(t + 310, "0x01") + Move(t + 370, kGridBack) +
             Click(t + 380) + Click(t + 440);
  Capture(t + 50, "page");
  Capture(t + 130, "grid");
  Capture(t + 200, "viewer");
  Capture(t + 300, "viewer2");
  Capture(t + 360, "grid2");
  Capture(t + 430, "back_hover");
  Capture(t + 490, "end");
  Watch();
  h.Run(GalleryScript(h, GalleryArgs(), kFlags) + RunGallery());
  ASSERT_EQ(h.output.status, 0) << h.output.out << h.output.err;
  SCOPED_TRACE(Spans());
  // After the fade-in: entries 0-2 shown (entry 0 under the pointer, entry
  // 1's CG locked), 3-19 hidden; the gallery tab current; help text 4.
  EXPECT_EQ(Pixel("page", EntryButton(0)), EntryColour(1));
  EXPECT_EQ(Pixel("page", EntryThumb(0)), kThumb[0]);
  EXPECT_EQ(Pixel("page", EntryButton(1)), EntryColour(0));
  EXPECT_EQ(Pixel("page", EntryThumb(1)), kLocked);
  EXPECT_EQ(Pixel("page", EntryThumb(2)), kThumb[2]);
  for (int n : {3, 4, 5, 19}) EXPECT_EQ(Pixel("page", EntryButton(n)), kBlack) << n;
  for (int tab = 0; tab < 4; ++tab) EXPECT_EQ(Pixel("page", kTab[tab]), TabColour(tab, tab == 1 ? 2 : 0)) << tab;
  EXPECT_EQ(Pixel("page", kHelp), HelpColour(4));
  EXPECT_EQ(Pixel("page", kHelpPanel), kHelpBase);
  // The grid of ev01: four variations in two columns, centred at (120, 90)
  // by 40x30 cells; the flag-2 variation shows its thumbnail, the flag-0 one
  // the package's own picture.
  EXPECT_EQ(Pixel("grid", {5, 5}), kGridBase);
  const uint32_t thumbs[4] = {kVarThumb[0], kVarThumb[1], kVarThumb[2], kVarLocked};
  for (int k = 0; k < 4; ++k) {
    const Spot cell{120 + k % 2 * 40, 90 + k / 2 * 30};
    EXPECT_EQ(Pixel("grid", {cell.x + 1, cell.y + 1}), VarColour(0)) << k;
    EXPECT_EQ(Pixel("grid", {cell.x + 10, cell.y + 10}), thumbs[k]) << k;
  }
  EXPECT_EQ(Pixel("grid", {119, 89}), kGridBase);
  EXPECT_EQ(Pixel("grid", {200, 150}), kGridBase);
  EXPECT_EQ(Pixel("grid", kGridBack), VarBackColour(0));
  // The viewer: variation 1's picture with its overlay at (0, 0).
  EXPECT_EQ(Pixel("viewer", {100, 100}), kEv01b);
  EXPECT_EQ(Pixel("viewer", {10, 10}), kOverlay);
  EXPECT_EQ(Pixel("viewer", {45, 45}), kEv01b);
  // Decide skipped the flag-2 and flag-0 variations and the locked CG: ev03;
  // the second decide at the last one changed nothing.
  EXPECT_EQ(Pixel("viewer2", {100, 100}), kEv03a);
  EXPECT_EQ(Pixel("viewer2", {10, 10}), kEv03a);
  // Cancel: the grid of the CG shown last, its one variation in the middle.
  EXPECT_EQ(Pixel("grid2", {150, 115}), kVarThumb[0]);
  EXPECT_EQ(Pixel("grid2", {130, 100}), kGridBase);
  // Back on the page, the pointer over "base:back": its hover face, text 11.
  EXPECT_EQ(Pixel("back_hover", kTab[3]), TabColour(3, 1));
  EXPECT_EQ(Pixel("back_hover", kHelp), HelpColour(11));
  EXPECT_EQ(Pixel("back_hover", EntryButton(0)), EntryColour(0));
  // Leaving: opaque black over everything, and the result -1.
  EXPECT_EQ(Pixel("end", {100, 100}), kBlack);
  EXPECT_EQ(Pixel("end", kTab[1]), kBlack);
  EXPECT_EQ(h.Boxes().size(), 1u) << h.output.out;
  EXPECT_EQ(h.BoxFrame("result -1"), h.BoxFrame("result")) << h.output.out;
  EXPECT_NE(h.BoxFrame("result -1"), -1) << h.output.out;
  // Cursor over and decide: entry 0, variation 1, the grid's "back", the
  // menu's "base:back"; the viewer and cancel play nothing more.
  const std::vector<std::string> sounds = Plays();
  const std::vector<std::string> expected = {"over", "decide", "over", "decide", "over", "decide", "over", "decide"};
  EXPECT_EQ(sounds, expected);
}

// The tabs: hovering the current tab keeps state 2 and shows help text 1
// without a sound; "base:music" hovered sounds in "adv" only, and its release
// ends the page with 2 after the entries fade out.
TEST_F(GalleryRun, TheMusicTabLeavesWithTwoAndTheCurrentTabNeverSounds) {
  struct Case {
    const char* mode;
    std::vector<std::string> sounds;
  };
  const Case cases[] = {{"adv", {"over", "decide"}}, {"comic", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    h.captures.clear();
    const int t = 240;
    h.events = Move(t, kTab[1]) + Move(t + 60, kTab[2]) + Click(t + 100);
    Capture(t + 50, "current_tab");
    Capture(t + 90, "music_tab");
    Capture(t + 160, "left");
    test_support::TemplateArgs args = GalleryArgs();
    args.Set("PresentationMode", c.mode);
    Watch();
    h.Run(GalleryScript(h, args, kFlags) + RunGallery());
    ASSERT_EQ(h.output.status, 0) << h.output.out << h.output.err;
    SCOPED_TRACE(Spans());
    EXPECT_EQ(Pixel("current_tab", kTab[1]), TabColour(1, 2));
    EXPECT_EQ(Pixel("current_tab", kHelp), HelpColour(1));
    EXPECT_EQ(Pixel("music_tab", kTab[2]), TabColour(2, 1));
    EXPECT_EQ(Pixel("music_tab", kHelp), HelpColour(2));
    // The entries faded out; the menu's own elements stay.
    EXPECT_EQ(Pixel("left", EntryThumb(0)), kBlack);
    EXPECT_EQ(Pixel("left", kTab[1]), TabColour(1, 2));
    EXPECT_NE(h.BoxFrame("result 2"), -1) << h.output.out;
    EXPECT_EQ(Plays(), c.sounds);
  }
}

// Five openings in a row, each left by Escape: the page ends cleanly every
// time (its thumbnail set deleted at each end, none given again) and the
// script gets -1 five times.
TEST_F(GalleryRun, FiveReopeningsWithoutANewThumbnailSetEndCleanly) {
  std::string script = GalleryScript(h, GalleryArgs(), kFlags);
  for (int i = 0; i < 5; ++i) script += RunGallery(i);
  for (int i = 0; i < 5; ++i) h.events += Key(260 + i * 80, "0x01");
  Watch();
  h.Run(script);
  ASSERT_EQ(h.output.status, 0) << h.output.out << h.output.err;
  int leaves = 0;
  for (const std::string& box : h.Boxes()) leaves += box.rfind("result -1", 0) == 0 ? 1 : 0;
  EXPECT_EQ(leaves, 5) << h.output.out << Spans();
  EXPECT_EQ(h.Boxes().size(), 5u) << h.output.out;
}

// Coming back from another mode (the container still shown, no fade over
// it): only the entries fade in; the menu's tabs stay fully drawn.
TEST_F(GalleryRun, ReopenedFromAnotherModeOnlyTheEntriesFadeIn) {
  const int t = 240;
  h.events = Move(t, kTab[2]) + Click(t + 20) + Key(t + 150, "0x01");
  Capture(kSecondFadeMid, "fading");
  Capture(t + 140, "shown");
  Watch();
  h.Run(GalleryScript(h, GalleryArgs(), kFlags) + "call 100 0 22 0 1\ncall 100 0 22 1\ndrop\n" +
        "call 100 0 22 0 1\ncall 100 0 22 1\ndrop\n");
  ASSERT_EQ(h.output.status, 0) << h.output.out << h.output.err;
  SCOPED_TRACE(Spans());
  const uint32_t mid = Pixel("fading", EntryThumb(0));
  EXPECT_NE(mid, kThumb[0]);
  EXPECT_NE(mid, kBlack);
  // About half of the thumbnail's red over black.
  EXPECT_GT(mid >> 16 & 0xFF, 0x30u);
  EXPECT_LT(mid >> 16 & 0xFF, 0x98u);
  EXPECT_EQ(Pixel("fading", kTab[0]), TabColour(0, 0));
  EXPECT_EQ(Pixel("shown", EntryThumb(0)), kThumb[0]);
}

}  // namespace
