// Image packs, sprite sheets and package image sets over small JSON and PNG
// fixtures in a game folder.
#include "render/image_pack.h"

#include <gtest/gtest.h>

#include "platform/plugin_loader.h"
#include "platform/png_codec.h"
#include "render/package_image_set.h"
#include "tests/fixtures/images/png_fixture.h"
#include "tests/render/image_test_support.h"

namespace {

using image_test::GameFolder;
using image_test::PixelAt;

// A ".png" loader that counts its decodes, installed as the plug-in
// "count.so" through the in-process plug-in loader.
int g_decodes = 0;
// Serves as the plug-in's GetExec export: the returned extension is what the archive matches file
// names against.
const char* CountingExec() { return ".png"; }
// Counts before decoding, so a failing decode counts as well, then passes its arguments on
// unchanged to the built-in PNG decoder.
int32_t CountingImage(const void* data, int32_t flag, uint32_t size, VumaImageBlock* header,
                      VumaImageBlock* pixels) {
  ++g_decodes;
  return platform::png::GetImage(data, flag, size, header, pixels);
}

// Before the game folder: the archive closes its plug-ins before the loader goes.
struct LoaderHolder {
  platform::InProcessPluginLoader loader;
};

struct PackGame : LoaderHolder, GameFolder {
  PackGame() {
    // An empty file is enough: canonical() throws for a path that does not exist, while the
    // exports come from the table below.
    Write("count.so", "");
    // The entry is keyed by the real path, with symbolic links resolved, which matters when the
    // temporary folder is reached through a link.
    loader.add(std::filesystem::canonical(folder.path() / "count.so"),
               {{"GetExec", reinterpret_cast<void*>(&CountingExec)},
                {"GetImageInfo", reinterpret_cast<void*>(&platform::png::GetImageInfo)},
                {"GetImage", reinterpret_cast<void*>(&CountingImage)}});
    // Must come before Open, which is when the named plug-ins are loaded.
    platform::set_plugin_loader(&loader);
    Open({"count"});
    // The counter is shared by all tests in this file, so each game starts it from zero.
    g_decodes = 0;
  }
  // This body runs before the base classes are destroyed. The global pointer is cleared first,
  // then the archive goes, and the loader object goes last.
  ~PackGame() { platform::set_plugin_loader(nullptr); }
  void WritePng(const std::string& name, int w, int h, uint32_t seed) {
    Write(name, image_test::Bytes(fixture::WritePng(fixture::RgbaSpec(w, h, seed))));
  }
};

// Answers the pixel that a PNG written by WritePng with the same size and seed must show at (x,
// y). Passing a different seed than the file was written with makes the comparison meaningless.
uint32_t Expected(int w, int h, uint32_t seed, int x, int y) {
  const std::vector<uint8_t> bgra = fixture::ExpectedBgra(fixture::RgbaSpec(w, h, seed));
  uint32_t v = 0;
  // For 4 x 3 at (1, 2) the offset is (2 * 4 + 1) * 4 = 36.
  std::memcpy(&v, &bgra[(static_cast<size_t>(y) * w + x) * 4], 4);
  return v;
}

// Holds several traps: "body" appears twice in base, body.png and body.bmp share one ID, "ghost"
// names a file that is not listed, and face has cnt 3 although sub_map lists only 0 and 2.
const char* kPack = R"({"version":1,
 "file":["sub/dir/body.png","face_0.png","face_2.png","body.bmp"],
 "size":{"width":8,"height":6},
 "sheet":false,
 "base":{"body":{"x":0,"y":0,"width":4,"height":3,"fileid":"body"},
         "body":{"x":9,"fileid":"other"},
         "ghost":{"fileid":"ghost"}},
 "sub":{"face":{"x":5,"y":6,"width":2,"height":2,"atr":1,"cnt":3,"fileid":"face"}},
 "sub_map":{"face":[0,2]}})";

