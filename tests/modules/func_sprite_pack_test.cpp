// Module 43 end to end: image sets filed under their base name, base items
// and sheet frames copied unblended into sprites of every picture kind (the
// pixels read back through capture files), the refusals asked through the
// quit question, and a set that a style package shares outliving its release.
#include "modules/func_sprite_pack.h"

#include <gtest/gtest.h>

#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "tests/modules/capture_game.h"

namespace {

using namespace capture_test;

uint32_t Bg(int x, int y) {
  return static_cast<uint32_t>(0x80 + x * 9) << 24 | (x * 30) << 16 | (y * 30) << 8 | 7;
}
uint32_t Icon(int x, int y) { return 0xFF000000u | (x * 20) << 16 | (y * 60) << 8 | 200; }

void WriteSet(Game& game) {
  game.File("ui/menu_parts.json", R"({"version":1,"file":["bg.png","icon.json"],
    "size":{"width":8,"height":8},
    "base":{"bg":{"x":0,"y":0,"width":8,"height":8,"fileid":"bg"},
            "big":{"x":0,"y":0,"width":20,"height":20,"fileid":"bg"}},
    "sub":{"icon":{"x":0,"y":0,"width":2,"height":2,"atr":0,"cnt":3,"fileid":"icon"}}})");
  game.File("ui/icon.json", R"({"frames":{
    "icon_0":{"frame":{"x":0,"y":0,"w":2,"h":2}},
    "icon_1":{"frame":{"x":2,"y":0,"w":2,"h":2}},
    "icon_2":{"frame":{"x":4,"y":0,"w":2,"h":2}}},
    "meta":{"image":"ui/icon.png"}})");
  game.Png("ui/bg.png", 8, 8, Bg);
  game.Png("ui/icon.png", 6, 2, Icon);
}

uint32_t Pixel(const Picture& p, int x, int y) {
  const uint8_t* b = p.at(x, y);
  return uint32_t{b[3]} << 24 | uint32_t{b[2]} << 16 | uint32_t{b[1]} << 8 | b[0];
}

TEST(SpritePackModule, CopiesItemsAndFramesUnblendedAndClipped) {
  Game game;
  WriteSet(game);
  std::string code = "call 43 0 0 \"ui/menu_parts.json\"\n";
  code += "call 43 0 2 \"menu_parts\"\n" + ShowInt("registered");
  code += "call 43 0 2 \"other/Menu_Parts.json\"\n" + ShowInt("other case");
  // A 4 x 4 memory sprite takes the top-left 4 x 4; a 16 x 16 one takes what
  // the 8 x 8 picture of a 20 x 20 item holds; a texture takes a frame.
  code += "call 32 0 0 1 -1 0 0\n" + Fill(1, 4, 4, 0x11223344);
  code += Call(43, 1, {S("menu_parts"), S("bg"), Sprite(1)});
  code += "call 32 0 0 2 -1 1 0\n" + Fill(2, 16, 16, 0x11223344);
  code += Call(43, 1, {S("ui/menu_parts.json"), S("big"), Sprite(2)});
  code += "call 32 0 0 3 -1 2 1\n" + Fill(3, 2, 2, 0x11223344);
  code += Call(43, 2, {S("menu_parts"), S("icon"), I(1), Sprite(3)});
  for (int n : {1, 2, 3}) {
    code += Call(39, 2, {S("%save%/s" + std::to_string(n) + ".dat"), Sprite(n)});
  }
  // Removed by its file name.
  code += "call 43 0 1 \"ui/menu_parts.json\"\ncall 43 0 2 \"menu_parts\"\n" + ShowInt("removed");
  const GameRun run = game.Start(code);
  EXPECT_EQ(run.end, "empty") << run.output.out;
  EXPECT_EQ(run.Texts(), (std::vector<std::string>{"registered=1", "other case=0", "removed=0"}));
  const Picture s1 = ReadCaptureFile(game.save() / "s1.dat");
  ASSERT_EQ(s1.width, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel(s1, x, y), Bg(x, y)) << x << "," << y;
  }
  const Picture s2 = ReadCaptureFile(game.save() / "s2.dat");
  ASSERT_EQ(s2.width, 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      EXPECT_EQ(Pixel(s2, x, y), x < 8 && y < 8 ? Bg(x, y) : 0x11223344u) << x << "," << y;
    }
  }
  const Picture s3 = ReadCaptureFile(game.save() / "s3.dat");
  ASSERT_EQ(s3.width, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 2; ++x) EXPECT_EQ(Pixel(s3, x, y), Icon(2 + x, y)) << x << "," << y;
  }
}

