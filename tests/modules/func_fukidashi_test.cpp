// Module 52 (speech balloons) on the headless rig, with a 64 x 32 frame picture
// in an image archive and a spy text area that records what the module asks
// of the text; the last tests use the real text-area widget.
#include "modules/func_fukidashi.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>

#include "core/base/exceptions.h"
#include "render/fukidashi_sprite.h"
#include "render/sprite_anime_step.h"
#include "tests/modules/module_rig.h"
#include "tests/render/image_test_support.h"
#include "tests/support/png_files.h"
#include "ui/text_area.h"
#include "ui/text_style_desc.h"

namespace {

using modules::testing::Call;
using modules::testing::Keep;
using modules::testing::Rig;
using render::CFukidashiSprite;

// Shown when a function gets something other than a live balloon: a sprite, a container, a plain
// number or the value of a released balloon.
constexpr const char* kBalloon = "吹き出しオブジェクトを渡してください";

// What the spy text areas were asked, in order.
struct SpyLog {
  // Holds the module's requests alone. What the balloon sprite sets goes to the fields below,
  // which keep the last value.
  std::vector<std::string> calls;
  render::TextAreaSettings settings;
  render::SpriteRect rect;
  render::SpritePoint position;
  // -1 means that no opacity has been set yet.
  int alpha = -1;
  CStringUTF8 shown;
};

// One object plays both roles: the balloon sprite drives it as ITextArea, the module as
// IFukidashiText. The log is shared because the spy can be destroyed with its balloon while the
// test still has to read what was recorded.
class SpyText final : public render::ITextArea, public modules::IFukidashiText {
 public:
  explicit SpyText(std::shared_ptr<SpyLog> log) : m_log(std::move(log)) {}
  // The balloon's side.
  bool Setup(const render::TextAreaSettings& settings, int /*mode*/) override {
    m_log->settings = settings;
    return true;
  }
  // Geometry is stored but not added to the calls, so moves and rescaling don't disturb the call
  // lists the tests compare.
  void SetTextRect(int left, int top, int right, int bottom, int /*redraw*/) override {
    m_log->rect = {left, top, right, bottom};
  }
  void SetPosition(int x, int y) override { m_log->position = {x, y}; }
  void SetPositionXY(float x, float y) override {
    m_log->position = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
  }
  void SetAlpha(int alpha) override { m_log->alpha = alpha; }
  void SetAngle(float /*degrees*/) override {}
  void SetPriority(int /*priority*/) override {}
  void SetShowState(int /*mode*/) override {}
  void Unlist() override {}
  void Draw(const render::SpriteDrawTarget& /*target*/, int, int, float) override {}
  void DrawWith(render::ILayer*, int, int, float, const render::SpriteRect*) override {}
  // The module's side.
  void SetText(const CStringUTF8& text) override { Log("SetText " + text.str()); }
  void AddText(const CStringUTF8& text) override { Log("AddText " + text.str()); }
  void SetSecondText(const CStringUTF8& text) override {
    // Kept as well as logged, so that GetSecondText can give back what sub-command 2 stored and
    // sub-command 4 extended. SetText and AddText leave it alone.
    m_log->shown = text;
    Log("SetSecondText " + text.str());
  }
  void AppendSecondText(const CStringUTF8& text) override {
    m_log->shown += text;
    Log("AppendSecondText " + text.str());
  }
  CStringUTF8 GetSecondText() const override { return m_log->shown; }
  void SetFontSize(int32_t size) override { Log("SetFontSize " + std::to_string(size)); }
  // Answers with the layout given at creation. The module's line bound depends on it: with layout
  // 1 a bound of 2 is passed on as 0.
  int32_t GetLayout() const override { return BalloonTextStyle(m_log->settings).layout; }
  void SetLineBound(int32_t bound) override { Log("SetLineBound " + std::to_string(bound)); }
  void SetBold(bool on) override { Log(on ? "SetBold 1" : "SetBold 0"); }
  void SetBorder(bool on) override { Log(on ? "SetBorder 1" : "SetBorder 0"); }
  void SetCellSize(int32_t w, int32_t h) override {
    Log("SetCellSize " + std::to_string(w) + " " + std::to_string(h));
  }
  void SetFrontColor(uint32_t colour) override { Log("SetFrontColor " + Hex(colour)); }
  void SetBorderColor(uint32_t colour) override { Log("SetBorderColor " + Hex(colour)); }
  void RestartReveal() override { Log("RestartReveal"); }