TEST(ImagePack, ItemsVariantsAndCachedSprites) {
  PackGame game;
  game.Write("chara/pack.json", kPack);
  game.WritePng("chara/body.png", 4, 3, 1);
  game.WritePng("chara/face_0.png", 2, 2, 2);
  game.WritePng("chara/face_2.png", 2, 2, 3);
  // The pack keeps using the archive through this pointer. Declared after the game, it is
  // destroyed before it.
  render::CImagePack pack(&game.archive);
  ASSERT_TRUE(pack.Load(CStringUTF8("chara/pack.json"), false));
  EXPECT_EQ(pack.GetWidth(), 8);
  // A folder part is dropped: files come from the pack's folder; the first of an ID wins.
  EXPECT_EQ(pack.GetFiles().at("body").str(), "chara/body.png");
  EXPECT_EQ(pack.GetBaseItems().at("body")->fileid.str(), "body");

  // Pictures are decoded on first request: if Load had decoded them all, the counter below would
  // already stand at 3.
  render::ISpriteLayer* body = pack.GetBaseSprite(CStringUTF8("body"));
  ASSERT_NE(body, nullptr);
  // The second getter answers the very same sprite, so the decode count stays at 1.
  EXPECT_EQ(pack.GetPicBaseSprite(CStringUTF8("body")), body);
  EXPECT_EQ(g_decodes, 1);
  EXPECT_EQ(body->GetLayerKind(), 0);
  EXPECT_EQ(PixelAt(*body->GetPixelLayer(), 1, 2), Expected(4, 3, 1, 1, 2));

  render::SpritePoint at{};
  // Variant 2 of file ID "face" is the picture face_2.png, written with seed 3. The third argument
  // receives the item's position.
  render::ISpriteLayer* face = pack.GetSubSprite(CStringUTF8("face"), 2, &at);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(at, (render::SpritePoint{5, 6}));
  EXPECT_EQ(face->GetPosition(), (render::SpritePoint{5, 6}));
  EXPECT_EQ(PixelAt(*face->GetPixelLayer(), 0, 0), Expected(2, 2, 3, 0, 0));
  // Moves the cached sprite away, to show that the next request puts it back at the item's
  // position. A caller's move therefore does not last beyond that request.
  face->SetPosition(0, 0);
  EXPECT_EQ(pack.GetPicSubSprite(CStringUTF8("face"), 2), face);
  EXPECT_EQ(face->GetPosition(), (render::SpritePoint{5, 6}));
  // One decode for body and one for face_2; face_0 was never asked for and so never decoded.
  EXPECT_EQ(g_decodes, 2);
  EXPECT_TRUE(game.host.shown.empty());

  EXPECT_EQ(pack.GetBaseSprite(CStringUTF8("nobody")), nullptr);
  // The numbers in sub_map decide which variants exist, so 1 is missing even though cnt is 3.
  EXPECT_EQ(pack.GetSubSprite(CStringUTF8("face"), 1), nullptr);
  EXPECT_EQ(pack.GetSubSprite(CStringUTF8("nose"), 0), nullptr);
  // Unlike the three above, this ID is registered; only its picture is missing, hence the
  // different message.
  EXPECT_EQ(pack.GetBaseSprite(CStringUTF8("ghost")), nullptr);
  const std::vector<std::string> shown = {"ベースID nobody は存在しません\n[trace]",
                                          "サブID face の 1 は存在しません\n[trace]",
                                          "サブID nose は存在しません\n[trace]",
                                          "ghost が見つかりません。\n[trace]"};
  // Compares order and number too: each failed request shows one message, and the successful ones
  // showed none.
  EXPECT_EQ(game.host.shown, shown);

  pack.Clear();
  EXPECT_TRUE(pack.GetBaseItems().empty());
}