TEST(SpritePackModule, RefusalsAskTheQuitQuestion) {
  const std::string loaded = "call 43 0 0 \"ui/menu_parts.json\"\ncall 32 0 0 1 -1 0 0\n" +
                             Fill(1, 4, 4, 0x11223344) + "call 33 0 0 1 0 0 4 4 -1 0 0\n";
  struct Case {
    std::string call;
    std::string message;
  };
  const Case cases[] = {
      {Call(43, 1, {S("nothing"), S("bg"), Sprite(1)}),
       "nothing\nこのパッケージは登録されていません。"},
      {Call(43, 1, {S("menu_parts"), S("bg"), I(5)}), "コピー先のスプライトを指定してください"},
      {Call(43, 2, {S("menu_parts"), S("icon"), I(0), "call 33 1 1"}),
       "コピー先のスプライトを指定してください"},
      {Call(43, 1, {S("menu_parts"), S("nope"), Sprite(1)}),
       "menu_parts\nこのパッケージにはベースアイテム「nope」は存在しません。"},
      {Call(43, 2, {S("menu_parts"), S("nope"), I(0), Sprite(1)}),
       "menu_parts\nこのパッケージにはサブアイテム「nope」は存在しません。"},
      {Call(43, 2, {S("menu_parts"), S("icon"), I(3), Sprite(1)}),
       "menu_parts\nこのパッケージのサブアイテム「icon」には「3」存在しません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    for (int answer : {7, 6}) {
      Game game;
      WriteSet(game);
      vuma_run::RunOptions options = game.Options();
      options.answers = {answer};
      const GameRun run = game.Start("push 7777\n" + loaded + c.call + ShowInt("bottom"), options);
      ASSERT_FALSE(run.boxes.empty()) << run.output.out;
      const std::string& asked = run.boxes[0].text;
      EXPECT_EQ(asked.rfind(vuma_run::EscapeText(c.message), 0), 0u) << asked;
      EXPECT_NE(asked.find("start.scd("), std::string::npos) << asked;
      if (answer == 7) {
        // No: the call ends, every argument popped.
        EXPECT_EQ(run.end, "empty");
        EXPECT_EQ(run.boxes.back().text, "bottom=7777");
      } else {
        EXPECT_EQ(run.output.status, vuma_run::kExitError);
        EXPECT_EQ(run.boxes.back().text, "強制終了しました。");
      }
    }
  }
}

// Stands in for a style package: module 11 takes a share of the image set
// filed under "menu_parts", as a loaded package keeps the set it draws from.
std::shared_ptr<CDocumentObject>& StyleShare() {
  static std::shared_ptr<CDocumentObject> share;
  return share;
}

class StyleShareDriver : public CFunc {
 public:
  explicit StyleShareDriver(CScriptVM& vm) : CFunc(vm) {}
  void Execute(CScript&) override {
    PopInt();
    auto& sets = GetDocument()->GetPackageImageSets();
    auto found = sets.find(CStringUTF8("menu_parts"));
    if (found != sets.end()) StyleShare() = found->second;
  }
};

TEST(SpritePackModule, ASetAStylePackageDrawsFromOutlivesItsRelease) {
  StyleShare().reset();
  Game game;
  WriteSet(game);
  vuma_run::RunOptions options = game.Options();
  options.extra_modules = [](script::ModuleTable& table) {
    table.Set(11, &script::RunModule<StyleShareDriver>);
  };
  const GameRun run = game.Start(
      "call 43 0 0 \"ui/menu_parts.json\"\ncall 11 0\ncall 43 0 1 \"menu_parts\"\n"
      "call 43 0 2 \"menu_parts\"\n" +
          ShowInt("filed"),
      options);
  EXPECT_EQ(run.Texts(), std::vector<std::string>{"filed=0"}) << run.output.out;
  // The registry let go and the document is gone; the package's share still
  // holds every picture of the set.
  auto kept = std::dynamic_pointer_cast<modules::ImageSetObject>(StyleShare());
  ASSERT_NE(kept, nullptr);
  const render::ImagePackItem* bg = kept->Get().GetBaseItem(CStringUTF8("bg"));
  ASSERT_NE(bg, nullptr);
  ASSERT_NE(bg->layer, nullptr);
  const uint8_t* p = bg->layer->GetPixelPtr(3, 2);
  EXPECT_EQ(uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0], Bg(3, 2));
  StyleShare().reset();
}

}  // namespace
