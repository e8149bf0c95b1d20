// Numbers, scroll bars and sliders of a style package, measured from pixels:
// pictures whose pieces have one colour each (digits; a knob of a red top, a
// green middle and a blue bottom; a front bar of left, middle and right caps),
// the parts files' messages through the loader, and the mended edges (a
// middle piece of height 0, caps taller than the track, pieces outside their
// picture, a negative number, percents out of range, a missing button frame,
// a scroll bar inside an "edit" group).
#include "ui/value_widgets.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/ui/controls_fixture.h"
#include "tests/ui/style_test_support.h"
#include "ui/slider_widget.h"

namespace {

using namespace style_test;
using namespace controls_fixture;

// The loader cases break a fixture by text, so a pattern that no longer matches must fail here, or
// the case would load an intact file.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The style world with the controls' pictures and files.
struct ControlsWorld : StyleWorld {
  // Puts a complete, valid set of files in place. A test that needs a broken or odd one writes it
  // over the good one after construction and before LoadControls.
  ControlsWorld() {
    for (const char* name : {"controls_set.json", "digits.json", "bar.json", "knob.json",
                             "controls.json", "scroll_parts.json", "slider_parts.json"}) {
      Write(name, ReadFixture(name));
    }
    WritePictures(
        [this](const std::string& name, const std::string& bytes) { Write(name, bytes); });
  }
  // `expect` is handed on to Load; the loader test passes false for its broken files.
  std::unique_ptr<CStylePackage> LoadControls(bool expect = true) {
    return Load("controls.json", false, expect);
  }
};

// Gives null both for an unknown name and for a widget of another type, so the tests assert the
// result before using it. Members of a group are not found this way and need the group's
// FindChild.
template <typename T>
T* Widget(CStylePackage& package, const char* name) {
  return dynamic_cast<T*>(package.Find(CStringUTF8(name)));
}

// The colours of column `x` from the top, as runs of (colour, length).
std::vector<std::pair<uint32_t, int>> ColumnRuns(render::ILayer& layer, int x) {
  // The lengths add up to the layer's height, so comparing the runs checks the whole column, clear
  // pixels included (colour 0). Neighbouring pieces of one colour merge into a single run.
  std::vector<std::pair<uint32_t, int>> runs;
  for (int y = 0; y < layer.GetHeight(); ++y) {
    const uint32_t c = Pixel(layer, x, y);
    if (!runs.empty() && runs.back().first == c) {
      ++runs.back().second;
    } else {
      runs.emplace_back(c, 1);
    }
  }
  return runs;
}

// The same for row `y`, from left to right; the lengths add up to the layer's width.
std::vector<std::pair<uint32_t, int>> RowRuns(render::ILayer& layer, int y) {
  std::vector<std::pair<uint32_t, int>> runs;
  for (int x = 0; x < layer.GetWidth(); ++x) {
    const uint32_t c = Pixel(layer, x, y);
    if (!runs.empty() && runs.back().first == c) {
      ++runs.back().second;
    } else {
      runs.emplace_back(c, 1);
    }
  }
  return runs;
}

using Runs = std::vector<std::pair<uint32_t, int>>;

// ---- Numbers ----

TEST(NumberWidget, FormatsAsTable) {
  ControlsWorld world;
  auto package = world.LoadControls();
  ASSERT_TRUE(world.messages.empty()) << world.messages[0];
  CNumStyleObject* loaded = Widget<CNumStyleObject>(*package, "num");
  ASSERT_NE(loaded, nullptr);
  // `digit` is the number of cells. The table shows layout 0 filling from the left, 1 aligning to
  // the right and 2 leaving everything empty, while type 1 pads with zeros.
  struct Case {
    int digit, layout, type, value;
    std::vector<int> cells;  // the digit in each cell, -1 for an empty one
  };
  // The sign takes a cell and counts towards the padding: -5 in three cells is "-05", drawn as
  // blank, 0, 5. A number that is too long keeps its first characters, so 2147483647 in two cells
  // shows 2 and 1. The smallest int is written as a subtraction because 2147483648 does not fit an
  // int literal.
  const Case cases[] = {
      {3, 1, 0, 7, {-1, -1, 7}},
      {3, 1, 1, 7, {0, 0, 7}},
      {3, 0, 0, 7, {7, -1, -1}},
      {3, 0, 0, 1234, {1, 2, 3}},  // four digits, the last cut off
      {3, 2, 0, 7, {-1, -1, -1}},
      {2, 1, 0, -5, {-1, 5}},  // the minus sign leaves its cell empty
      {3, 1, 1, -5, {-1, 0, 5}},
      {2, 1, 0, 2147483647, {2, 1}},
      {4, 1, 1, -2147483647 - 1, {-1, 2, 1, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.digit << "/" << c.layout << "/" << c.type << "/" << c.value);
    // Takes the picture definition from the loaded widget and replaces the fields under test, so
    // each case sets up a new object without loading the package again.
    CNumStyleDesc desc;
    desc.definition = *loaded->GetDefinition();
    desc.digit = c.digit;
    desc.layout = c.layout;
    desc.type = c.type;
    desc.num = c.value;
    CNumStyleObject number;
    number.Setup(desc, false);
    render::ILayer* layer = number.GetPixelLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->GetWidth(), 4 * c.digit);
    ASSERT_EQ(layer->GetHeight(), 6);
    for (int k = 0; k < c.digit; ++k) {
      // Each cell is 4 x 6. An empty cell must be fully clear, not merely without a digit.
      ExpectFilled(
          *layer, 4 * k, 0, 4, 6,
          c.cells[static_cast<size_t>(k)] < 0 ? 0u : Digit(c.cells[static_cast<size_t>(k)]));
    }
  }
}

TEST(NumberWidget, RedrawsOnlyOnChange) {
  ControlsWorld world;
  auto package = world.LoadControls();
  CNumStyleObject* number = Widget<CNumStyleObject>(*package, "num");
  ASSERT_NE(number, nullptr);
  render::ILayer* layer = number->GetPixelLayer();
  ExpectFilled(*layer, 8, 0, 4, 6, Digit(7));
  // A red pixel serves as a marker: setting the value the widget already has must leave it, as a
  // redraw would wipe it. The change to 42 must then clear the first cell, marker included. The
  // layer pointer is used across both calls, so a redraw has to keep the same layer.
  layer->FillColor(0, 0, 1, 1, kRed, 1);
  number->SetValue(7);
  EXPECT_EQ(Pixel(*layer, 0, 0), kRed);
  number->SetValue(42);
  ExpectFilled(*layer, 0, 0, 4, 6, 0u);
  ExpectFilled(*layer, 4, 0, 4, 6, Digit(4));
  ExpectFilled(*layer, 8, 0, 4, 6, Digit(2));
}

// ---- Scroll bars ----

TEST(ScrollBarWidget, KnobLengthFollowsTheRange) {
  ControlsWorld world;
  auto package = world.LoadControls();
  ASSERT_TRUE(world.messages.empty()) << world.messages[0];
  CScrollBarStyleObject* bar = Widget<CScrollBarStyleObject>(*package, "sb");
  ASSERT_NE(bar, nullptr);
  struct Case {
    int range, position;
    Runs column;
  };
  // The knob is as long as the 300-row track less the range, but no shorter than its caps: range
  // 100 gives 200 = 10 + 180 + 10, and range 500 gives 20. A negative range counts as 0. Positions
  // are not held to the track; the knob is cut instead. At -15 the red cap and five blue rows are
  // above the top, and the largest int leaves the bare track without overflowing.
  const Case cases[] = {
      {0, 0, {{kRed, 10}, {kGreen, 280}, {kBlue, 10}}},
      {100, 0, {{kRed, 10}, {kGreen, 180}, {kBlue, 10}, {kTrack, 100}}},
      {100, 60, {{kTrack, 60}, {kRed, 10}, {kGreen, 180}, {kBlue, 10}, {kTrack, 40}}},
      {500, 0, {{kRed, 10}, {kBlue, 10}, {kTrack, 280}}},  // the two caps, no middle
      {500, 280, {{kTrack, 280}, {kRed, 10}, {kBlue, 10}}},
      {500, 290, {{kTrack, 290}, {kRed, 10}}},  // cut at the track's end
      {500, -15, {{kBlue, 5}, {kTrack, 295}}},
      {500, 2147483647, {{kTrack, 300}}},
      {-50, 0, {{kRed, 10}, {kGreen, 280}, {kBlue, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.range << " at " << c.position);
    // A new range has to be measured and the bar drawn again before Compose can show it. A new
    // position needs Compose alone.
    bar->SetRange(c.range);
    bar->MeasureParts();
    bar->DrawBar();
    bar->SetPosition(c.position);
    bar->Compose();
    EXPECT_EQ(ColumnRuns(*bar->GetPixelLayer(), 8), c.column);
  }
  // The last case had a negative range, where the ratio rests at 1. Range 560 leaves a 20-row knob
  // and 280 rows of travel, so each row stands for 560 / 280 = 2 units. The ratio follows from
  // MeasureParts, without a redraw.
  EXPECT_FLOAT_EQ(bar->GetScrollRatio(), 1.0f);
  bar->SetRange(560);
  bar->MeasureParts();
  EXPECT_FLOAT_EQ(bar->GetScrollRatio(), 2.0f);
}

TEST(ScrollBarWidget, DisableHideStatesAndAnchors) {
  ControlsWorld world;
  auto package = world.LoadControls();
  CScrollBarStyleObject* bar = Widget<CScrollBarStyleObject>(*package, "sb");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(package->Find(CStringUTF8("inner")), nullptr);  // a member is not top-level
  // The cast is unchecked, so the fixture must hold a group of this name.
  auto* group = static_cast<CGroupStyleObject*>(package->Find(CStringUTF8("grp")));
  auto* inner = dynamic_cast<CScrollBarStyleObject*>(group->FindChild(CStringUTF8("inner")));
  ASSERT_NE(inner, nullptr);
  // Disable-hide with nothing to scroll: nothing shows; with a range, the bar.
  inner->Compose();
  ExpectFilled(*inner->GetPixelLayer(), 0, 0, 16, 30, 0u);
  // The member's track is 30 rows, so range 5 leaves a knob of 25: two caps and 5 green rows, with
  // 5 rows of track below.
  inner->SetRange(5);
  inner->MeasureParts();
  inner->DrawBar();
  inner->Compose();
  EXPECT_EQ(ColumnRuns(*inner->GetPixelLayer(), 3),
            (Runs{{kRed, 10}, {kGreen, 5}, {kBlue, 10}, {kTrack, 5}}));

  // States: another frame, a missing one refused with the old kept.
  bar->SetState(1);
  bar->Compose();
  EXPECT_EQ(ColumnRuns(*bar->GetPixelLayer(), 0),
            (Runs{{kDarkRed, 10}, {kDarkGreen, 280}, {kDarkBlue, 10}}));
  // The refusal is a thrown CString that names the widget and the state. The state is still 1
  // afterwards, so the check must come before the new state is stored.
  try {
    bar->SetState(9);
    ADD_FAILURE() << "no throw";
  } catch (const CString& message) {
    EXPECT_EQ(message.str(), "sb の 9 は存在しません");
  }
  EXPECT_EQ(bar->GetState(), 1);

  // A knob 16 wide and 40 long at (100, 50).
  bar->SetPosition(100, 30);
  // The two-argument SetPosition above places the widget, while the one-argument call below moves
  // the knob. Range 260 gives 300 - 260 = 40 rows, and the knob's top is 30 + 20 = 50.
  bar->SetRange(260);
  bar->MeasureParts();
  bar->DrawBar();
  bar->SetPosition(20);
  EXPECT_EQ(bar->GetKnobLength(), 40);
  // Anchor 0 is the knob's centre, (100 + 8, 50 + 20). Anchor 1 is its top-left corner and 2 its
  // bottom-right, one past the last pixel; an unknown number gives (-1, -1).
  EXPECT_EQ(bar->GetAnchorPoint(0), (render::SpritePoint{108, 70}));
  EXPECT_EQ(bar->GetAnchorPoint(1), (render::SpritePoint{100, 50}));
  EXPECT_EQ(bar->GetAnchorPoint(2), (render::SpritePoint{116, 90}));
  EXPECT_EQ(bar->GetAnchorPoint(3), (render::SpritePoint{-1, -1}));
  EXPECT_EQ(bar->GetKnobRect(), (render::SpriteRect{100, 50, 116, 90}));
}

TEST(ScrollBarWidget, MendedEdges) {
  // Caps taller than the track: no free length, a full knob, and a new state
  // still reaches the screen; pieces outside the bar picture are cut.
  for (const char* parts :
       {R"({"top":{"x":0,"y":0,"w":16,"h":200},"loop":{"x":0,"y":10,"w":16,"h":10},)"
        R"("bottom":{"x":0,"y":20,"w":16,"h":200},)"
        R"("color":{"base":0,"over":0,"click":0,"disable":0,"corner":false}})",
        R"({"top":{"x":1000,"y":-500,"w":4000,"h":10},"loop":{"x":-70,"y":10,"w":16,"h":1},)"
        R"("bottom":{"x":0,"y":2000000000,"w":16,"h":10},)"
        R"("color":{"base":0,"over":0,"click":0,"disable":0,"corner":false}})"}) {
    SCOPED_TRACE(parts);
    ControlsWorld world;
    // Replaces the good parts file before the load, which must accept these sizes without a
    // message.
    world.Write("scroll_parts.json", parts);
    auto package = world.LoadControls();
    ASSERT_TRUE(world.messages.empty()) << world.messages[0];
    CScrollBarStyleObject* bar = Widget<CScrollBarStyleObject>(*package, "sb");
    ASSERT_NE(bar, nullptr);
    // No range, one that fits the track and one far beyond it: whatever the pieces ask for, the
    // knob length must stay between 0 and the track's 300 rows.
    for (int range : {0, 100, 5000}) {
      bar->SetRange(range);
      bar->MeasureParts();
      bar->DrawBar();
      EXPECT_GE(bar->GetKnobLength(), 0);
      EXPECT_LE(bar->GetKnobLength(), 300);
      bar->Compose();
    }
    bar->SetState(1);
    // The new state must mark the bar as dirty even when there is no free length, or the next draw
    // could keep the old frame.
    EXPECT_TRUE(bar->IsDirty());
    bar->Compose();
  }
  // The first case: the top cap covers the bar picture's 30 rows, then the
  // caps leave no room; after SetState(1) the dark frame shows.
  ControlsWorld world;
  // A second world with the tall caps alone, to compare exact pixels where the loop above checks
  // just the bounds. The cap asks for 200 rows, but the picture has 30, so the other 270 rows show
  // the track.
  world.Write("scroll_parts.json",
              R"({"top":{"x":0,"y":0,"w":16,"h":200},"loop":{"x":0,"y":10,"w":16,"h":10},)"
              R"("bottom":{"x":0,"y":20,"w":16,"h":200},)"
              R"("color":{"base":0,"over":0,"click":0,"disable":0,"corner":false}})");
  auto package = world.LoadControls();
  CScrollBarStyleObject* bar = Widget<CScrollBarStyleObject>(*package, "sb");
  ASSERT_NE(bar, nullptr);
  bar->Compose();
  EXPECT_EQ(ColumnRuns(*bar->GetPixelLayer(), 0),
            (Runs{{kRed, 10}, {kGreen, 10}, {kBlue, 10}, {kTrack, 270}}));
  bar->SetState(1);
  bar->Compose();
  EXPECT_EQ(ColumnRuns(*bar->GetPixelLayer(), 0),
            (Runs{{kDarkRed, 10}, {kDarkGreen, 10}, {kDarkBlue, 10}, {kTrack, 270}}));
}

TEST(ScrollBarWidget, IsHitWhereItIsDrawnInAnEditGroup) {
  ControlsWorld world;
  auto package = world.LoadControls();
  package->SetObjectsState(true);
  // The sliders and the number lie over the scroll bars: out of the way.
  for (const char* name : {"sl", "plain", "num"}) package->Find(CStringUTF8(name))->SetVisible(0);
  auto* group = static_cast<CGroupStyleObject*>(package->Find(CStringUTF8("grp")));
  auto* inner = dynamic_cast<CScrollBarStyleObject*>(group->FindChild(CStringUTF8("inner")));
  ASSERT_NE(inner, nullptr);
  inner->SetVisible(1);
  // The group's anchor is (20, 10): the member is drawn at (20..36, 10..40).
  EXPECT_EQ(package->HitTestName(25, 15).str(), "grp:inner");
  // (35, 39) is the last pixel inside, since the right and bottom edges do not belong to the
  // member. A hit on a member is reported as group, colon, member.
  EXPECT_EQ(package->HitTestName(35, 39).str(), "grp:inner");
  // Outside it: the top-level scroll bar (0..16, 0..300) or nothing.
  EXPECT_EQ(package->HitTestName(5, 5).str(), "sb");
  // x = 18 lies between the two bars: past the top-level one, which ends at 16, and before the
  // member at 20.
  EXPECT_EQ(package->HitTestName(18, 5).str(), "");
  // A widget with alpha 0 cannot be hit, and with the others hidden nothing else lies at this
  // point.
  inner->SetAlpha(0);
  EXPECT_EQ(package->HitTestName(25, 15).str(), "");
}

// ---- Sliders ----

TEST(SliderWidget, PercentRatioAndFrontBar) {
  ControlsWorld world;
  auto package = world.LoadControls();
  ASSERT_TRUE(world.messages.empty()) << world.messages[0];
  CSliderStyleObject* slider = Widget<CSliderStyleObject>(*package, "sl");
  CSliderStyleObject* plain = Widget<CSliderStyleObject>(*package, "plain");
  ASSERT_NE(slider, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(slider->GetTrackWidth(), 200);
  EXPECT_EQ(plain->GetTrackWidth(), 100);
  // Without a front picture there is no front layer at all, so code that uses the layer has to
  // allow for null.
  EXPECT_EQ(plain->GetFrontBar(), nullptr);

  // `percent` chooses the setter: `value` goes to SetPercent, otherwise `ratio` goes to SetRatio,
  // and the other field is ignored.
  struct Case {
    const char* label;
    bool percent;
    int value;  // percent
    float ratio;
    bool reversed;
    int position;
    Runs front;  // row 0 of the front bar
  };
  // The track is 200 wide and the front bar 100, so 0.55 gives position 110 but 55 pixels of
  // front: 10 + 35 + 5 + 5. At 0.15 the length is 15, too short for both caps, so the left cap
  // stays whole and the right one keeps its last 5 pixels. Reversed, the bar grows from the right:
  // 0.333 leaves 34 clear pixels and then a bar of 66. Values outside 0 to 1 are held at the ends.
  const Case cases[] = {
      {"50%",
       true,
       50,
       0,
       false,
       100,
       {{kLeft, 10}, {kLoop, 30}, {kRight1, 5}, {kRight2, 5}, {0u, 50}}},
      {"0%", true, 0, 0, false, 0, {{0u, 100}}},
      {"250% held at 100",
       true,
       250,
       0,
       false,
       200,
       {{kLeft, 10}, {kLoop, 80}, {kRight1, 5}, {kRight2, 5}}},
      {"-5% held at 0", true, -5, 0, false, 0, {{0u, 100}}},
      {"0.55",
       false,
       0,
       0.55f,
       false,
       110,
       {{kLeft, 10}, {kLoop, 35}, {kRight1, 5}, {kRight2, 5}, {0u, 45}}},
      {"0.15", false, 0, 0.15f, false, 30, {{kLeft, 10}, {kRight2, 5}, {0u, 85}}},
      {"0.333 reversed",
       false,
       0,
       0.333f,
       true,
       67,
       {{0u, 34}, {kLeft, 10}, {kLoop, 46}, {kRight1, 5}, {kRight2, 5}}},
      {"1.5 held at 1",
       false,
       0,
       1.5f,
       false,
       200,
       {{kLeft, 10}, {kLoop, 80}, {kRight1, 5}, {kRight2, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The direction is set before the value, so the position is worked out for the right
    // direction.
    slider->SetReversed(c.reversed);
    if (c.percent) {
      slider->SetPercent(c.value);
    } else {
      slider->SetRatio(c.ratio);
    }
    EXPECT_EQ(slider->GetSliderPosition(), c.position);
    EXPECT_EQ(RowRuns(*slider->GetFrontBar(), 0), c.front);
  }
  // The two directions round differently. Forward, 33.3 is cut to 33. Reversed, the far side of
  // 66.7 is cut to 66, which leaves 100 - 66 = 34.
  plain->SetRatio(0.333f);
  EXPECT_EQ(plain->GetSliderPosition(), 33);
  plain->SetReversed(true);
  plain->SetRatio(0.333f);
  EXPECT_EQ(plain->GetSliderPosition(), 34);
}

TEST(SliderWidget, ComposesTrackFrontAndButton) {
  ControlsWorld world;
  auto package = world.LoadControls();
  CSliderStyleObject* slider = Widget<CSliderStyleObject>(*package, "sl");
  ASSERT_NE(slider, nullptr);
  slider->SetPercent(50);
  slider->Compose();
  // The reference is read again after the second Compose below, so composing has to reuse the
  // layer.
  render::ILayer& got = *slider->GetPixelLayer();
  ASSERT_EQ(got.GetWidth(), 220);
  ASSERT_EQ(got.GetHeight(), 16);
  // The track at (4, 2), the front bar over it, the button at (4 + 1 + 100, 2 - 1).
  EXPECT_EQ(RowRuns(got, 5), (Runs{{0u, 4},
                                   {kLeft, 10},
                                   {kLoop, 30},
                                   {kRight1, 5},
                                   {kRight2, 5},
                                   {kSTrack, 51},
                                   {kKnob0, 8},
                                   {kSTrack, 91},
                                   {0u, 16}}));
  // The button covers rows 1 to 12 of the 16. At x = 30 the front bar, 12 rows high, hides the
  // 10-row track completely.
  EXPECT_EQ(ColumnRuns(got, 106), (Runs{{0u, 1}, {kKnob0, 12}, {0u, 3}}));
  EXPECT_EQ(ColumnRuns(got, 30), (Runs{{0u, 2}, {kLoop, 12}, {0u, 2}}));
  // Anchors: the absolute position moved by the position only.
  slider->SetPosition(10, 20);
  EXPECT_EQ(slider->GetAnchorPoint(1), (render::SpritePoint{110, 20}));
  EXPECT_EQ(slider->GetAnchorPoint(0), (render::SpritePoint{114, 26}));
  EXPECT_EQ(slider->GetAnchorPoint(2), (render::SpritePoint{118, 32}));
  // State 1 picks another button frame; the button stays where it was, so the same pixel must
  // change colour.
  slider->SetState(1);
  slider->Compose();
  EXPECT_EQ(Pixel(got, 106, 5), kKnob1);
}

TEST(SliderWidget, AMissingButtonIsAskedOnceThenLeftOut) {
  ControlsWorld world;
  auto package = world.LoadControls();
  CSliderStyleObject* slider = Widget<CSliderStyleObject>(*package, "sl");
  ASSERT_NE(slider, nullptr);
  slider->SetVisible(1);
  // Unlike the scroll bar, the slider accepts a state with no picture and reports it as a message.
  // With no button there is nothing to anchor to, so the anchor is (-1, -1).
  slider->SetState(7);
  EXPECT_EQ(slider->GetAnchorPoint(0), (render::SpritePoint{-1, -1}));
  render::CDIB target;
  target.Create(kW, kH, 0);
  // Ten draws must leave one message, so the failed lookup has to be remembered. Asking again on
  // each draw would repeat the message every frame.
  for (int i = 0; i < 10; ++i) slider->DrawWith(&target, 0, 0, 1.0f, nullptr);
  EXPECT_EQ(world.messages, std::vector<std::string>{"スライダー sl のボタン 7 はありません"});
  // At position 0 the button would cover (5, 5): the track's 4 plus the start offset of 1. With
  // the button left out the track shows there, and the slider itself is still drawn.
  EXPECT_EQ(Pixel(*slider->GetPixelLayer(), 5, 5), kSTrack);
  // Going back to a frame that exists brings the button back, without another message.
  slider->SetState(0);
  slider->DrawWith(&target, 0, 0, 1.0f, nullptr);
  EXPECT_EQ(Pixel(*slider->GetPixelLayer(), 5, 5), kKnob0);
  EXPECT_EQ(world.messages.size(), 1u);
}

// ---- The loader ----

TEST(ValueWidgetLoader, EveryBrokenControlIsReported) {
  const std::string package = ReadFixture("controls.json");
  const std::string scroll = ReadFixture("scroll_parts.json");
  const std::string slider = ReadFixture("slider_parts.json");
  // `text` replaces the contents of `file`, and `message` is the one report expected. An empty
  // message stands for a JSON syntax error.
  struct Case {
    std::string label, file, text, message;
  };
  std::vector<Case> cases;
  // Breaks one spot of a parts file. The label shows the edit, so a failing case can be found
  // without counting.
  auto parts_case = [&](const std::string& file, const std::string& base, const std::string& from,
                        const std::string& to, const std::string& message) {
    cases.push_back({file + ": " + from + " -> " + to, file, Replace(base, from, to), message});
  };
  // The scroll bar's parts: each piece in checking order, then "color".
  for (const char* piece : {"top", "bottom", "loop"}) {
    const std::string q = std::string("「") + piece + "」";
    const std::string key = std::string("\"") + piece + "\":";
    // Renaming the key keeps the file valid JSON while the piece goes missing.
    parts_case("scroll_parts.json", scroll, key,
               "\"x" + std::string(piece) + "\":", q + "オブジェクトが存在しません");
    {
      // Takes the piece from its key to the first closing brace, which works because a piece holds
      // no nested object.
      const size_t at = scroll.find(key);
      const std::string whole = scroll.substr(at, scroll.find('}', at) + 1 - at);
      parts_case("scroll_parts.json", scroll, whole, key + "5",
                 q + "がオブジェクトではありません。");
    }
    for (const char* member : {"x", "y", "w", "h"}) {
      const std::string at = key + "{";
      const size_t start = scroll.find(at) + at.size();
      const size_t end = scroll.find('}', start);
      std::string body = scroll.substr(start, end - start);
      std::string dropped = body;
      const size_t m = dropped.find(std::string("\"") + member + "\":");
      const size_t comma = dropped.find(',', m);
      // Both broken bodies start from the same text, so the offsets `m` and `comma` are valid for
      // each. `typed` gets 1.5, because a number with a fraction is not an accepted integer.
      std::string typed = dropped;
      typed.replace(m, (comma == std::string::npos ? dropped.size() : comma) - m,
                    std::string("\"") + member + "\":1.5");
      // Erasing a member also takes the comma after it. The last member has none, so the comma
      // before it is left at the end and is removed next: without "h", the body must end at "w":16
      // to stay valid JSON.
      dropped.erase(m, comma == std::string::npos ? std::string::npos : comma - m + 1);
      if (!dropped.empty() && dropped.back() == ',') dropped.pop_back();
      // The search text includes the key as well as the body, so the edit cannot land in another
      // piece with equal members.
      parts_case("scroll_parts.json", scroll, at + body, at + dropped,
                 q + "「" + member + "」が存在しません");
      parts_case("scroll_parts.json", scroll, at + body, at + typed,
                 q + "「" + member + "」オブジェクトの型が違います");
    }
  }
  // The text up to "bottom" picks the middle piece's height, not another 10. The pattern contains
  // the fixture's line break, so laying out that file differently makes it miss.
  parts_case("scroll_parts.json", scroll,
             R"("h":10},)"
             "\n"
             R"( "bottom")",
             R"("h":0},)"
             "\n"
             R"( "bottom")",
             "「loop」「h」の値が正しくありません");
  parts_case("scroll_parts.json", scroll, R"("w":16,"h":10},"loop")", R"("w":-1,"h":10},"loop")",
             "「top」「w」の値が正しくありません");
  parts_case("scroll_parts.json", scroll, R"("color":)", R"("colour":)",
             "「color」オブジェクトが存在しません");
  parts_case("scroll_parts.json", scroll,
             R"("color":{"base":0,"over":0,"click":0,"disable":0,"corner":false})",
             R"("color":true)", "「color」がオブジェクトではありません。");
  // Each colour must be there and must be a number; the string "0" is a type error and is not
  // converted.
  for (const char* member : {"base", "over", "click", "disable"}) {
    const std::string from = std::string("\"") + member + "\":0";
    parts_case("scroll_parts.json", scroll, from, std::string("\"x") + member + "\":0",
               std::string("「color」「") + member + "」が存在しません");
    parts_case("scroll_parts.json", scroll, from, std::string("\"") + member + "\":\"0\"",
               std::string("「color」「") + member + "」オブジェクトの型が違います");
  }
  // "corner" takes a real boolean: 0 is refused here, and null in the slider's file further down.
  parts_case("scroll_parts.json", scroll, R"("corner":false)", R"("korner":false)",
             "「color」「corner」が存在しません");
  parts_case("scroll_parts.json", scroll, R"("corner":false)", R"("corner":0)",
             "「color」「corner」オブジェクトの型が違います");
  // The slider's parts.
  parts_case("slider_parts.json", slider, R"("object":)", R"("objet":)",
             "「object」オブジェクトが存在しません");
  parts_case("slider_parts.json", slider, R"("object":{"name":"front","sub":-1})", R"("object":3)",
             "「object」がオブジェクトではありません。");
  parts_case("slider_parts.json", slider, R"("name":"front",)", "",
             "「name」オブジェクトが存在しません");
  // A "name" or "sub" of the wrong type is reported in the words used for something that is not an
  // object. The members inside a piece have a separate message for a wrong type.
  parts_case("slider_parts.json", slider, R"("name":"front")", R"("name":1)",
             "「name」がオブジェクトではありません。");
  parts_case("slider_parts.json", slider, R"(,"sub":-1)", "", "「sub」オブジェクトが存在しません");
  parts_case("slider_parts.json", slider, R"("sub":-1)", R"("sub":"-1")",
             "「sub」がオブジェクトではありません。");
  for (const char* piece : {"left", "right", "loop"}) {
    const std::string q = std::string("「") + piece + "」";
    const std::string key = std::string("\"") + piece + "\":{\"x\":";
    parts_case("slider_parts.json", slider, key,
               "\"x" + std::string(piece) + "\":{\"x\":", q + "オブジェクトが存在しません");
    {
      const size_t at = slider.find(key);
      const std::string whole = slider.substr(at, slider.find('}', at) + 1 - at);
      parts_case("slider_parts.json", slider, whole, "\"" + std::string(piece) + "\":[]",
                 q + "がオブジェクトではありません。");
    }
    parts_case("slider_parts.json", slider, key,
               "\"" + std::string(piece) + "\":{\"xx\":", q + "「x」が存在しません");
    // The old number moves to an unused key "xx", so the file stays valid JSON and "x" alone is
    // wrong.
    parts_case("slider_parts.json", slider, key,
               "\"" + std::string(piece) + "\":{\"x\":true,\"xx\":",
               q + "「x」オブジェクトの型が違います");
  }
  // The repeated middle piece may not have size 0 along the bar: that is the width here and the
  // height for the scroll bar.
  parts_case("slider_parts.json", slider, R"("loop":{"x":10,"y":0,"w":30)",
             R"("loop":{"x":10,"y":0,"w":0)", "「loop」「w」の値が正しくありません");
  parts_case("slider_parts.json", slider, R"("color":{"base":0)", R"("color":{"bass":0)",
             "「color」「base」が存在しません");
  parts_case("slider_parts.json", slider, R"("corner":false)", R"("corner":null)",
             "「color」「corner」オブジェクトの型が違います");
  // The builders' own keys and pictures.
  auto package_case = [&](const std::string& from, const std::string& to,
                          const std::string& message) {
    // Breaks the package file itself, while the parts files and pictures stay as the world wrote
    // them.
    cases.push_back({from + " -> " + to, "controls.json", Replace(package, from, to), message});
  };
  package_case(R"("digit":3,)", "", "num に digit オブジェクトがありません。");
  package_case(R"("type":0,"layout":1,)", R"("layout":1,)",
               "num に type オブジェクトがありません。");
  // The builders report a value of the wrong type as if it were missing, so a text "7" gives the
  // same message as no "num" at all.
  package_case(R"("num":7)", R"("num":"7")", "num に num オブジェクトがありません。");
  // At 4 pixels a digit this asks for a layer 400000 wide. The creation fails with a general
  // message that does not name the widget, as does the rect 200000 wide further down.
  package_case(R"("digit":3,)", R"("digit":100000,)", "スタイルオブジェクトの作成に失敗しました。");
  package_case(R"("type":2,"sub":0,"object":"digits")", R"("type":1,"sub":0,"object":"track")",
               "num の 0 は存在しません");
  package_case(R"("bar_name":"bar","bar_no":0,"disable_hide":false)",
               R"("bar_name":"track","bar_no":0,"disable_hide":false)",
               "sb のオブジェクト track オブジェクトがありません。");
  package_case(R"("bar_no":0,"disable_hide":false)", R"("bar_no":9,"disable_hide":false)",
               "sb の 9 は存在しません");
  package_case(R"("disable_hide":false,)", "", "sb に disable_hide オブジェクトがありません。");
  package_case(R"("disable_hide":false,"style":"scroll_parts.json")",
               R"("disable_hide":false,"style":"gone.json")", "gone.json が見つかりません。");
  package_case(R"("button_name":"knob","button_no":0,"front":true)",
               R"("button_name":"nob","button_no":0,"front":true)",
               "sl のオブジェクト nob オブジェクトがありません。");
  // A missing coordinate is named by its path, start.y. When "start" is not an object at all, as
  // in the next case, the message names "start" itself.
  package_case(R"("start":{"x":1,"y":-1})", R"("start":{"x":1})",
               "sl に start.y オブジェクトがありません。");
  package_case(R"("start":{"x":1,"y":-1})", R"("start":[1,-1])",
               "sl に start オブジェクトがありません。");
  package_case(R"("end":{"x":200,"y":0})", R"("end":{"y":0})",
               "sl に end.x オブジェクトがありません。");
  package_case(R"("right":220,)", R"("right":"220",)",
               "sl に rect.right オブジェクトがありません。");
  package_case(R"("rect":{"left":0,"top":0,"right":220,"bottom":16},"style")",
               R"("rect":{"left":0,"top":0,"right":220,"bottom":16},"styl")",
               "sl に style オブジェクトがありません。");
  package_case(R"("right":220,)", R"("right":200000,)",
               "スタイルオブジェクトの作成に失敗しました。");
  // The name "knob" fails here with the fixture's "sub" of -1, as no object of that name exists.
  // With "sub" 5 in the next case the same name gets as far as the frame lookup, and the frame is
  // what is reported.
  cases.push_back({"front picture unknown", "slider_parts.json",
                   Replace(slider, R"("name":"front")", R"("name":"knob")"),
                   "sl のオブジェクト knob オブジェクトがありません。"});
  cases.push_back({"front frame missing", "slider_parts.json",
                   Replace(slider, R"("name":"front","sub":-1)", R"("name":"knob","sub":5)"),
                   "sl の 5 は存在しません"});
  cases.push_back({"parts not JSON", "scroll_parts.json", "{\"top\":", ""});

  // Each case gets a world of its own, so neither messages nor files carry over from the case
  // before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ControlsWorld world;
    world.Write(c.file, c.text);
    auto loaded = world.LoadControls(false);
    // Exactly one message is expected: the loader must stop at the first fault and not add others
    // that follow from it. The check also guards messages[0] below.
    ASSERT_EQ(world.messages.size(), 1u);
    if (c.message.empty()) {
      // A syntax error is compared by its beginning, the file name and the heading, because the
      // details after that come from the parser. rfind with position 0 tests for a prefix.
      EXPECT_EQ(world.messages[0].rfind(c.file + "\nJSON 構文エラー\n", 0), 0u)
          << world.messages[0];
    } else {
      EXPECT_EQ(world.messages[0], c.message);
    }
  }
}

}  // namespace