TEST(ImagePack, VersionTwoReadsTheFileListOnly) {
  PackGame game;
  std::string text = kPack;
  // 11 is the length of "version":1 with its quotes, so exactly that text is swapped and the rest
  // stays valid JSON.
  text.replace(text.find("\"version\":1"), 11, "\"version\":2");
  game.Write("p.json", text);
  render::CImagePack pack(&game.archive);
  EXPECT_TRUE(pack.Load(CStringUTF8("p.json"), false));
  EXPECT_EQ(pack.GetFiles().size(), 3u);  // body.png and body.bmp share the ID "body"
  EXPECT_TRUE(pack.GetBaseItems().empty());
  // The text still contains a base object, but it was not read, so the lookup fails like that of
  // an unknown ID.
  EXPECT_EQ(pack.GetBaseSprite(CStringUTF8("body")), nullptr);
  ASSERT_EQ(game.host.shown.size(), 1u);
  EXPECT_EQ(game.host.shown[0], "ベースID body は存在しません\n[trace]");
}

TEST(ImagePack, DamagedPacksGetTheirMessages) {
  struct Case {
    const char* text;  // null: no file
    const char* shown;
  };
  // From the version row on, each row supplies what the previous one lacked, so the rows also fix
  // the order of the checks: version, file, base, sub, sub_map, then the IDs in sub_map. A file
  // value of the wrong type gets the same message as a missing one.
  const Case cases[] = {
      {nullptr, "p.json が見つかりません。"},
      {"{", "p.json\nJSON 構文エラー\ncode:"},
      {R"({"file":[]})", "p.json\n version オブジェクトがありません。"},
      {R"({"version":1})", "file オブジェクトが存在しません。"},
      {R"({"version":1,"file":{}})", "file オブジェクトが存在しません。"},
      {R"({"version":1,"file":[]})", "base が存在しません。"},
      {R"({"version":1,"file":[],"base":{}})", "sub が存在しません。"},
      {R"({"version":1,"file":[],"base":{},"sub":{}})", "sub_map が存在しません。"},
      {R"({"version":1,"file":[],"base":{},"sub":{},"sub_map":{"eye":[0]}})",
       "サブオブジェクト eye が登録されていません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    PackGame game;
    if (c.text != nullptr) game.Write("p.json", c.text);
    render::CImagePack pack(&game.archive);
    EXPECT_FALSE(pack.Load(CStringUTF8("p.json"), false));
    // Loading stops at the first problem, so a pack lacking several objects still shows one
    // message.
    ASSERT_EQ(game.host.shown.size(), 1u);
    // rfind with position 0 can match only at the start, so this is a prefix test. The rest, such
    // as the JSON error code and the trace, is left open.
    EXPECT_EQ(game.host.shown[0].rfind(c.shown, 0), 0u) << game.host.shown[0];
  }
}

TEST(ImagePack, SheetFramesAreCutFromTheSheetPicture) {
  PackGame game;
  // Face asks for frames 0, 12, 3 and 7, while eye has no sheet in the file list at all.
  game.Write("p.json", R"({"version":1,"file":["face.json"],"sheet":true,"base":{},
    "sub":{"face":{"x":1,"y":2,"fileid":"face"},"eye":{"fileid":"eye"}},
    "sub_map":{"face":[0,12,3,7],"eye":[0]}})");
  // face_12 occurs twice, face_x has no number and fac_7 has the wrong prefix. face_3 would reach
  // x = 3 + 2 = 5 in a sheet only 4 wide.
  game.Write("face.json", R"({"frames":{
      "face_0":{"frame":{"x":0,"y":0,"w":2,"h":2}},
      "face_12":{"frame":{"x":2,"y":0,"w":2,"h":2}},
      "face_12":{"frame":{"x":0,"y":0,"w":1,"h":1}},
      "face_x":{"frame":{"x":0,"y":0,"w":1,"h":1}},
      "fac_7":{"frame":{"x":0,"y":0,"w":1,"h":1}},
      "face_3":{"frame":{"x":3,"y":0,"w":2,"h":2}}},
    "meta":{"image":"sheet.png"}})");
  game.WritePng("sheet.png", 4, 2, 9);
  render::CImagePack pack(&game.archive);
  // A missing sheet or a bad frame is shown but does not fail the pack; the remaining frames stay
  // usable.
  ASSERT_TRUE(pack.Load(CStringUTF8("p.json"), false));
  const std::vector<std::string> load_shown = {
      "eye が見つかりません。\n[trace]",
      "face.json\n フレーム face_3 (3, 0, 2, 2) がシート画像 (4 x 2) の中にありません。\n[trace]"};
  EXPECT_EQ(game.host.shown, load_shown);
  // Drops the load messages, so the count below covers lookups only.
  game.host.shown.clear();

  render::ISpriteLayer* twelve = pack.GetSubSprite(CStringUTF8("face"), 12);
  ASSERT_NE(twelve, nullptr);
  render::ILayer* layer = twelve->GetPixelLayer();
  // A width of 2 means that the first face_12 entry was kept, since the second is 1 wide.
  ASSERT_EQ(layer->GetWidth(), 2);
  for (int y = 0; y < 2; ++y) {
    // The frame starts at x = 2 in the sheet, so its pixel (1, 1) is sheet pixel (3, 1).
    for (int x = 0; x < 2; ++x) EXPECT_EQ(PixelAt(*layer, x, y), Expected(4, 2, 9, 2 + x, y));
  }
  // The position is that of the face item, not the frame's place (2, 0) in the sheet.
  EXPECT_EQ(twelve->GetPosition(), (render::SpritePoint{1, 2}));
  EXPECT_EQ(pack.GetSubSprite(CStringUTF8("face"), 3), nullptr);  // refused frame
  EXPECT_EQ(pack.GetSubSprite(CStringUTF8("face"), 7), nullptr);  // only "fac_7"
  EXPECT_EQ(pack.GetSubSprite(CStringUTF8("eye"), 0), nullptr);   // no sheet
  // One message for each of the three failed lookups; the request for 12 added none.
  EXPECT_EQ(game.host.shown.size(), 3u);
  EXPECT_EQ(game.host.shown[0], "サブID face の 3 は存在しません\n[trace]");
}