 private:
  static std::string Hex(uint32_t v) {
    // Eight hex digits and the terminator need 9 bytes, so 16 leaves room.
    char out[16];
    std::snprintf(out, sizeof out, "%08X", v);
    return out;
  }
  void Log(const std::string& call) { m_log->calls.push_back(call); }
  std::shared_ptr<SpyLog> m_log;
};

// Creation arguments after mode and number: the frame, then
// x, y, scale, priority, face, size, cell w, cell h, ruby, ruby size, bold,
// border, layout, front, border colour, line bound, vertical, offset x, y.
std::string Create(int number, const std::string& frame = "frame.png", int scale = 200,
                   const std::string& flags = "0 0 0 0 0") {
  // flags: ruby, bold, border, layout, vertical
  std::istringstream in(flags);
  // The flags come as one string so that a test can vary them alone. They are not neighbours in
  // the call: the ruby size stands between ruby and bold, and the colours and line bound between
  // layout and vertical.
  std::string ruby, bold, border, layout, vertical;
  in >> ruby >> bold >> border >> layout >> vertical;
  // The fixed values are the base of the numbers checked below: position (10, 6), priority 20,
  // cell 18 x 20, ruby size 8, line bound 2 and text offset (3, 4).
  return Call(52, 0,
              {"0",
               std::to_string(number),
               "\"" + frame + "\"",
               "10",
               "6",
               std::to_string(scale),
               "20",
               "\"IPAGothic\"",
               "16",
               "18",
               "20",
               ruby,
               "8",
               bold,
               border,
               layout,
               "0x00112233",
               "0x00445566",
               "2",
               vertical,
               "3",
               "4"});
}

// The value of balloon `n` kept in script local `local`.
std::string Value(int n, int local) { return Call(52, 1, {std::to_string(n)}) + Keep(local); }

// Sets up the process-wide archive and text-area factory around a rig. The spies made during a
// test write to one log, so after several creations the settings and geometry are those of the
// last balloon touched.
class BalloonModule : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::raster::Image frame(64, 32, 0xFF3080C0u);
    ASSERT_TRUE(test_support::WritePng(images.folder.path() / "frame.png", frame));
    images.Open({"png"});
    render::SetImageArchive(&images.archive);
    // The lambda holds its own share of the log, so a spy made later still writes to the log this
    // fixture reads.
    CFukidashiSprite::SetDefaultTextAreaFactory(
        [log = log] { return std::make_unique<SpyText>(log); });
  }
  void TearDown() override {
    // The balloons go first, while the archive and factory they were made with are still in place.
    // Both hooks must then be reset, because they outlive the test while the archive and log
    // belong to the fixture.
    rig.host.balloons.clear();
    CFukidashiSprite::SetDefaultTextAreaFactory({});
    render::SetImageArchive(nullptr);
  }
  CFukidashiSprite* Balloon(int n) {
    // Gives null when the number isn't filed, which the missing-picture test relies on.
    return dynamic_cast<CFukidashiSprite*>(modules::FindRegistered(rig.host.balloons, n));
  }

  Rig rig;
  image_test::GameFolder images;
  std::shared_ptr<SpyLog> log = std::make_shared<SpyLog>();
};

// Balloon 1 (value in local 0), sprite 1, container 1, and in local 1 the
// value of balloon 9, released.
const std::string kScene = Create(1) + Value(1, 0) +
                           "call 32 0 0 1 10 2 0\n"
                           "call 33 0 0 1 0 0 8 8 30 0 0\n" +
                           Create(9) + Value(9, 1) + "call 52 0 1 9\n";

// Arguments for function 2: the object, twelve property places holding 1 to 12, and the last flag,
// where 0 reads the properties and 1 sets them.
std::vector<std::string> Twelve(const std::string& first, const std::string& set) {
  std::vector<std::string> args{first};
  for (int i = 0; i < 12; ++i) args.push_back(std::to_string(i + 1));
  args.push_back(set);
  return args;
}

