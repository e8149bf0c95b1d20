// Modules 32 (sprites) and 33 (containers) driven by scripts on a headless rig:
// the stack after every kind of call, the units, the errors, the mends and
// what the registries and the sprites hold afterwards.
#include "modules/func_sprite.h"

#include <gtest/gtest.h>

#include "modules/func_container.h"
#include "tests/modules/module_rig.h"

namespace {

using modules::testing::Call;
using modules::testing::Keep;
using modules::testing::Rig;

constexpr const char* kSprite = "スプライトオブジェクトを渡してください";
constexpr const char* kContainer = "コンテナオブジェクトを渡してください";

// Sprites 1 (memory) and 2 (texture), containers 1 (memory) and 2 (texture),
// and in locals 0 and 1 the values of sprite 9 and container 9, both released.
const std::string kScene =
    "call 32 0 0 1 10 0 0\n"
    "call 32 0 0 2 20 2 0\n"
    "call 33 0 0 1 0 0 8 8 30 0 0\n"
    "call 33 0 0 2 0 0 8 8 40 4 0\n"
    "call 32 0 0 9 0 0 0\n" +
    Call(32, 2, {"9"}) + Keep(0) +
    "call 32 0 1 9\n"
    "call 33 0 0 9 0 0 4 4 0 0 0\n" +
    Call(33, 1, {"9"}) + Keep(1) + "call 33 0 1 9\n";

std::vector<std::string> Twelve(const std::string& first, const std::string& set) {
  std::vector<std::string> args{first};
  for (int i = 0; i < 12; ++i) args.push_back(std::to_string(i + 1));
  args.push_back(set);
  return args;
}

TEST(SpriteModules, EveryCallLeavesTheStackBalanced) {
  struct Row {
    int module;
    int function;
    std::vector<std::string> args;
    int pushed;           // results left above the marker
    const char* message;  // the one message shown, or null
  };
  const Row rows[] = {
      // Module 32, function 0: register, release, test, other modes.
      {32, 0, {"0", "5", "10", "0", "1"}, 0, nullptr},
      {32, 0, {"0", "1", "10", "0", "0"}, 0, "スプライト 1 は既に登録されています"},
      {32, 0, {"1", "1"}, 0, nullptr},
      {32, 0, {"1", "77"}, 0, nullptr},
      {32, 0, {"2", "1"}, 1, nullptr},
      {32, 0, {"2", "77"}, 1, nullptr},
      {32, 0, {"7", "1"}, 0, nullptr},
      {32, 1, {"\"none.png\"", "1"}, 0, nullptr},  // the rig has no image archive
      {32, 2, {"1"}, 1, nullptr},
      {32, 3, Twelve("S1", "0"), 0, nullptr},
      {32, 3, Twelve("S1", "1"), 0, nullptr},
      {32, 3, Twelve("5", "1"), 0, kSprite},
      {32, 3, Twelve("L0", "0"), 0, kSprite},
      {32, 4, {"S1", "1"}, 0, nullptr},
      {32, 4, {"L0", "1"}, 0, kSprite},
      {32, 5, {"S1", "3"}, 0, nullptr},
      {32, 5, {"7", "3"}, 0, kSprite},
      {32, 6, {"S2", "3", "4"}, 0, nullptr},
      {32, 6, {"L0", "3", "4"}, 0, kSprite},
      {32, 7, {"S1", "50"}, 0, nullptr},
      {32, 7, {"\"text\"", "50"}, 0, kSprite},
      {32, 8, {"S2", "3", "4"}, 0, nullptr},
      {32, 8, {"L0", "3", "4"}, 0, kSprite},
      {32, 9, {"S1"}, 1, nullptr},
      {32, 9, {"L0"}, 1, kSprite},
      {32, 10, {"S1"}, 1, nullptr},
      {32, 10, {"0"}, 1, kSprite},
      {32, 11, {"S1", "S2"}, 0, nullptr},
      {32, 11, {"C1", "S1"}, 0, kSprite},
      {32, 11, {"S1", "L0"}, 0, kSprite},
      {32, 12, {"S1", "0", "0", "4", "4", "0xFFFF0000"}, 0, nullptr},
      {32, 12, {"C1", "0", "0", "4", "4", "0xFFFF0000"}, 0, kSprite},
      {32, 12, {"L0", "0", "0", "4", "4", "0xFFFF0000"}, 0, kSprite},
      {32, 13, {"S1"}, 0, nullptr},
      {32, 13, {"L1"}, 0, kSprite},
      {32, 14, {}, 0, nullptr},
      {32, 99, {}, 0, nullptr},
      // Module 33.
      {33, 0, {"0", "5", "0", "0", "4", "4", "10", "1", "0"}, 0, nullptr},
      {33, 0, {"0", "1", "0", "0", "4", "4", "10", "1", "0"}, 0, "1 は既に登録されています"},
      {33, 0, {"1", "1"}, 0, nullptr},
      {33, 0, {"1", "77"}, 0, nullptr},
      {33, 0, {"2", "2"}, 1, nullptr},
      {33, 0, {"5", "2"}, 0, nullptr},
      {33, 1, {"1"}, 1, nullptr},
      {33, 2, {"C1", "S1", "0"}, 0, nullptr},
      {33, 2, {"C1", "S1", "1"}, 0, nullptr},
      {33, 2, {"S2", "S1", "0"}, 0, kContainer},
      {33, 2, {"L1", "S1", "0"}, 0, kContainer},
      {33, 2, {"C1", "5", "0"}, 0, kSprite},
      {33, 2, {"C1", "L0", "1"}, 0, kSprite},
      {33, 3, {"C1"}, 0, nullptr},
      {33, 3, {"S1"}, 0, kContainer},
      {33, 4, Twelve("C1", "0"), 0, nullptr},
      {33, 4, Twelve("C2", "1"), 0, nullptr},
      {33, 4, Twelve("L1", "1"), 0, kContainer},
      {33, 5, {"C1", "1"}, 0, nullptr},
      {33, 5, {"L1", "1"}, 0, kContainer},
      {33, 6, {"C1", "5"}, 0, nullptr},
      {33, 7, {"C1", "5", "6"}, 0, nullptr},
      {33, 7, {"4", "5", "6"}, 0, kContainer},
      {33, 8, {"C1", "100"}, 0, nullptr},
      {33, 9, {"C2", "2", "2"}, 0, nullptr},
      {33, 9, {"L1", "2", "2"}, 0, kContainer},
      {33, 10, {"C1"}, 1, nullptr},
      {33, 10, {"L1"}, 1, kContainer},
      {33, 11, {"C1"}, 1, nullptr},
      {33, 11, {"0"}, 1, kContainer},
      {33, 12, {"C1", "1", "1", "4", "4", "50"}, 0, nullptr},
      {33, 12, {"S1", "1", "1", "4", "4", "50"}, 0, kContainer},
      {33, 13, {"C1"}, 0, nullptr},
      {33, 13, {"S2"}, 0, kContainer},
      {33, 14, {"C2"}, 0, nullptr},
      {33, 14, {"L1"}, 0, kContainer},
      {33, 15, {}, 0, nullptr},
  };
  for (const Row& row : rows) {
    const std::string call = Call(row.module, row.function, row.args);
    SCOPED_TRACE(call);
    Rig rig;
    rig.Run(kScene + "push 7777\n" + call);
    ASSERT_EQ(rig.stack().size(), static_cast<size_t>(row.pushed) + 1);
    EXPECT_EQ(rig.stack()[0].GetInt(), 7777);
    for (int i = 1; i <= row.pushed; ++i) {
      EXPECT_EQ(rig.stack()[i].GetTypeDeref(),
                row.function == 2 || (row.module == 33 && row.function == 1)
                    ? CScriptValue::kTypeSprite
                    : CScriptValue::kTypeInt);
    }
    if (row.message == nullptr) {
      EXPECT_TRUE(rig.Messages().empty()) << rig.Messages()[0];
    } else {
      EXPECT_EQ(rig.Messages(), std::vector<std::string>{row.message});
    }
  }
}

TEST(SpriteModules, ResultsOfTheTestsAndQueries) {
  struct Row {
    std::string call;
    int32_t result;
  };
  const Row rows[] = {
      {"call 32 0 2 1", 1},      {"call 32 0 2 9", 0},  // 9 was released
      {"call 33 0 2 2", 1},      {"call 33 0 2 9", 0},
      {Call(32, 9, {"S1"}), 0},   // a new sprite is hidden
      {Call(32, 9, {"L0"}), 0},   // the neutral result of a wrong object
      {Call(32, 10, {"S1"}), 0},  // no steps run
      {Call(33, 10, {"C1"}), 0}, {Call(33, 11, {"L1"}), 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.call);
    Rig rig;
    rig.Run(kScene + row.call);
    ASSERT_EQ(rig.stack().size(), 1u);
    EXPECT_EQ(rig.stack()[0].GetIntDeref(), row.result);
  }
}

// Properties read back through function 3 (or module 33's function 4) into
// script locals 2-13.
std::string ReadBack(int module, const std::string& object) {
  std::vector<std::string> args{object};
  for (int i = 2; i <= 13; ++i) args.push_back("R" + std::to_string(i));
  args.push_back("0");
  return Call(module, module == 32 ? 3 : 4, args);
}

std::vector<int32_t> Locals(Rig& rig) {
  std::vector<int32_t> out;
  for (int i = 2; i <= 13; ++i) out.push_back(rig.script->GetLocals()[i].GetInt());
  return out;
}

TEST(SpriteModules, OpacityAndScaleUnits) {
  struct Row {
    std::string set;
    int module;
    std::string object;
    int32_t alpha;    // the sprite's own 0-255 value
    int32_t percent;  // what function 3 reads back
  };
  const Row rows[] = {
      {Call(32, 7, {"S1", "50"}), 32, "S1", 127, 49},
      {Call(32, 7, {"S1", "100"}), 32, "S1", 255, 100},
      {Call(32, 7, {"S1", "0"}), 32, "S1", 0, 0},
      {Call(32, 7, {"S1", "1"}), 32, "S1", 2, 0},
      {Call(32, 7, {"S1", "99"}), 32, "S1", 252, 98},
      {Call(33, 8, {"C1", "100"}), 33, "C1", 100, 39},  // raw 0-255
      {Call(33, 8, {"C1", "255"}), 33, "C1", 255, 100},
      {Call(33, 4, Twelve("C1", "1")), 33, "C1", 5, 1},  // opacity argument 2 %
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.set);
    Rig rig;
    rig.Run(kScene + row.set + ReadBack(row.module, row.object));
    render::ISpriteLayer* sprite = row.module == 32 ? rig.Sprite(1) : rig.Container(1);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetAlpha(), row.alpha);
    EXPECT_EQ(Locals(rig)[1], row.percent);
    EXPECT_TRUE(rig.stack().empty());
  }
  // Module 33's function 4 with opacity 100 gives 255.
  std::vector<std::string> args{"C1", "30",  "100", "1", "0", "0", "0",
                                "0",  "100", "100", "0", "0", "0", "1"};
  Rig rig;
  rig.Run(kScene + Call(33, 4, args));
  EXPECT_EQ(rig.Container(1)->GetAlpha(), 255);
}