TEST(PackReader, FrameNumbersNeedTheFileIdAndDigits) {
  using render::pack_reader::FrameNumber;
  EXPECT_EQ(FrameNumber("face_12", "face"), 12);
  EXPECT_EQ(FrameNumber("face_0", "face"), 0);
  // At least one digit must follow the underscore.
  EXPECT_EQ(FrameNumber("face_", "face"), std::nullopt);
  EXPECT_EQ(FrameNumber("face", "face"), std::nullopt);
  EXPECT_EQ(FrameNumber("f_1", "face"), std::nullopt);
  EXPECT_EQ(FrameNumber("facex1", "face"), std::nullopt);
  EXPECT_EQ(FrameNumber("face_1a", "face"), std::nullopt);
  // A minus sign is not a digit, so negative numbers are refused.
  EXPECT_EQ(FrameNumber("face_-1", "face"), std::nullopt);
  // All digits, but beyond the 32-bit range: refused, not wrapped round to some other frame.
  EXPECT_EQ(FrameNumber("face_9999999999", "face"), std::nullopt);
}

// Button has no sub_map here, so its variants come from cnt and the sheet. The "many" item shares
// that sheet but asks for a billion variants.
const char* kSet = R"({"version":1,"file":["ui/back.png","ui/button.json"],
  "size":{"width":10,"height":10},
  "base":{"back":{"x":0,"y":0,"width":4,"height":3,"fileid":"back"}},
  "sub":{"button":{"x":1,"y":1,"width":2,"height":2,"atr":0,"cnt":3,"fileid":"button"},
         "many":{"cnt":1000000000,"fileid":"button"}}})";

// The picture is named from the game folder, "set/" included, not relative to this JSON file.
// Three frames of width 2 fill its width of 6.
const char* kButtonSheet = R"({"frames":{
  "button_0":{"frame":{"x":0,"y":0,"w":2,"h":2}},
  "button_1":{"frame":{"x":2,"y":0,"w":2,"h":2}},
  "button_2":{"frame":{"x":4,"y":0,"w":2,"h":2}}},
  "meta":{"image":"set/button.png"}})";

