// Module 39 end to end: scenes built with module 32, captured into sprites,
// shown, saved and loaded; the frames and files compared with what the raster
// rules and the area average give.
#include "modules/func_capture.h"

#include <gtest/gtest.h>

#include "tests/modules/capture_game.h"

namespace {

using namespace capture_test;

// Background pixel (x, y): opaque, every pixel different.
uint32_t Background(int x, int y) {
  return 0xFF000000u | static_cast<uint32_t>(x % 256) << 16 | static_cast<uint32_t>(y % 256) << 8 |
         static_cast<uint32_t>((x / 7 + y / 3) % 256);
}

void Put(Picture& p, int x, int y, uint32_t argb) {
  uint8_t* d = p.at(x, y);
  d[0] = argb & 0xFF;
  d[1] = (argb >> 8) & 0xFF;
  d[2] = (argb >> 16) & 0xFF;
  d[3] = argb >> 24;
}

void Blit(Picture& dst, const Picture& src, int left, int top) {
  for (int y = 0; y < src.height; ++y) {
    for (int x = 0; x < src.width; ++x) std::memcpy(dst.at(left + x, top + y), src.at(x, y), 4);
  }
}

TEST(CaptureModule, AThumbnailOfTheSceneIsShownSavedAndLoadedBack) {
  Game game(1280, 720);
  game.Png("bg.png", 1280, 720, Background);
  std::string code = NewSprite(1, 0, 0) + Call(32, 1, {S("bg.png"), I(1)});
  code += NewSprite(2, 100, 0, 100, 50) + Fill(2, 300, 200, 0xFF0000FF);
  // The capture sprite, shown where it was made.
  code += Call(39, 0, {I(160), I(90)}) + ToGlobal(0);
  code += Call(32, 5, {Global(0), I(200)}) + Call(32, 4, {Global(0), I(1)});
  code += Call(39, 2, {S("%SAVE%\\Thumb.DAT"), Global(0)});
  // Loaded into a sprite elsewhere: it keeps its place.
  code += NewSprite(3, 300, 1, 500, 300) + Call(39, 1, {S("%save%/thumb.dat"), Sprite(3)});
  // A texture sprite takes the file and writes it back the same.
  code += "call 32 0 0 4 -1 2 1\n" + Call(39, 1, {S("%save%/THUMB.dat"), Sprite(4)});
  code += Call(39, 2, {S("%save%/texture.dat"), Sprite(4)});
  code += "call 0 14\ncall 0 9 2000\n";
  vuma_run::RunOptions options = game.Options();
  // Each call takes a frame or so; the long wait holds the finished scene.
  options.captures.push_back({1000, (game.dir() / "frame.png").string()});
  const GameRun run = game.Start(code, options);
  ASSERT_EQ(run.end, "empty") << run.output.out << run.output.err;
  EXPECT_TRUE(run.boxes.empty()) << run.output.out;

  Picture scene{1280, 720, std::vector<uint8_t>(1280u * 720u * 4u)};
  for (int y = 0; y < 720; ++y) {
    for (int x = 0; x < 1280; ++x) Put(scene, x, y, Background(x, y));
  }
  for (int y = 50; y < 250; ++y) {
    for (int x = 100; x < 400; ++x) Put(scene, x, y, 0xFF0000FF);
  }
  const Picture thumb = Halftone(scene, 160, 90);
  const Picture saved = ReadCaptureFile(game.save() / "thumb.dat");
  ASSERT_EQ(saved.width, 160);
  ASSERT_EQ(saved.height, 90);
  EXPECT_EQ(saved.bgra, thumb.bgra);
  EXPECT_EQ(fs::file_size(game.save() / "thumb.dat"), 8u + 160u * 90u * 4u);
  EXPECT_EQ(ReadCaptureFile(game.save() / "texture.dat").bgra, thumb.bgra);

  Picture expected = scene;
  Blit(expected, thumb, 0, 0);
  Blit(expected, thumb, 500, 300);
  const Picture frame = ReadPng(game.dir() / "frame.png");
  ASSERT_EQ(frame.width, 1280);
  ASSERT_EQ(frame.height, 720);
  size_t differing = 0;
  for (size_t i = 0; i < frame.bgra.size(); ++i) differing += frame.bgra[i] != expected.bgra[i];
  EXPECT_EQ(differing, 0u);
}

TEST(CaptureModule, CapturesIntoASpriteUpToThePriorityLimit) {
  Game game;
  std::string code = NewSprite(1, 0, 0) + Fill(1, 640, 480, 0xFFFF0000);
  code += NewSprite(2, 100, 0) + Fill(2, 640, 480, 0xFF0000FF);
  code += "call 32 0 0 3 -1 1 0\n" + Fill(3, 8, 6, 0x00000000);
  for (int limit : {99, 100, -1}) {
    code += Call(39, 3, {Sprite(3), I(limit)});
    code += Call(39, 2, {S("%save%/limit" + std::to_string(limit) + ".dat"), Sprite(3)});
  }
  // A picture without a canvas only becomes opaque.
  code += "call 32 0 0 4 -1 0 0\n" + Fill(4, 3, 2, 0x10203040);
  code += Call(39, 3, {Sprite(4), I(-1)}) + Call(39, 2, {S("%save%/memory.dat"), Sprite(4)});
  const GameRun run = game.Start(code);
  ASSERT_EQ(run.end, "empty") << run.output.out << run.output.err;
  struct Expect {
    const char* file;
    uint32_t bgra;
  };
  // As 0xAARRGGBB.
  for (const Expect& e : {Expect{"limit99.dat", 0xFFFF0000u}, Expect{"limit100.dat", 0xFF0000FFu},
                          Expect{"limit-1.dat", 0xFF0000FFu}, Expect{"memory.dat", 0xFF203040u}}) {
    SCOPED_TRACE(e.file);
    const Picture p = ReadCaptureFile(game.save() / e.file);
    ASSERT_GT(p.width, 0);
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        uint32_t v;
        std::memcpy(&v, p.at(x, y), 4);
        ASSERT_EQ(v, e.bgra) << x << "," << y;
      }
    }
  }
}