TEST(SpriteModules, PropertiesReadAndAppliedByKind) {
  // Set: priority 15, opacity 50 %, visible, (7, 8), scale 150 % x 50 %,
  // angle 30, centre (5, 6); width and height arguments are ignored.
  const std::vector<std::string> set{"S1",  "15",  "50", "1",  "7", "8", "999",
                                     "999", "150", "50", "30", "5", "6", "1"};
  struct Row {
    const char* kind;
    std::vector<int32_t> read;
  };
  const Row rows[] = {
      // Kinds 0 and 1 keep no transform: scale 100, angle 0, centre (0, 0).
      {"0", {15, 49, 1, 7, 8, 4, 3, 100, 100, 0, 0, 0}},
      {"1", {15, 49, 1, 7, 8, 4, 3, 100, 100, 0, 0, 0}},
      {"2", {15, 49, 1, 7, 8, 4, 3, 150, 50, 30, 5, 6}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    Rig rig;
    std::vector<std::string> s = set;
    rig.Run(std::string("call 32 0 0 1 10 ") + row.kind + " 0\n" +
            Call(32, 12, {"S1", "0", "0", "4", "3", "0xFF00FF00"}) + Call(32, 3, s) +
            ReadBack(32, "S1"));
    EXPECT_EQ(Locals(rig), row.read);
    EXPECT_TRUE(rig.Sprite(1)->IsVisible());
  }
  // Typed integers go into references only: plain arguments receive nothing
  // and a text local referred to becomes an integer.
  Rig rig;
  rig.Run("call 32 0 0 1 10 0 0\npushs \"text\"\n" + Keep(2) +
          Call(32, 3, {"S1", "R2", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "R13", "0"}));
  EXPECT_EQ(rig.script->GetLocals()[2].GetType(), CScriptValue::kTypeInt);
  EXPECT_EQ(rig.script->GetLocals()[2].GetInt(), 10);
  EXPECT_EQ(rig.script->GetLocals()[13].GetInt(), 0);
  EXPECT_TRUE(rig.stack().empty());
  EXPECT_FALSE(rig.Sprite(1)->IsVisible()) << "set 0 applies nothing";
}

TEST(SpriteModules, RegistrationKindsDynamicFlagAndDrawList) {
  Rig rig;
  rig.Run(
      "call 32 0 0 1 10 0 1\n"
      "call 32 0 0 2 10 1 2\n"  // dynamic 2 is false
      "call 32 0 0 3 -1 2 1\n"  // priority -1: registered, not listed
      "call 33 0 0 1 0 0 8 8 5 1 1\n"
      "call 33 0 0 2 0 0 8 8 5 2 2\n"
      "call 33 0 0 3 0 0 8 8 5 3 0\n");
  struct Expect {
    render::ISpriteLayer* sprite;
    int kind;
    bool dynamic;
    bool listed;
  };
  const Expect expects[] = {
      {rig.Sprite(1), 0, true, true},     {rig.Sprite(2), 1, false, true},
      {rig.Sprite(3), 2, true, false},    {rig.Container(1), 3, true, true},
      {rig.Container(2), 4, false, true}, {rig.Container(3), 3, false, true},
  };
  for (const Expect& e : expects) {
    ASSERT_NE(e.sprite, nullptr);
    EXPECT_EQ(e.sprite->GetLayerKind(), e.kind);
    EXPECT_EQ(e.sprite->GetOwner(), e.dynamic);
    EXPECT_EQ(rig.display.GetDrawList().Contains(e.sprite), e.listed);
  }
  // A container's picture starts fully opaque.
  render::ILayer* picture = rig.Container(1)->GetPixelLayer();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetWidth(), 8);
  EXPECT_EQ(picture->GetPixelPtr(7, 7)[3], 255);
  // Function 5 lists a sprite of priority -1.
  rig.Run(Call(32, 5, {"S3", "4"}));
  EXPECT_TRUE(rig.display.GetDrawList().Contains(rig.Sprite(3)));
  EXPECT_EQ(rig.Sprite(3)->GetPriority(), 4);
}