// The sub-command's own arguments, by sub.
std::vector<std::string> SubArguments(int sub) {
  switch (sub) {
    case 0:
    case 1:
    case 2:
    case 4:
      return {"\"text\""};
    case 3:
    case 13:
      return {};
    case 9:
    case 12:
      return {"5", "6"};
    // Subs 5 to 8, 10 and 11 take one number.
    default:
      return {"7"};
  }
}

// A call must take exactly its own arguments off the stack, even when it refuses the object or
// doesn't know the function. Otherwise the rest of a script would work on shifted values.
TEST_F(BalloonModule, EveryCallLeavesTheStackBalanced) {
  struct Row {
    int function;
    std::vector<std::string> args;
    int pushed;           // results left above the marker
    const char* message;  // the one message shown, or null
  };
  // The first row creates number 1 again: it still has to consume the full argument list before it
  // reports the duplicate. Releasing or asking for the unfiled 77 shows nothing, as do unknown
  // mode 5 and functions 12 and 99.
  std::vector<Row> rows = {
      {0,
       {"0",  "1",    "\"frame.png\"",
        "0",  "0",    "100",
        "1",  "\"\"", "16",
        "16", "16",   "0",
        "8",  "0",    "0",
        "0",  "0",    "0",
        "0",  "0",    "0",
        "0"},
       0,
       "吹き出し 1 は既に登録されています"},
      {0, {"1", "1"}, 0, nullptr},
      {0, {"1", "77"}, 0, nullptr},
      {0, {"2", "1"}, 1, nullptr},
      {0, {"2", "77"}, 1, nullptr},
      {0, {"5", "1"}, 0, nullptr},
      {1, {"1"}, 1, nullptr},
      {2, Twelve("L0", "0"), 0, nullptr},
      {2, Twelve("L0", "1"), 0, nullptr},
      {2, Twelve("S1", "1"), 0, kBalloon},
      {2, Twelve("L1", "0"), 0, kBalloon},
      {12, {}, 0, nullptr},
      {99, {}, 0, nullptr},
  };
  // 3-9 and 11 with the balloon, then each wrong value.
  const std::vector<std::vector<std::string>> own = {{"1"}, {"5"}, {"7", "8"}, {"50"}, {},
                                                     {},    {},    {},         {"40"}};
  for (int f = 3; f <= 11; ++f) {
    // Function 10 takes its sub-command before the object, so it has its own loop below. Its empty
    // entry in the list above keeps the index f - 3 right for function 11, which lands on the
    // ninth entry.
    if (f == 10) continue;
    // Functions 7 and 8 leave a number even for a wrong object, so a script that reads the result
    // never finds the stack short.
    const int pushed = f == 7 || f == 8 ? 1 : 0;
    // In order: the live balloon, a sprite, a container, a plain number, and the value of a
    // balloon already released.
    for (const char* object : {"L0", "S1", "C1", "5", "L1"}) {
      std::vector<std::string> args{object};
      for (const std::string& a : own[static_cast<size_t>(f - 3)]) args.push_back(a);
      rows.push_back({f, args, pushed, std::string(object) == "L0" ? nullptr : kBalloon});
    }
  }
  // Function 10: every sub with the balloon and with each wrong value.
  for (int sub = 0; sub <= 13; ++sub) {
    // 14 sub-commands with 5 objects give 70 rows. Sub 3 is the one that leaves a result.
    for (const char* object : {"L0", "S1", "C1", "5", "L1"}) {
      std::vector<std::string> args{std::to_string(sub), object};
      for (const std::string& a : SubArguments(sub)) args.push_back(a);
      rows.push_back(
          {10, args, sub == 3 ? 1 : 0, std::string(object) == "L0" ? nullptr : kBalloon});
    }
  }
  for (const Row& row : rows) {
    const std::string call = Call(52, row.function, row.args);
    SCOPED_TRACE(call);
    rig.host.messages.clear();
    // The marker is pushed after the scene and before the call. Too many pops would remove 7777,
    // and too few would leave arguments above it.
    rig.Run(kScene + "push 7777\n" + call);
    // An assertion, because the checks below index the stack: a row with one result needs exactly
    // two entries.
    ASSERT_EQ(rig.stack().size(), static_cast<size_t>(row.pushed) + 1);
    EXPECT_EQ(rig.stack()[0].GetInt(), 7777);
    if (row.pushed == 1) {
      // Of the rows that leave a result, function 10 must give a text, function 1 a sprite value
      // and the others an integer.
      const bool text = row.function == 10;
      const bool sprite = row.function == 1;
      EXPECT_EQ(rig.stack()[1].GetTypeDeref(), text     ? CScriptValue::kTypeText
                                               : sprite ? CScriptValue::kTypeSprite
                                                        : CScriptValue::kTypeInt);
      if (row.message != nullptr) {  // the neutral result
        EXPECT_EQ(text ? rig.stack()[1].GetText().str() : std::to_string(rig.stack()[1].GetInt()),
                  text ? "" : "0");
      }
    }
    if (row.message == nullptr) {
      EXPECT_TRUE(rig.Messages().empty()) << rig.Messages()[0];
    } else {
      EXPECT_EQ(rig.Messages(), std::vector<std::string>{row.message});
    }
    // The next row builds the scene again with the same numbers. A balloon 1 left here would make
    // its creation report a duplicate and spoil the message check.
    rig.stack().clear();
    rig.host.balloons.clear();
    rig.host.sprites.clear();
    rig.host.containers.clear();
  }
}