TEST(PackageImageSet, DecodesEverythingAtLoad) {
  for (bool texture : {false, true}) {
    SCOPED_TRACE(texture);
    PackGame game;
    game.Write("set/set.json", kSet);
    game.WritePng("set/back.png", 4, 3, 4);
    game.Write("set/button.json", kButtonSheet);
    game.WritePng("set/button.png", 6, 2, 5);
    render::CPackageImageSet set(&game.archive);
    ASSERT_TRUE(set.Load(CStringUTF8("set/set.json"), texture));
    // The button and many items each decode the shared sheet for themselves, and back adds one. No
    // getter has run yet, so all the work was done in Load.
    EXPECT_EQ(g_decodes, 3);  // the base picture and the sheet picture twice
    const render::ImagePackItem* back = set.GetBaseItem(CStringUTF8("back"));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->layer, nullptr);
    // The texture flag chooses the layer kind: 2 when set, 0 otherwise.
    EXPECT_EQ(back->layer->GetLayerKind(), texture ? 2 : 0);
    if (texture) {
      EXPECT_EQ(back->layer->IsRenderTarget(), 1);
    }
    EXPECT_EQ(PixelAt(*back->layer, 3, 2), Expected(4, 3, 4, 3, 2));

    const render::ImagePackItem* button = set.GetSubItem(CStringUTF8("button"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->variants.size(), 3u);
    // The variants are kept in key order from 0, so the last of three has key 2.
    EXPECT_EQ(button->variants.rbegin()->first, 2);
    // A widget's copy of frame 2 from the sheet picture.
    const render::FrameRect* frame = set.GetSubFrame(CStringUTF8("button"), 2);
    ASSERT_NE(frame, nullptr);
    auto target = render::CreateLayer(0, 2, 2, 0);
    // Frame 2 is (4, 0, 2, 2), so target pixel (1, 1) comes from sheet pixel (5, 1).
    target->Copy(0, 0, frame->w, frame->h, button->sprite->GetPixelLayer(), frame->x, frame->y, 1);
    EXPECT_EQ(PixelAt(*target, 1, 1), Expected(6, 2, 5, 5, 1));
    // An index past the last frame answers null without a message; the count of 1 below belongs to
    // many alone.
    EXPECT_EQ(set.GetSubFrame(CStringUTF8("button"), 3), nullptr);

    // A count beyond the sheet's frames is cut to them.
    EXPECT_EQ(set.GetSubItem(CStringUTF8("many"))->variants.size(), 3u);
    ASSERT_EQ(game.host.shown.size(), 1u);
    EXPECT_EQ(game.host.shown[0],
              "set/set.json\n サブID many の cnt 1000000000 はシートのフレーム数 3 を超えています。"
              "\n[trace]");
    // The set is a local object, so this call empties it but must leave the object itself alive:
    // the next line still uses it.
    set.DeleteThis();
    EXPECT_EQ(set.GetBaseItem(CStringUTF8("back")), nullptr);
  }
}

TEST(PackageImageSet, OtherVersionsAndMissingSets) {
  PackGame game;
  std::string text = kSet;
  // The version becomes the string "1", which does not count as version 1. Load still answers true
  // but reads no items and decodes nothing.
  text.replace(text.find("\"version\":1"), 11, "\"version\":\"1\"");
  game.Write("v.json", text);
  render::CPackageImageSet set(&game.archive);
  EXPECT_TRUE(set.Load(CStringUTF8("v.json"), false));
  EXPECT_TRUE(set.GetBaseItems().empty());
  EXPECT_EQ(g_decodes, 0);
  EXPECT_FALSE(set.Load(CStringUTF8("none.json"), false));
  // Only the missing file is shown; the set with the other version passed silently.
  ASSERT_EQ(game.host.shown.size(), 1u);
  EXPECT_EQ(game.host.shown[0], "none.json\n ファイルが存在しません。\n[trace]");
}

}  // namespace