TEST(SpriteModules, ThrownErrors) {
  struct Row {
    std::string source;
    std::string text;
  };
  const Row rows[] = {
      {"call 32 0 0 1 10 3 0", "スプライトオブジェクトの作成に失敗しました。"},
      {"call 32 0 0 1 10 -1 0", "スプライトオブジェクトの作成に失敗しました。"},
      {"call 32 2 4", "スプライト番号 4 は作成されていません"},
      {"call 32 1 \"a.png\" 4", "スプライト番号 4 は作成されていません"},
      {"call 33 0 0 1 0 0 8 8 0 5 0", "コンテナオブジェクトの作成に失敗しました。"},
      {"call 33 1 4", "コンテナ番号 4 は作成されていません"},
      // Pictures beyond 16384 a side or 2^26 pixels are refused.
      {"call 33 0 0 1 0 0 16385 1 0 0 0", "コンテナオブジェクトの作成に失敗しました。"},
      {"call 33 0 0 1 0 0 8193 8193 0 0 0", "コンテナオブジェクトの作成に失敗しました。"},
      {"call 32 0 0 1 10 0 0\n" + Call(32, 12, {"S1", "0", "0", "1", "16385", "0"}),
       "スプライトオブジェクトの作成に失敗しました。"},
      {"call 32 0 0 1 10 0 0\n" + Call(32, 12, {"S1", "0", "0", "8193", "8193", "0"}),
       "スプライトオブジェクトの作成に失敗しました。"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.source);
    Rig rig;
    const std::string thrown = rig.RunThrowing(row.source);
    // The message and the script trace.
    EXPECT_EQ(thrown.substr(0, thrown.find('\n')), row.text);
    EXPECT_NE(thrown.find("\nrig.sc("), std::string::npos) << thrown;
    EXPECT_EQ(rig.host.containers.size(), 0u);
  }
  // Exactly at the limits the pictures are made; 0 or less is an empty picture.
  Rig rig;
  rig.Run(
      "call 33 0 0 1 0 0 16384 1 0 0 0\ncall 33 0 0 2 0 0 8192 8192 0 0 0\n"
      "call 33 0 0 3 0 0 0 -4 0 0 0\ncall 32 0 0 1 10 0 0\n" +
      Call(32, 12, {"S1", "0", "0", "-3", "5", "0xFFFFFFFF"}));
  EXPECT_EQ(rig.host.containers.size(), 3u);
  EXPECT_EQ(rig.Container(2)->GetPixelLayer()->GetWidth(), 8192);
  EXPECT_EQ(rig.Sprite(1)->GetWidth(), 0);
  EXPECT_TRUE(rig.Messages().empty());
}