TEST_F(BalloonModule, CreationPlacesTheTextOverTheScaledFrameHiddenUntilShown) {
  rig.Run(Create(1));
  CFukidashiSprite* b = Balloon(1);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(b->GetFrame(), nullptr);
  EXPECT_FALSE(b->IsVisible());
  EXPECT_EQ(b->GetLayerKind(), 6);
  EXPECT_EQ(b->GetPriority(), 20);
  // Creation priority 20 plus 1.
  EXPECT_EQ(log->settings.priority, 21);  // the text above the frame
  // 64 x 32 at 200 %: 128 x 64 at (10, 6) moved by (3, 4).
  EXPECT_EQ(log->rect.left, 13);
  EXPECT_EQ(log->rect.top, 10);
  EXPECT_EQ(log->rect.right, 141);
  EXPECT_EQ(log->rect.bottom, 74);
  EXPECT_EQ(log->position.x, 13);
  EXPECT_EQ(log->position.y, 10);
  EXPECT_FLOAT_EQ(b->GetFrame()->GetScale().x, 2.0f);
  EXPECT_FLOAT_EQ(b->GetFrame()->GetScale().y, 2.0f);
  const CTextStyleDesc desc = BalloonTextStyle(log->settings);
  EXPECT_EQ(desc.face.str(), "IPAGothic");
  EXPECT_EQ(desc.font_size, 16);
  EXPECT_EQ(desc.cell_width, 18);
  EXPECT_EQ(desc.cell_height, 20);
  EXPECT_EQ(desc.ruby_font_size, 8);
  // The creation colours reach the description as given, with a top byte of 0. Sub-commands 10 and
  // 11 set that byte to FF instead.
  EXPECT_EQ(desc.front_color, 0x00112233u);
  EXPECT_EQ(desc.border_color, 0x00445566u);
  EXPECT_EQ(desc.line_bound, 2);
  EXPECT_TRUE(desc.string.str().empty());
  // 255 is the starting factor, the full opacity that alpha steps multiply until function 11
  // changes it.
  EXPECT_FLOAT_EQ(b->GetFrameOpacityFactor(), 255.0f);

  // Shown by function 3; a move keeps the text offset.
  rig.Run(Value(1, 0) + Call(52, 3, {"L0", "1"}) + Call(52, 7, {"L0"}) +
          Call(52, 5, {"L0", "40", "30"}));
  ASSERT_EQ(rig.stack().size(), 1u);
  // Function 7 ran after function 3 had shown the balloon, so it answers 1. It is the one call of
  // the three that leaves a result.
  EXPECT_EQ(rig.stack()[0].GetInt(), 1);
  EXPECT_TRUE(b->IsVisible());
  EXPECT_EQ(b->GetPosition().x, 40);
  // 40 + 3 = 43 and 30 + 4 = 34.
  EXPECT_EQ(log->position.x, 43);
  EXPECT_EQ(log->position.y, 34);
  EXPECT_TRUE(rig.Messages().empty());
}