TEST(CaptureModule, WrongValuesAreShownAndTheOldCaptureIsGone) {
  Game game;
  std::string code = "push 7777\n";
  code += Call(39, 0, {I(4), I(4)}) + ToGlobal(0) + Call(39, 0, {I(4), I(4)}) + ToGlobal(1);
  code += Call(32, 4, {Global(0), I(1)});  // the first capture sprite is gone
  code += Call(32, 4, {Global(1), I(0)});  // the second is filed as -1
  code += Call(32, 4, {Sprite(-1), I(0)});
  code += Call(39, 1, {S("%save%/x.dat"), I(5)}) + Call(39, 2, {S("%save%/x.dat"), I(5)});
  code += Call(39, 3, {I(5), I(-1)});
  code += "call 33 0 0 1 0 0 4 4 -1 0 0\n" + Call(39, 1, {S("%save%/x.dat"), "call 33 1 1"});
  // 0 or less: an empty picture; above 16384 the creation error ends the game.
  code += Call(39, 0, {I(0), I(-5)}) + "drop\n";
  code += ShowInt("bottom");
  code += Call(39, 0, {I(16385), I(1)});
  const GameRun run = game.Start(code);
  EXPECT_EQ(run.end, "error");
  const std::string need = "スプライトオブジェクトを渡してください";
  const std::vector<std::string> expected = {
      need, need, need, need, need, "bottom=7777", "スプライトオブジェクトの作成に失敗しました。"};
  ASSERT_EQ(run.boxes.size(), expected.size()) << run.output.out;
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(run.boxes[i].text, expected[i]) << i;
    EXPECT_TRUE(run.boxes[i].traced) << i;
  }
}

TEST(CaptureModule, AMissingFileNamesTheExpandedPathAndEndsTheGame) {
  Game game;
  const GameRun run =
      game.Start("call 32 0 0 1 -1 0 0\n" + Call(39, 1, {S("%SAVE%\\Saves\\None.DAT"), Sprite(1)}));
  EXPECT_EQ(run.output.status, vuma_run::kExitError);
  EXPECT_EQ(run.end, "error");
  ASSERT_EQ(run.boxes.size(), 1u) << run.output.out;
  EXPECT_EQ(run.boxes[0].text,
            vuma_run::EscapeText((game.save() / "saves/none.dat").string() + " がありません。"));
  EXPECT_FALSE(run.boxes[0].traced);
}

}  // namespace