TEST(SpriteModules, FilledAndCopiedPictures) {
  Rig rig;
  rig.Run("call 32 0 0 1 10 0 1\ncall 32 0 0 2 20 2 0\ncall 32 0 0 3 30 1 0\n" +
          Call(32, 6, {"S1", "5", "6"}) +
          // The rectangle lies at (2, 1) of a new 4 x 3 picture: what reaches
          // outside the picture is cut.
          Call(32, 12, {"S1", "2", "1", "4", "3", "0x80FF0000"}) +
          // A copy takes the source's size and pixels in the destination's kind.
          Call(32, 11, {"S2", "S1"}) + Call(32, 11, {"S3", "S1"}) +
          // A sprite copied onto itself keeps its pixels.
          Call(32, 11, {"S1", "S1"}));
  EXPECT_TRUE(rig.Messages().empty());
  for (int n : {1, 2, 3}) {
    SCOPED_TRACE(n);
    render::ISpriteLayer* s = rig.Sprite(n);
    ASSERT_NE(s->GetPixelLayer(), nullptr);
    EXPECT_EQ(s->GetLayerKind(), n == 1 ? 0 : n == 2 ? 2 : 1);
    EXPECT_EQ(s->GetPixelLayer()->GetWidth(), 4);
    EXPECT_EQ(s->GetPixelLayer()->GetHeight(), 3);
    EXPECT_EQ(s->GetPriority(), n * 10);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 4; ++x) {
        uint32_t p;
        std::memcpy(&p, s->GetPixelLayer()->GetPixelPtr(x, y), 4);
        EXPECT_EQ(p, x >= 2 && y >= 1 ? 0x80FF0000u : 0u) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(rig.Sprite(1)->GetPosition(), (render::SpritePoint{5, 6}));
  EXPECT_TRUE(rig.Sprite(2)->GetOwner()) << "the source's dynamic flag";
}

// A widget stand-in: a style object that records its parent links.
class StyleSprite : public render::CSpriteLayer {
 public:
  bool IsStyleObject() const override { return true; }
  void SetParentLink(render::ISpriteLayer* container) override { links.push_back(container); }
  std::vector<render::ISpriteLayer*> links;
};

TEST(SpriteModules, ChildrenOfContainers) {
  Rig rig;
  auto widget = std::make_unique<StyleSprite>();
  StyleSprite* style = widget.get();
  ASSERT_TRUE(modules::FileRegistered(rig.host.sprites, 5, std::move(widget)));
  rig.Run(
      "call 32 0 0 1 10 0 0\ncall 32 0 0 2 20 0 0\n"
      "call 33 0 0 1 0 0 8 8 30 0 0\ncall 33 0 0 2 0 0 8 8 40 0 0\n" +
      Call(33, 2, {"C1", "S1", "0"}) + Call(33, 2, {"C1", "S1", "0"}) +
      Call(33, 2, {"C1", "S2", "0"}) + Call(33, 2, {"C1", "S5", "0"}) +
      // A container in itself is refused, changing nothing.
      Call(33, 2, {"C1", "C1", "0"}));
  render::CContainerSprite* c1 = rig.Container(1);
  EXPECT_EQ(c1->GetChildren().size(), 3u) << "a child added twice stays once";
  EXPECT_EQ(rig.Sprite(1)->GetParent(), c1);
  EXPECT_FALSE(rig.display.GetDrawList().Contains(rig.Sprite(1)));
  EXPECT_EQ(style->links, std::vector<render::ISpriteLayer*>{c1});
  // Removing from a container a sprite is not in changes nothing.
  rig.Run(Call(33, 2, {"C2", "S1", "1"}) + Call(33, 2, {"C2", "S5", "1"}));
  EXPECT_EQ(style->links, std::vector<render::ISpriteLayer*>{c1});
  rig.Run(Call(33, 2, {"C1", "S5", "1"}));
  EXPECT_EQ(rig.Sprite(1)->GetParent(), c1);
  EXPECT_EQ(style->links, (std::vector<render::ISpriteLayer*>{c1, nullptr}));
  EXPECT_EQ(c1->GetChildren().size(), 2u);
  rig.Run(Call(33, 2, {"C1", "S5", "0"}) + Call(33, 3, {"C1"}));
  EXPECT_TRUE(c1->GetChildren().empty());
  EXPECT_EQ(rig.Sprite(2)->GetParent(), nullptr);
  EXPECT_EQ(style->links, (std::vector<render::ISpriteLayer*>{c1, nullptr, c1, nullptr}));
  EXPECT_FALSE(rig.display.GetDrawList().Contains(rig.Sprite(2))) << "until given a priority";
  EXPECT_TRUE(rig.Messages().empty()) << rig.Messages()[0];
}

TEST(SpriteModules, ComposeNowWithinTheClip) {
  Rig rig;
  rig.Run("call 32 0 0 1 10 0 0\ncall 32 0 0 2 20 0 0\ncall 33 0 0 1 3 3 8 8 30 0 0\n" +
          Call(32, 12, {"S1", "0", "0", "8", "8", "0xFFFF0000"}) +
          Call(32, 12, {"S2", "0", "0", "2", "2", "0xFF0000FF"}) + Call(32, 6, {"S2", "4", "4"}) +
          Call(32, 4, {"S1", "1"}) + Call(32, 4, {"S2", "1"}) + Call(33, 2, {"C1", "S1", "0"}) +
          Call(33, 2, {"C1", "S2", "0"}) + Call(33, 12, {"C1", "1", "1", "4", "4", "0"}) +
          Call(33, 13, {"C1"}));
  render::ILayer* picture = rig.Container(1)->GetPixelLayer();
  auto at = [picture](int x, int y) {
    uint32_t p;
    std::memcpy(&p, picture->GetPixelPtr(x, y), 4);
    return p;
  };
  // The clip is (1, 1)-(5, 5) of the container's own pixels; the blue child
  // lies over the red one at (4, 4); outside the clip the picture is clear.
  EXPECT_EQ(at(0, 0), 0u);
  EXPECT_EQ(at(1, 1), 0xFFFF0000u);
  EXPECT_EQ(at(4, 4), 0xFF0000FFu);
  EXPECT_EQ(at(5, 5), 0u);
  EXPECT_EQ(at(3, 4), 0xFFFF0000u);
  // The clip changes neither the container's place nor its size.
  EXPECT_EQ(rig.Container(1)->GetPosition(), (render::SpritePoint{3, 3}));
  EXPECT_EQ(picture->GetWidth(), 8);
}

TEST(SpriteModules, ReleasedObjectsAnswerAsTheWrongKind) {
  Rig rig;
  rig.Run("call 32 0 0 1 10 0 0\ncall 33 0 0 1 0 0 4 4 0 0 0\n" + Call(32, 2, {"1"}) + Keep(0) +
          Call(33, 1, {"1"}) + Keep(1) + Call(33, 2, {"C1", "S1", "0"}) +
          // Released while it is a child, and its container released too.
          "call 32 0 1 1\ncall 33 0 1 1\n" + Call(32, 6, {"L0", "1", "1"}) + Call(33, 13, {"L1"}) +
          Call(33, 2, {"L1", "L0", "0"}) +
          // The number can be taken again; the old value still names nothing.
          "call 32 0 0 1 10 0 0\n" + Call(32, 9, {"L0"}));
  EXPECT_EQ(rig.Messages(), (std::vector<std::string>{kSprite, kContainer, kContainer, kSprite}));
  ASSERT_EQ(rig.stack().size(), 1u);
  EXPECT_EQ(rig.stack()[0].GetInt(), 0);
  EXPECT_EQ(rig.Sprite(1)->GetPosition(), (render::SpritePoint{0, 0}));
}

}  // namespace