// The flags at creation differ from sub-commands 7 and 8, which take any non-zero value as on: a 2
// leaves bold off here but turns it on there.
TEST_F(BalloonModule, OnlyExactlyOneTurnsBoldBorderAndVerticalOnAnyNonZeroRuby) {
  struct Row {
    const char* flags;  // ruby, bold, border, layout, vertical
    bool ruby, bold, border, vertical;
  };
  const Row rows[] = {
      {"0 2 1 0 2", false, false, true, false},
      {"2 1 2 0 1", true, true, false, true},
      {"-1 0 0 0 0", true, false, false, false},
      {"1 -1 1 0 3", true, false, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.flags);
    rig.Run(Create(1, "frame.png", 100, row.flags));
    const CTextStyleDesc desc = BalloonTextStyle(log->settings);
    EXPECT_EQ(desc.ruby, row.ruby);
    EXPECT_EQ(desc.bold, row.bold);
    EXPECT_EQ(desc.border, row.border);
    EXPECT_EQ(desc.vertical, row.vertical);
    // Frees number 1 for the next row's creation.
    rig.host.balloons.clear();
  }
}

// The lists are compared whole, so they also state which subs must not restart the reveal: 0, 1,
// 4, 5 and 9. Appending, for one, has to let the reveal go on from the text already there.
TEST_F(BalloonModule, TextSubCommandsAskTheTextAreaAndRestartTheReveal) {
  struct Row {
    int sub;
    std::vector<std::string> args;
    std::vector<std::string> calls;
  };
  // The colour rows show the top byte being replaced, not kept: 0x12345678 arrives as FF345678.
  // The last two rows, sub 13 and the unknown -1, ask nothing of the text.
  const Row rows[] = {
      {0, {"\"あい\""}, {"SetText あい"}},
      {1, {"\"う\""}, {"AddText う"}},
      {2, {"\"えお\""}, {"SetSecondText えお", "RestartReveal"}},
      {4, {"\"か\""}, {"AppendSecondText か"}},
      {5, {"24"}, {"SetFontSize 24"}},
      {6, {"1"}, {"SetLineBound 1", "RestartReveal"}},  // layout 0
      {7, {"2"}, {"SetBold 1", "RestartReveal"}},
      {7, {"0"}, {"SetBold 0", "RestartReveal"}},
      {8, {"-1"}, {"SetBorder 1", "RestartReveal"}},
      {9, {"30", "40"}, {"SetCellSize 30 40"}},
      {10, {"0x00ABCDEF"}, {"SetFrontColor FFABCDEF", "RestartReveal"}},
      {11, {"0x12345678"}, {"SetBorderColor FF345678", "RestartReveal"}},
      {13, {}, {}},
      {-1, {}, {}},
  };
  for (const Row& row : rows) {
    std::vector<std::string> args{std::to_string(row.sub), "L0"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    const std::string call = Call(52, 10, args);
    SCOPED_TRACE(call);
    rig.Run(Create(1) + Value(1, 0) + call);
    EXPECT_EQ(log->calls, row.calls);
    EXPECT_TRUE(rig.stack().empty());
    // The log outlives the balloon, so it has to be emptied by hand before the next row.
    log->calls.clear();
    rig.host.balloons.clear();
  }

  // Layout 1: line bound 2 is stored as 0. Sub 3 right after sub 2.
  rig.Run(Create(1, "frame.png", 100, "0 0 0 1 0") + Value(1, 0) + Call(52, 10, {"6", "L0", "2"}) +
          Call(52, 10, {"2", "L0", "\"きく\""}) + Call(52, 10, {"3", "L0"}));
  // The bound is converted before it reaches the text area. The bound 1 with layout 0 in the table
  // above passes unchanged.
  EXPECT_EQ(log->calls[0], "SetLineBound 0");
  ASSERT_EQ(rig.stack().size(), 1u);
  EXPECT_EQ(rig.stack()[0].GetText().str(), "きく");
}

TEST_F(BalloonModule, SubTwelveMovesTheTextAndMovesKeepTheNewOffset) {
  // The new offset replaces the one from creation and isn't added to it: x is 10 - 5 = 5 and y is
  // 6 + 7 = 13. Adding would give 8 and 17.
  rig.Run(Create(1) + Value(1, 0) + Call(52, 10, {"12", "L0", "-5", "7"}));
  CFukidashiSprite* b = Balloon(1);
  EXPECT_EQ(b->GetTextOffset().x, -5);
  EXPECT_EQ(b->GetTextOffset().y, 7);
  EXPECT_EQ(log->position.x, 5);
  EXPECT_EQ(log->position.y, 13);
  // The stored rectangle moves with the text and keeps its size, so its bottom is 13 plus the
  // scaled height of 64.
  EXPECT_EQ(b->GetTextSettings().text_rect.left, 5);
  EXPECT_EQ(b->GetTextSettings().text_rect.bottom, 13 + 64);
  rig.Run(Value(1, 0) + Call(52, 5, {"L0", "100", "50"}));
  // 100 - 5 = 95 and 50 + 7 = 57, so the move starts from the replaced offset.
  EXPECT_EQ(log->position.x, 95);
  EXPECT_EQ(log->position.y, 57);
}

TEST_F(BalloonModule, OpacityOfBothPartsAndOfTheFrameAlone) {
  rig.Run(Create(1) + Value(1, 0) + Call(52, 6, {"L0", "50"}));
  CFukidashiSprite* b = Balloon(1);
  // 50 % of 255 is 127.5, cut down to 127.
  EXPECT_EQ(b->GetFrame()->GetAlpha(), 127);
  EXPECT_EQ(log->alpha, 127);
  EXPECT_FLOAT_EQ(b->GetFrameOpacityFactor(), 255.0f);  // fn 6 leaves the factor
  rig.Run(Value(1, 0) + Call(52, 11, {"L0", "20"}));
  // 20 % of 255 is 51. Function 11 stores this value as the factor too, whereas function 6 changes
  // the two opacities and nothing else.
  EXPECT_EQ(b->GetFrame()->GetAlpha(), 51);
  EXPECT_EQ(log->alpha, 127);  // the text keeps its own
  EXPECT_FLOAT_EQ(b->GetFrameOpacityFactor(), 51.0f);
}

TEST_F(BalloonModule, AlphaStepsTakeTheFrameToTheFrameOpacityTimesTheirValue) {
  using Step = render::SpriteAnimeStep;
  // Before function 11 the factor is 255; then it is function 11's value.
  for (const int percent : {-1, 20}) {
    SCOPED_TRACE(percent);
    std::string fade = percent < 0 ? "" : Call(52, 11, {"L0", std::to_string(percent)});
    rig.Run(Create(1) + Value(1, 0) + fade);
    // The step is added directly between two runs, which works because the balloon stays filed in
    // the host after the first script ends.
    Balloon(1)->AddAnime(Step::Make(Step::kAlpha, 0, 0, Step::Alpha{0.5f, 0.5f}));
    rig.Run(Value(1, 0) + Call(52, 8, {"L0"}) + Call(52, 8, {"L0"}) + Call(52, 9, {"L0"}));
    // The frame multiplies the step's value by its own factor, 255 x 0.5 or 51 x 0.5. The text
    // ignores that factor and ends at 127 in both passes.
    EXPECT_EQ(Balloon(1)->GetFrame()->GetAlpha(), percent < 0 ? 127 : 25);  // trunc(51 x 0.5)
    EXPECT_EQ(log->alpha, 127);                                             // 0.5 x 255
    EXPECT_EQ(Balloon(1)->GetAnimeCount(), 0u);
    // One entry from each of the two calls of function 8; function 9 leaves none.
    ASSERT_EQ(rig.stack().size(), 2u);
    EXPECT_EQ(rig.stack()[1].GetInt(), 0);  // the step had ended
    rig.stack().clear();
    rig.host.balloons.clear();
  }
}

TEST_F(BalloonModule, PropertiesReadTheCentreAsZeroAndNeverSetIt) {
  rig.Run(Create(1));
  CFukidashiSprite* b = Balloon(1);
  // A centre that isn't zero, so that the zeros read below can't simply be the real values.
  b->GetFrame()->SetCenter(9.0f, 11.0f);
  // The twelve references go to locals 2 to 13, so property k lands in local k + 1. Local 0 is
  // left out because it holds the balloon.
  std::vector<std::string> read{"L0"};
  for (int i = 2; i <= 13; ++i) read.push_back("R" + std::to_string(i));
  read.push_back("0");
  rig.Run(Value(1, 0) + Call(52, 2, read));
  const auto& locals = rig.script->GetLocals();
  EXPECT_EQ(locals[2].GetInt(), 20);   // priority
  EXPECT_EQ(locals[5].GetInt(), 10);   // x
  EXPECT_EQ(locals[9].GetInt(), 200);  // scale x %
  // The eleventh and twelfth properties are the centre: read as 0 although the frame has (9, 11).
  EXPECT_EQ(locals[12].GetInt(), 0);
  EXPECT_EQ(locals[13].GetInt(), 0);
  rig.Run(Value(1, 0) +
          Call(52, 2,
               {"L0", "30", "100", "1", "7", "8", "0", "0", "100", "100", "0", "33", "44", "1"}));
  EXPECT_EQ(b->GetPriority(), 30);
  EXPECT_EQ(b->GetPosition().x, 7);
  EXPECT_TRUE(b->IsVisible());
  // The call passed 33 and 44 for the centre, and the frame still has its own values.
  EXPECT_FLOAT_EQ(b->GetFrame()->GetCenter().x, 9.0f);
  EXPECT_FLOAT_EQ(b->GetFrame()->GetCenter().y, 11.0f);
  // Setting the scale also resizes the text rectangle: 64 pixels at 100 %, down from 128.
  EXPECT_EQ(log->rect.right - log->rect.left, 64);  // rescaled to 100 %
}

TEST_F(BalloonModule, AnUnknownNumberThrows) {
  // Number 4 was never filed. Unlike a wrong object, which shows a message and lets the script go
  // on, this stops the script with an exception.
  const std::string error = rig.RunThrowing(Create(1) + Call(52, 1, {"4"}));
  // rfind from position 0 returns 0 just when the text starts with the message, so whatever
  // follows it is left open.
  EXPECT_EQ(error.rfind("吹き出し番号 4 は作成されていません", 0), 0u) << error;
}

TEST_F(BalloonModule, ReleasedValuesAndMissingFrames) {
  // A released balloon's value answers as the wrong kind (ASan: no use after free).
  rig.Run(Create(1) + Value(1, 0) + "call 52 0 1 1\n" + Call(52, 3, {"L0", "1"}) +
          Call(52, 10, {"0", "L0", "\"x\""}) + Call(52, 7, {"L0"}));
  // One message each from functions 3, 10 and 7, so the script goes on after a refusal. Function 7
  // still leaves its neutral 0.
  EXPECT_EQ(rig.Messages(), (std::vector<std::string>{kBalloon, kBalloon, kBalloon}));
  ASSERT_EQ(rig.stack().size(), 1u);
  EXPECT_EQ(rig.stack()[0].GetInt(), 0);
  rig.stack().clear();
  rig.host.messages.clear();

  // A frame the archive cannot decode: the balloon is filed, empty, and
  // answers as one.
  images.Write("bad.png", "not a picture");
  rig.Run(Create(2, "bad.png") + Value(2, 0) + Call(52, 3, {"L0", "1"}) +
          Call(52, 5, {"L0", "4", "4"}) + Call(52, 6, {"L0", "50"}) + Call(52, 11, {"L0", "50"}) +
          Call(52, 10, {"0", "L0", "\"x\""}) + Call(52, 10, {"12", "L0", "1", "1"}) +
          Call(52, 10, {"3", "L0"}) + Call(52, 8, {"L0"}) + "call 52 0 2 2\n");
  CFukidashiSprite* b = Balloon(2);
  // The balloon is filed without a frame or a text area, so code that gets a balloon must check
  // both for null. Its calls do nothing and show no wrong-object message.
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetFrame(), nullptr);
  EXPECT_EQ(b->GetTextArea(), nullptr);
  EXPECT_TRUE(log->calls.empty());
  EXPECT_TRUE(rig.Messages().empty());
  // In order: the empty text of sub 3, the 0 of function 8, and 1 because number 2 counts as
  // filed.
  ASSERT_EQ(rig.stack().size(), 3u);
  EXPECT_EQ(rig.stack()[0].GetText().str(), "");
  EXPECT_EQ(rig.stack()[1].GetInt(), 0);
  EXPECT_EQ(rig.stack()[2].GetInt(), 1);
  EXPECT_FALSE(images.host.shown.empty());  // the archive said why
}

