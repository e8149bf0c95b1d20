// The scene seek bar: the thumbnail-name formatter, sub-command 21 through
// the template manager (values, refused templates, the target), and the
// screen object through the real template start: the knob and its index, the
// thumbnail, the disabled arrows, the marks, and how a release ends it.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/app/vuma_win_app.h"
#include "extension/gamemode/containers.h"
#include "gamemode/play/seek_bar.h"
#include "render/container_sprite.h"
#include "render/layer.h"
#include "tests/gamemode/play/backlog_seek_packages.h"
#include "tests/gamemode/play/play_game.h"
#include "ui/slider_widget.h"
#include "ui/style_package.h"
#include "ui/style_widgets.h"
#include "ui/value_widgets.h"

namespace {

using gamemode::CExSeekFunc;
using gamemode::CExSeekFuncObject;
using gamemode::FormatSeekThumbName;
using play_test::PlayGame;

// A template passes only with exactly one plain integer conversion. A doubled percent is literal
// text and does not count, so "a%%b%dc" with 5 gives "a%b5c", while "%%" alone is refused for
// having no conversion. Width and precision work as in printf: "%5.3x" with 10 first pads to
// "00a", then to five columns with two spaces.
TEST(SeekThumbName, OneIntegerConversionOnly) {
  const struct {
    const char* name_template;
    int32_t index;
    std::optional<std::string> name;
  } cases[] = {
      {"seek%02d", 3, "seek03"},
      {"seek%d", 12, "seek12"},
      {"%i_thumb", -1, "-1_thumb"},
      {"a%%b%dc", 5, "a%b5c"},
      {"t%5.3x", 10, "t  00a"},
      {"%-3u|", 7, "7  |"},
      {"%X", 255, "FF"},
      // Refused: no conversion, another kind, two, a length modifier, a
      // runaway width, a lone '%'.
      {"plain", 1, std::nullopt},
      {"%%", 1, std::nullopt},
      {"%s", 1, std::nullopt},
      {"%n", 1, std::nullopt},
      {"%p", 1, std::nullopt},
      {"%d%d", 1, std::nullopt},
      {"%d%s", 1, std::nullopt},
      {"%ld", 1, std::nullopt},
      {"%*d", 1, std::nullopt},
      {"%999d", 1, std::nullopt},
      {"seek%", 1, std::nullopt},
  };
  // A refusal is an empty optional, so it cannot be mistaken for a name that was formatted.
  for (const auto& c : cases) EXPECT_EQ(FormatSeekThumbName(c.name_template, c.index), c.name) << c.name_template;
}

// A game with the seek bar's packages loaded, plus shortcuts to the running bar. The shortcuts are
// static because the checks are lambdas that capture nothing. They look things up through the live
// manager and packages, so they belong inside a check.
class SeekGame : public PlayGame {
 public:
  SeekGame() {
    packages = {"sysmenu", "dialog", "seek", "seek_thumb"};
    // The callback holds `this`, so the game has to stay where it was built until the run is over.
    h.after_write = [this] {
      play_test::WritePlayPackages(h.game.dir());
      play_test::WriteBacklogSeekPackages(h.game.dir());
    };
  }
  static CExSeekFunc* Module() { return Manager()->GetSeekFunc<CExSeekFunc>(); }
  static CExSeekFuncObject* Bar() { return Module()->GetSeekObject(); }
  // Paths step into child elements with a colon, as in "num:max". The thumbnail lives in a package
  // of its own, hence the separate helper below.
  static CStyleObject* Element(const char* path) {
    return gamemode::FindObjectByPath(CStringUTF8(path), Package("seek"));
  }
  static CStyleObject* Thumb() { return gamemode::FindObjectByPath(CStringUTF8("thumb"), Package("seek_thumb")); }
  // The face number of a button, or -1 when the path finds no button, which no expected face
  // equals. 3 is the disabled face.
  static int32_t Face(const char* path) {
    auto* button = dynamic_cast<CButtonStyleObject*>(Element(path));
    return button != nullptr ? button->GetState() : -1;
  }
  // Sets only the scale and the two indexes. Marks and thumbnail ranges keep what they had, so a
  // test that needs them assigns them itself, before Start.
  static void Set(int32_t bar_length, int32_t last, int32_t start) {
    gamemode::SeekBarData& data = Module()->Data();
    data.BarLength = bar_length;
    data.LastIndex = last;
    data.StartIndex = start;
  }
  // Reads one 32-bit pixel of the thumbnail's own layer. Nothing is checked here: the thumbnail
  // must exist and x, y must lie within the layer.
  static uint32_t ThumbPixel(int x, int y) {
    render::ILayer* layer = Thumb()->GetPixelLayer();
    uint32_t pixel = 0;
    std::memcpy(&pixel, layer->GetPixelPtr(x, y), sizeof pixel);
    return pixel;
  }
};

// A message box "label=<value>" from the value `produce` leaves.
std::string Show(const std::string& label, const std::string& produce) {
  // The label travels in the box text, so each result in the expected list can be traced to the
  // command that gave it.
  return produce + "\npushs \"" + label + "=%d\"\npush 1\npush 0\npush 2\ncallm\npush 16\npush 0\ncallm\n";
}
std::string Seek(const std::string& rest) { return "call 100 0 21 " + rest + "\n"; }

// The script fills the data, reaches a checkpoint, clears the lists and reaches a second one. The
// two checks run in the order they are added, one at each checkpoint, so their order must follow
// the script's.
TEST(SeekBarModule, SubCommandsSetTheDataRefuseHostileTemplatesAndGuardTheTarget) {
  SeekGame game;
  game.Check([] {
    const gamemode::SeekBarData& data = SeekGame::Module()->Data();
    EXPECT_EQ(data.BarLength, 10);
    EXPECT_EQ(data.LastIndex, 6);
    EXPECT_EQ(data.StartIndex, 2);
    EXPECT_EQ(data.MarkIndexes, (std::vector<int32_t>{1, 4}));
    // Four ranges are sent, and the three with a refused template must add nothing.
    ASSERT_EQ(data.ThumbRanges.size(), 1u);
    EXPECT_EQ(data.ThumbRanges[0].first, 0);
    EXPECT_EQ(data.ThumbRanges[0].last, 9);
    EXPECT_EQ(data.ThumbRanges[0].name_template.str(), "seek%02d");
    // The refused targets -1, 6 and 7 come before 3 in the script, and the unknown command 99
    // after it. Neither kind disturbs the accepted value.
    EXPECT_EQ(SeekGame::Module()->GetSeekTarget(), 3);
  });
  // Commands 4 and 6 have run by now and between them emptied both lists.
  game.Check([] {
    EXPECT_TRUE(SeekGame::Module()->Data().MarkIndexes.empty());
    EXPECT_TRUE(SeekGame::Module()->Data().ThumbRanges.empty());
  });
  // Commands 0, 1 and 2 set the length, last index and start index, 3 adds a mark, 5 adds a range,
  // 7 reads the start index back and 8 asks for a target. With the last index at 6, asking for 6
  // itself already answers 0, as do 7 and -1, while 3 answers 1.
  const std::string body =
      Seek("0 10") + Seek("1 6") + Seek("2 2") + Seek("3 1") + Seek("3 4") + Seek("5 0 9 \"seek%02d\"") +
      Seek("5 0 9 \"%s\"") + Seek("5 0 9 \"%n\"") + Seek("5 0 9 \"%d%d\"") + Show("start", Seek("7")) +
      Show("minus", Seek("8 -1")) + Show("last", Seek("8 6")) + Show("past", Seek("8 7")) +
      Show("three", Seek("8 3")) + Seek("99") + play_test::kCheckpoint + Seek("4") + Seek("6") +
      play_test::kCheckpoint;
  game.Run(body);
  // The expectations sit in lambdas, so a run that never reached a checkpoint would otherwise pass
  // without testing anything.
  EXPECT_TRUE(game.AllChecked()) << game.h.output.out;
  std::vector<std::string> boxes;
  // Only the text before the first backslash is compared; a box without one is kept whole.
  for (const std::string& box : game.h.Boxes()) boxes.push_back(box.substr(0, box.find('\\')));
  EXPECT_EQ(boxes, (std::vector<std::string>{"サムネイル名の書式 %s が正しくありません。",
                                             "サムネイル名の書式 %n が正しくありません。",
                                             "サムネイル名の書式 %d%d が正しくありません。", "start=2",
                                             "minus=0", "last=0", "past=0", "three=1"}));
}

TEST(SeekBarScreen, TheKnobGivesTheIndexUnderItsPixel) {
  SeekGame game;
  game.Check([] {
    SeekGame::Set(10, 6, 2);
    SeekGame::Module()->Data().ThumbRanges = {{0, 9, CStringUTF8("seek%02d")}};
    CExSeekFuncObject* bar = SeekGame::Bar();
    ASSERT_TRUE(bar->Start());
    ASSERT_TRUE(bar->IsRunning());
    EXPECT_TRUE(bar->IsBarShown());
    auto* num_max = dynamic_cast<CNumStyleObject*>(SeekGame::Element("num:max"));
    auto* num_page = dynamic_cast<CNumStyleObject*>(SeekGame::Element("num:page"));
    // The counters show positions from one: last index 6 reads as 7, and start index 2 as 3.
    EXPECT_EQ(num_max->GetValue(), 7);
    EXPECT_EQ(num_page->GetValue(), 3);
    // The slider spans x 100 to 300: index 0 at the right end, 10 at the
    // left, held to 0..6 (the knob stops at the ratio 0.4).
    const struct {
      int32_t x;
      int32_t index;
      float ratio;
    } knobs[] = {
        {300, 0, 1.0f},  {400, 0, 1.0f},  {290, 0, 0.95f}, {281, 0, 0.905f}, {280, 1, 0.9f},
        {200, 5, 0.5f},  {181, 5, 0.405f}, {180, 6, 0.4f},  {100, 6, 0.4f},  {20, 6, 0.4f},
    };
    // 200 pixels over a length of 10 give 20 pixels an index, counted from the right and rounded
    // down: x 281 is 19 pixels in and still index 0, x 280 is 20 in and index 1. The ratio is (x -
    // 100) / 200 and follows the pixel, not the index, so 290 gives 0.95. The lower stop is 1 - 6
    // / 10 = 0.4.
    for (const auto& k : knobs) {
      EXPECT_EQ(bar->MoveKnobTo(k.x), k.index) << k.x;
      EXPECT_FLOAT_EQ(bar->GetKnobRatio(), k.ratio) << k.x;
      EXPECT_EQ(num_page->GetValue(), k.index + 1) << k.x;
    }
    bar->PlayHideAnime();
    bar->End();
  });
  game.Run(play_test::kCheckpoint);
  EXPECT_TRUE(game.AllChecked());
}

TEST(SeekBarScreen, TheThumbnailShowsTheNamedPictureClippedOrNone) {
  SeekGame game;
  game.Check([] {
    // The last index 9 reaches past the range 0 to 5 set next, so index 8 is valid on the bar yet
    // has no thumbnail name.
    SeekGame::Set(10, 9, 0);
    SeekGame::Module()->Data().ThumbRanges = {{0, 5, CStringUTF8("seek%02d")}};
    CExSeekFuncObject* bar = SeekGame::Bar();
    ASSERT_TRUE(bar->Start());
    CStyleObject* thumb = SeekGame::Thumb();
    ASSERT_NE(thumb, nullptr);
    EXPECT_FALSE(thumb->IsVisible());
    // Index 3: "seek03", placed centred under the knob.
    EXPECT_EQ(bar->ShowThumb(3), 3);
    EXPECT_EQ(bar->GetThumbName().str(), "seek03");
    EXPECT_TRUE(thumb->IsVisible());
    EXPECT_EQ(SeekGame::ThumbPixel(10, 10), play_test::kSeek03Colour);
    // "seek05" is larger than the thumbnail: copied clipped to it.
    bar->ShowThumb(5);
    EXPECT_EQ(bar->GetThumbName().str(), "seek05");
    EXPECT_EQ(thumb->GetPixelLayer()->GetWidth(), 64);
    // Column 63 is the last of the 64, so the copy has to fill the full width and not just the top
    // left corner.
    EXPECT_EQ(SeekGame::ThumbPixel(63, 35), play_test::kSeek05Colour);
    // A name with no picture, and an index no range holds: no thumbnail.
    bar->ShowThumb(4);
    EXPECT_TRUE(bar->GetThumbName().str().empty());
    EXPECT_FALSE(thumb->IsVisible());
    // Shown again first, so that the hiding below is the work of index 8 and not left over from
    // index 4.
    bar->ShowThumb(3);
    ASSERT_TRUE(thumb->IsVisible());
    bar->ShowThumb(8);
    EXPECT_TRUE(bar->GetThumbName().str().empty());
    EXPECT_FALSE(thumb->IsVisible());
    bar->PlayHideAnime();
    bar->End();
  });
  game.Run(play_test::kCheckpoint);
  EXPECT_TRUE(game.AllChecked());
}

// Start index 0 has nothing before it and 6 is the last index, so one pair of arrows is disabled
// in each case; 3 leaves both enabled.
TEST(SeekBarScreen, ThePreviousAndNextButtonsAreDisabledAtTheEnds) {
  SeekGame game;
  game.Check([] {
    CExSeekFuncObject* bar = SeekGame::Bar();
    const struct {
      int32_t start;
      int32_t prev, next;
    } cases[] = {{0, 3, 0}, {6, 0, 3}, {3, 0, 0}};
    for (const auto& c : cases) {
      SeekGame::Set(10, 6, c.start);
      // Each opening must set the faces anew: the case with start 6 leaves "prev" at face 2, and
      // the next case expects 0.
      ASSERT_TRUE(bar->Start());
      EXPECT_EQ(SeekGame::Face("prev"), c.prev) << c.start;
      EXPECT_EQ(SeekGame::Face("prev_skip"), c.prev) << c.start;
      EXPECT_EQ(SeekGame::Face("next"), c.next) << c.start;
      EXPECT_EQ(SeekGame::Face("next_skip"), c.next) << c.start;
      // Hover and press keep the disabled face.
      bar->SetElementState(CStringUTF8("prev"), 2);
      EXPECT_EQ(SeekGame::Face("prev"), c.prev == 3 ? 3 : 2);
      bar->PlayHideAnime();
      bar->End();
    }
  });
  game.Run(play_test::kCheckpoint);
  EXPECT_TRUE(game.AllChecked());
}

TEST(SeekBarScreen, MarksAreBuiltInTheMessageContainerAndRemovedAtTheEnd) {
  SeekGame game;
  game.Check([] {
    SeekGame::Set(10, 6, 2);
    // Mark 10 lies past the last index 6 but on the scale of 10, and it still gets its sprite.
    SeekGame::Module()->Data().MarkIndexes = {0, 5, 10};
    render::CContainerSprite* container = SeekGame::Manager()->GetMessageContainer()->Get();
    const size_t before = container->GetChildren().size();
    CExSeekFuncObject* bar = SeekGame::Bar();
    // Opened twice, so marks left behind by the first closing would show up in the second count.
    for (int opening = 0; opening < 2; ++opening) {
      ASSERT_TRUE(bar->Start());
      EXPECT_EQ(bar->GetMarkCount(), 3u);
      EXPECT_EQ(container->GetChildren().size(), before + 3);
      bar->PlayHideAnime();
      bar->End();
      EXPECT_EQ(bar->GetMarkCount(), 0u);
      EXPECT_EQ(container->GetChildren().size(), before);
    }
    // The knob ends where the start index puts it, not on the last mark.
    ASSERT_TRUE(bar->Start());
    auto* seek = dynamic_cast<CSliderStyleObject*>(SeekGame::Element("seek"));
    // The position counts from the slider's left end: index 2 is two steps of 20 back from 200,
    // which is 160. Mark 10 would have left the knob at 0.
    EXPECT_NEAR(seek->GetSliderPosition(), 160, 1);  // the ratio 0.8 in single precision
    bar->PlayHideAnime();
    bar->End();
  });
  game.Run(play_test::kCheckpoint);
  EXPECT_TRUE(game.AllChecked());
}

TEST(SeekBarScreen, ReleasesOnTheKnobCloseOutsideAndInside) {
  SeekGame game;
  game.Check([] {
    CExSeekFuncObject* bar = SeekGame::Bar();
    SeekGame::Set(10, 6, 2);
    const CStringUTF8 none, seek("seek"), close("close");
    // The knob: pressed at x 200 and released at x 240 gives index 3.
    ASSERT_TRUE(bar->Start());
    bar->OnButtonEvent(seek, 200, 545, 1);
    EXPECT_EQ(bar->GetElementName().str(), "seek");
    // The release names another element than the press, yet it still counts for the knob, because
    // the pressed element is remembered. The index comes from the release: (300 - 240) / 20 = 3,
    // where the press at 200 would give 5.
    bar->OnButtonEvent(none, 240, 545, 0);
    EXPECT_EQ(bar->GetTarget(), 3);
    EXPECT_FALSE(bar->IsRunning());
    EXPECT_FALSE(bar->IsBarShown());
    bar->End();
    const struct {
      const char* what;
      CStringUTF8 pressed;
      int32_t x, y;
      bool open;
    } releases[] = {
        {"inside base on nothing", none, 500, 500, true},
        {"a prev button inside base", CStringUTF8("prev"), 310, 605, true},
        {"outside base", none, 900, 100, false},
        {"close", close, 610, 465, false},
    };
    for (const auto& r : releases) {
      ASSERT_TRUE(bar->Start());
      bar->OnButtonEvent(r.pressed, r.x, r.y, 1);
      bar->OnButtonEvent(r.pressed, r.x, r.y, 0);
      EXPECT_EQ(bar->IsRunning(), r.open) << r.what;
      // The knob release above left the target at 3, so this also shows that a new opening does
      // not inherit the old one.
      EXPECT_EQ(bar->GetTarget(), -1) << r.what;
      // A bar that the release closed is already hidden; one still open has to be hidden before
      // End.
      if (bar->IsRunning()) bar->PlayHideAnime();
      bar->End();
    }
    // Cancel closes with no target.
    ASSERT_TRUE(bar->Start());
    bar->OnCancel(1);
    bar->OnCancel(0);
    EXPECT_FALSE(bar->IsRunning());
    EXPECT_EQ(bar->GetTarget(), -1);
    bar->End();
  });
  game.Run(play_test::kCheckpoint);
  EXPECT_TRUE(game.AllChecked());
}

// The bar length divides the scale, so zero or less leaves no position to compute.
TEST(SeekBarScreen, NoScaleEndsTheBarAtOnce) {
  SeekGame game;
  game.Check([] {
    CExSeekFuncObject* bar = SeekGame::Bar();
    for (const int32_t length : {0, -4}) {
      SeekGame::Set(length, 6, 2);
      SeekGame::Module()->Data().MarkIndexes = {1};
      // Start still answers true here, so its result alone does not tell that the bar is open;
      // IsRunning does. The mark that was set is not built either.
      ASSERT_TRUE(bar->Start());
      EXPECT_FALSE(bar->IsRunning()) << length;
      EXPECT_FALSE(bar->IsBarShown());
      EXPECT_EQ(bar->GetTarget(), -1);
      EXPECT_EQ(bar->GetMarkCount(), 0u);
      bar->End();
    }
  });
  game.Run(play_test::kCheckpoint);
  EXPECT_TRUE(game.AllChecked());
}

}  // namespace
