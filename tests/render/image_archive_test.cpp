// The image archive: loader rules, decoding into layers and sprites, and the
// failures the player sees.
#include "render/image_archive.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "core/base/exceptions.h"
#include "render/sprite_layer.h"
#include "tests/fixtures/images/png_fixture.h"
#include "tests/render/image_test_support.h"

namespace {

using image_test::GameFolder;
using image_test::PixelAt;
using image_test::TstFile;

// Alpha steps down along the row: FF, 80, 00. The half-transparent green pixel is compared whole
// at (1, 0), so a loader that multiplied colour by alpha would give about 80008000 there and fail.
const uint32_t kTop[3] = {0xFF0000FFu, 0x8000FF00u, 0x00FF0000u};
// Each value differs from the others and from the top row, so a flipped row or a shifted column
// cannot pass by chance.
const uint32_t kBottom[3] = {0xFF111111u, 0xFF222222u, 0xFF333333u};

// Gives 36 bytes: 4 of signature, 4 each for width and height, then 24 of pixels with the top row
// first.
std::string Tst3x2() {
  return TstFile(3, 2, {kTop[0], kTop[1], kTop[2], kBottom[0], kBottom[1], kBottom[2]});
}

TEST(CopyDecodedPixels, TheBlocksLastRowLandsOnTopAndShortBlocksAreRefused) {
  // Block rows R0 (first in memory) and R1: R1 is the picture's top row.
  const uint32_t block[6] = {1, 2, 3, 4, 5, 6};
  // At four bytes a pixel, 3 x 2 needs 24 bytes, which is exactly sizeof block.
  const ImageInfo info{3, 2, 0};
  auto layer = render::CreateLayer(0, 3, 2, 0);
  ASSERT_TRUE(render::CopyDecodedPixels(*layer, reinterpret_cast<const uint8_t*>(block),
                                        sizeof block, info));
  // The copy turns the rows over: layer row 0 comes from R1 (4, 5, 6) and layer row 1 from R0 (1,
  // 2, 3).
  EXPECT_EQ(PixelAt(*layer, 0, 0), 4u);
  EXPECT_EQ(PixelAt(*layer, 2, 0), 6u);
  EXPECT_EQ(PixelAt(*layer, 0, 1), 1u);

  // A block one byte short, or a size that is not positive, copies nothing.
  auto untouched = render::CreateLayer(0, 3, 2, 0);
  const auto* bytes = reinterpret_cast<const uint8_t*>(block);
  // 23 bytes against the 24 needed: the size is checked up front, so not even the complete first
  // row is copied.
  EXPECT_FALSE(render::CopyDecodedPixels(*untouched, bytes, sizeof block - 1, info));
  EXPECT_FALSE(render::CopyDecodedPixels(*untouched, bytes, sizeof block, ImageInfo{0, 2, 0}));
  EXPECT_FALSE(render::CopyDecodedPixels(*untouched, bytes, sizeof block, ImageInfo{3, -1, 0}));
  // No value in the block is 0, so a 0 here means that none of the three refused calls wrote this
  // pixel.
  EXPECT_EQ(PixelAt(*untouched, 0, 0), 0u);

  // A smaller layer gets the clipped top-left part.
  auto small = render::CreateLayer(0, 2, 1, 0);
  ASSERT_TRUE(render::CopyDecodedPixels(*small, bytes, sizeof block, info));
  // The clipping applies to the picture after the rows are turned over. Cutting the block in
  // memory order would give 1 and 2 instead.
  EXPECT_EQ(PixelAt(*small, 0, 0), 4u);
  EXPECT_EQ(PixelAt(*small, 1, 0), 5u);
}

TEST(CreateLayerAndSprite, KindsMakeTheirClassesAndOthersNothing) {
  for (int kind : {0, 1, 2}) {
    auto layer = render::CreateLayer(kind, 5, 4, 0);
    // ASSERT ends the test here on null, before the pointer is used below.
    ASSERT_NE(layer, nullptr) << kind;
    EXPECT_EQ(layer->GetLayerKind(), kind);
    EXPECT_EQ(layer->GetWidth(), 5);
    EXPECT_EQ(layer->GetHeight(), 4);
    auto sprite = render::CreateSprite(kind, 0);
    ASSERT_NE(sprite, nullptr) << kind;
    EXPECT_EQ(sprite->GetLayerKind(), kind);
  }
  // 3 and -1 lie just outside the valid kinds 0 to 2. They answer null and do not fall back to
  // another kind, so a caller has to check the result.
  EXPECT_EQ(render::CreateLayer(3, 5, 4, 0), nullptr);
  EXPECT_EQ(render::CreateLayer(-1, 5, 4, 0), nullptr);
  EXPECT_EQ(render::CreateSprite(3, 0), nullptr);
}

// One row per case: loaders named (in order), the file asked for, and the
// result: the picture, a shown message, or a file error.
struct LoaderCase {
  const char* what;
  // The order matters: when two loaders answer the same extension, the earlier one serves it.
  std::vector<std::string> loaders;
  const char* name;
  const char* shown;  // null: decodes
};

// Each row gets a fresh game folder holding every plug-in and picture, and only the list given to
// Open changes. The outcome therefore depends on the loaders named and their order, not on which
// files exist.
TEST(ImageArchive, LoaderRules) {
  const LoaderCase cases[] = {
      {"plug-in", {"tst"}, "pic.tst", nullptr},
      {"first loader of an extension keeps it", {"tst", "tst_info_fails"}, "pic.tst", nullptr},
      {"second loader is never called",
       {"tst_info_fails", "tst"},
       "pic.tst",
       "pic.tst\ntst_info_failsより画像情報の取得に失敗しました。\n[trace]"},
      {"a name's extension is compared unchanged",
       {"tst"},
       "PIC.TST",
       "PIC.TST に対応したローダーライブラリがありません。\n[trace]"},
      {"no loaders at all", {}, "pic.tst", "pic.tst に対応したローダーライブラリがありません。\n[trace]"},
      {"information failure names file and library",
       {"plugins/tst_info_fails.dll"},
       "pic.tst",
       "pic.tst\nplugins/tst_info_fails.dllより画像情報の取得に失敗しました。\n[trace]"},
      {"short pixel block",
       {"tst_short"},
       "pic.tst",
       "pic.tst\ntst_shortより画像データの取得に失敗しました。\n[trace]"},
      {"missing GetImage export",
       {"tst_no_get_image"},
       "pic.tst",
       "pic.tst\ntst_no_get_imageより画像データの取得に失敗しました。\n[trace]"},
      {"built-in png by stem", {"Plugins/PNG.DLL"}, "pic.png", nullptr},
      {"built-in png, upper-case name", {"PNG"}, "pic.png", nullptr},
      {"PNG data under another extension", {"png"}, "pic.tst", "pic.tst に対応したローダーライブラリがありません。\n[trace]"},
      {"damaged PNG",
       {"png"},
       "bad.png",
       "bad.png\npngより画像情報の取得に失敗しました。\n[trace]"},
      {"PNG whose data is damaged",
       {"png"},
       "cut.png",
       "cut.png\npngより画像データの取得に失敗しました。\n[trace]"},
  };
  // One spec produces both the encoded file and the pixels it must decode to, so the two cannot
  // drift apart.
  const fixture::PngSpec spec = fixture::RgbaSpec(3, 2, 11);
  const std::vector<uint8_t> png = fixture::WritePng(spec);
  const std::vector<uint8_t> expected = fixture::ExpectedBgra(spec);
  for (const LoaderCase& c : cases) {
    SCOPED_TRACE(c.what);
    GameFolder game;
    game.Install(TST_LOADER, "tst.so");
    game.Install(TST_INFO_FAILS, "tst_info_fails.so");
    // The case list names this one "plugins/tst_info_fails.dll": the .dll ending leads to the .so
    // file, while the message still quotes the name as it was listed.
    game.Install(TST_INFO_FAILS, "plugins/tst_info_fails.so");
    game.Install(TST_SHORT_BLOCK, "tst_short.so");
    game.Install(TST_NO_GET_IMAGE, "tst_no_get_image.so");
    game.Write("pic.tst", Tst3x2());
    game.Write("pic.png", image_test::Bytes(png));
    // The eight signature bytes are right but no header follows, so the failure comes at the
    // information step.
    game.Write("bad.png", "\x89PNG\r\n\x1a\n-not-a-png");
    // The start stays whole, so reading the information succeeds. The closing IEND chunk takes 12
    // bytes, so losing 20 also cuts 8 bytes into the chunk before it, and the failure comes at the
    // pixel step.
    game.Write("cut.png", image_test::Bytes(png).substr(0, png.size() - 20));
    game.Open(c.loaders);
    std::unique_ptr<render::ILayer> layer = game.archive.LoadLayer(CStringUTF8(c.name), 0, 0);
    if (c.shown == nullptr) {
      ASSERT_NE(layer, nullptr);
      // A successful load must stay silent; a warning beside a good picture would also be an
      // error.
      EXPECT_TRUE(game.host.shown.empty());
      ASSERT_EQ(layer->GetWidth(), 3);
      ASSERT_EQ(layer->GetHeight(), 2);
      if (std::string(c.name) == "pic.png") {
        for (int y = 0; y < 2; ++y) {
          for (int x = 0; x < 3; ++x) {
            uint32_t want = 0;
            // The expected bytes are packed rows, top row first. Pixel (2, 1) starts at (1 * 3 +
            // 2) * 4 = 20, the last of the 24 bytes. B, G, R, A in memory read as 0xAARRGGBB on a
            // little-endian machine.
            std::memcpy(&want, &expected[(y * 3 + x) * 4], 4);
            EXPECT_EQ(PixelAt(*layer, x, y), want);
          }
        }
      } else {
        // (0, 0) and (2, 1) are opposite corners, so together they catch both a vertical flip and
        // a mirrored row.
        EXPECT_EQ(PixelAt(*layer, 0, 0), kTop[0]);
        EXPECT_EQ(PixelAt(*layer, 1, 0), kTop[1]);
        EXPECT_EQ(PixelAt(*layer, 2, 1), kBottom[2]);
      }
    } else {
      EXPECT_EQ(layer, nullptr);
      // Exactly one message: a failing loader ends the attempt, and no later loader for the
      // extension adds a second one.
      ASSERT_EQ(game.host.shown.size(), 1u);
      EXPECT_EQ(game.host.shown[0], c.shown);
    }
  }
}

TEST(ImageArchive, AMissingFileIsAFileErrorNotABox) {
  GameFolder game;
  game.Open({"png"});
  try {
    (void)game.archive.LoadLayer(CStringUTF8("nothing.png"), 0, 0);
    // Reached only when LoadLayer returns normally, which is itself the failure here.
    FAIL() << "no file error";
  } catch (const CFileException& e) {
    // The exception carries the name as it was asked for, without the game folder in front.
    EXPECT_EQ(e.GetFileName().str(), "nothing.png");
    // The [trace] line shows that the text went through the host's FormatScriptError, although
    // ShowWarning was not called.
    EXPECT_EQ(e.GetMessage().str(), "ファイルが存在しません。\n[trace]");
  }
  EXPECT_THROW((void)game.archive.LoadSprite(CStringUTF8("nothing.png"), 0, 0, 0), CFileException);
  EXPECT_TRUE(game.host.shown.empty());
}

TEST(ImageArchive, PlugInsLoadOnlyFromInsideTheGameFolder) {
  test_support::TempFolder outside{"vuma-outside"};
  // The file is a working plug-in, so a refusal must come from where it lies and not from its
  // content.
  std::filesystem::copy_file(TST_LOADER, outside.path() / "far.so");
  struct Case {
    const char* what;
    // Null stands for the absolute path, which is known only once the outside folder exists and is
    // built in the loop.
    const char* name;
  };
  const Case cases[] = {
      {"no such plug-in", "absent"},
      {"outside through ..", "../far"},
      {"absolute path outside", nullptr},
      {"in the save folder inside the game folder", "save/tst"},
      {"a symbolic link leading out", "linked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameFolder game;
    // Lies inside the game folder but also inside the save folder passed to Open below, and the
    // save folder takes precedence: it is refused.
    game.Install(TST_LOADER, "save/tst.so");
    // The link's own path is inside the game folder and only its target is outside, so a check on
    // the unresolved path would let it through.
    std::filesystem::create_symlink(outside.path() / "far.so", game.folder.path() / "linked.so");
    // Puts a real plug-in where "../far" points, so that case cannot pass merely because the file
    // is absent.
    std::filesystem::copy_file(TST_LOADER, game.folder.path().parent_path() / "far.so",
                               std::filesystem::copy_options::overwrite_existing);
    const std::string name = c.name != nullptr ? c.name : (outside.path() / "far").string();
    try {
      game.Open({name}, game.game() + "save/");
      FAIL() << "opened";
    } catch (const CExecException& e) {
      // All five cases give the same text, with the name exactly as passed in. A caller cannot
      // tell a missing plug-in from a refused one.
      EXPECT_EQ(e.str(), "Failed to open plugin " + name + ".");
    }
    // This copy sits beside the game folder, not in it, so it has to be removed by hand in each
    // round.
    std::filesystem::remove(game.folder.path().parent_path() / "far.so");
  }
  // A plug-in without GetExec.
  GameFolder game;
  game.Install(TST_NO_EXEC, "noexec.so");
  try {
    game.Open({"noexec"});
    FAIL() << "opened";
  } catch (const CExecException& e) {
    // The library opens, but without GetExec its extension cannot be learned. The text differs
    // from that of a file that cannot be opened, so the two failures stay distinguishable.
    EXPECT_EQ(e.str(), "Failed to excec function plugin noexec.");
  }
}

TEST(ImageArchive, SpritesHoldThePictureAtTheirPosition) {
  GameFolder game;
  game.Install(TST_LOADER, "tst.so");
  game.Write("pic.tst", Tst3x2());
  game.Open({"tst"});
  for (int kind : {0, 1, 2}) {
    SCOPED_TRACE(kind);
    std::unique_ptr<render::ISpriteLayer> sprite =
        game.archive.LoadSprite(CStringUTF8("pic.tst"), kind, 0, 7);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetLayerKind(), kind);
    // The sprite keeps its pixel layer and hands out a plain pointer, so the sprite must outlive
    // the checks below.
    render::ILayer* layer = sprite->GetPixelLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetWidth(), 3);
    EXPECT_EQ(PixelAt(*layer, 0, 0), kTop[0]);
    EXPECT_EQ(PixelAt(*layer, 2, 1), kBottom[2]);
  }
  // Into a given sprite: attached at the sprite's position.
  render::CSpriteLayer target(0, false);
  // Starts as a 1 x 1 sprite, so a width of 3 afterwards proves that its pixel layer was replaced.
  target.Create(10, 20, 1, 1, 0);
  // This overload answers the address of the sprite it was given, and creates no new one.
  EXPECT_EQ(game.archive.LoadSprite(CStringUTF8("pic.tst"), 0, 0, 3, target), &target);
  ASSERT_NE(target.GetPixelLayer(), nullptr);
  EXPECT_EQ(target.GetPixelLayer()->GetWidth(), 3);
  EXPECT_EQ(target.GetPosition().x, 10);
  EXPECT_EQ(target.GetPosition().y, 20);
  EXPECT_EQ(PixelAt(*target.GetPixelLayer(), 0, 0), kTop[0]);
  // An undecodable picture leaves the given sprite alone and answers null.
  game.Write("bad.tst", "TST1");
  // Four bytes of signature without width or height, so the loader has nothing to decode.
  EXPECT_EQ(game.archive.LoadSprite(CStringUTF8("bad.tst"), 0, 0, 3, target), nullptr);
  EXPECT_EQ(game.archive.LoadSprite(CStringUTF8("bad.tst"), 0, 0, 3), nullptr);
  // One message for each of the two failed calls; the successful loads above added none.
  EXPECT_EQ(game.host.shown.size(), 2u);
  // The width is still that of pic.tst, so the old pixel layer is dropped only once a new picture
  // has been decoded.
  EXPECT_EQ(target.GetPixelLayer()->GetWidth(), 3);
}

}  // namespace