TEST_F(BalloonModule, AMissingFramePictureEndsTheGameAsForSprites) {
  EXPECT_THROW(rig.Run(Create(1, "none.png")), CFileException);
  // The exception must leave no half-made balloon under the number.
  EXPECT_EQ(Balloon(1), nullptr);
}

TEST_F(BalloonModule, ScaleZeroOrLessGivesAnEmptyTextRectangle) {
  // A plain product would turn 64 at -50 % into -32 and put the right edge left of the left one.
  // Width and height have to come out as 0 instead.
  for (int scale : {0, -50}) {
    rig.Run(Create(1, "frame.png", scale));
    EXPECT_EQ(log->rect.right - log->rect.left, 0);
    EXPECT_EQ(log->rect.bottom - log->rect.top, 0);
    rig.host.balloons.clear();
  }
}

// ---- The real text area ----

class BalloonModuleText : public BalloonModule {
 protected:
  void SetUp() override {
    // The base has to run first because it installs the spy factory, which the next line replaces.
    // The base TearDown resets either one.
    BalloonModule::SetUp();
    CFukidashiSprite::SetDefaultTextAreaFactory(&MakeBalloonTextArea);
  }
  CTextAreaStyleObject* Text(int n) {
    // Balloon n must be filed, as its pointer is used unchecked. The result is null if its text
    // area is of another type.
    return dynamic_cast<CTextAreaStyleObject*>(Balloon(n)->GetTextArea());
  }
};

TEST_F(BalloonModuleText, TheWidgetTakesTheDescriptionAndTheSettings) {
  // Flags 2 1 2 1 0: ruby on because it is non-zero, bold on because it is 1, border off because
  // it is 2, and layout 1.
  rig.Run(Create(1, "frame.png", 200, "2 1 2 1 0") + Value(1, 0) + Call(52, 10, {"6", "L0", "2"}) +
          Call(52, 10, {"9", "L0", "22", "24"}) + Call(52, 10, {"10", "L0", "0x00FF0000"}) +
          Call(52, 10, {"0", "L0", "\"あい\""}) + Call(52, 10, {"2", "L0", "\"あい\""}) +
          Call(52, 10, {"3", "L0"}));
  CTextAreaStyleObject* text = Text(1);
  ASSERT_NE(text, nullptr);
  const CTextStyleDesc& desc = text->GetDescription();
  EXPECT_EQ(desc.layout, 1);
  EXPECT_TRUE(desc.ruby);
  EXPECT_TRUE(desc.bold);
  EXPECT_FALSE(desc.border);
  // The bound of 2 was asked for, and layout 1 turns it into 0 before the widget sees it.
  EXPECT_EQ(text->GetLineBound(), 0);  // layout 1
  EXPECT_EQ(text->GetCellWidth(), 22);
  EXPECT_EQ(text->GetCellHeight(), 24);
  EXPECT_EQ(text->GetFrontColor(), 0xFFFF0000u);
  EXPECT_EQ(text->GetText().str(), "あい");
  EXPECT_EQ(text->GetPosition().x, 13);
  // The rectangle has the size of the 64 x 32 frame at 200 %.
  EXPECT_EQ(text->GetWidth(), 128);
  EXPECT_EQ(text->GetHeight(), 64);
  ASSERT_EQ(rig.stack().size(), 1u);
  EXPECT_EQ(rig.stack()[0].GetText().str(), "あい");

  // Appending then a bold change: the reveal starts again from the first character.
  rig.Run(Value(1, 0) + Call(52, 10, {"4", "L0", "\"う\""}));
  EXPECT_EQ(text->GetRefreshMode(), 2);
  // The two characters of the second text count as already shown, so an append reveals from the
  // third on. The length is in characters: in UTF-8 the two take 6 bytes.
  EXPECT_EQ(text->GetPreviousLength(), 2);
  rig.Run(Value(1, 0) + Call(52, 10, {"7", "L0", "0"}));
  EXPECT_EQ(text->GetRefreshMode(), 1);
  // The bold change restarts the reveal, so no character counts as shown any more.
  EXPECT_EQ(text->GetPreviousLength(), 0);
  // Bit 0 of the style flags carries bold, which was on from creation until the call above turned
  // it off.
  EXPECT_EQ(text->GetStyleFlags() & 1, 0);
}

}  // namespace
