// vuma-run --capture: the back buffer after a frame's drawing step as an
// 8-bit RGBA PNG with alpha 255, at several frames; frames never reached and
// files that cannot be written are reported on standard error.
#include <gtest/gtest.h>
#include <png.h>

#include <fstream>
#include <memory>
#include <vector>

#include "core/app/vuma_win_app.h"
#include "render/sprite_layer.h"
#include "script/func.h"
#include "tests/tools/vuma-run/game_folder.h"

namespace {

namespace fs = std::filesystem;
using test_game::GameFolder;
using test_game::Options;
using test_game::RunGameFolder;

// Owns the sprites between the script's two calls, as the module's Execute returns while the
// sprite must stay on screen.
std::vector<std::unique_ptr<render::CSpriteTexture>>& Sprites() {
  static std::vector<std::unique_ptr<render::CSpriteTexture>> sprites;
  return sprites;
}

// Sub-function 0 shows a red 100x50 texture sprite at (10, 20); 1 removes it.
class SpriteModule : public CFunc {
 public:
  explicit SpriteModule(CScriptVM& vm) : CFunc(vm) {}
  void Execute(CScript&) override {
    if (PopInt() == 0) {
      auto sprite = std::make_unique<render::CSpriteTexture>();
      sprite->Create(10, 20, 100, 50, 10);
      sprite->GetPixelLayer()->FillColor(0, 0, 100, 50, 0xFFFF0000u, 1);
      sprite->Show();
      // Without this move the sprite would be destroyed at the end of the block, before a frame
      // could show it.
      Sprites().push_back(std::move(sprite));
    } else {
      Sprites().clear();
    }
    // Raised on both branches, since removing the sprite changes the picture as much as showing it
    // does.
    SetRedrawFlag();
  }
};

// A width of 0 means that the file could not be read, so tests assert the size before they look at
// pixels.
struct Picture {
  int width = 0;
  int height = 0;
  bool rgba8 = false;
  std::vector<uint8_t> rgba;
  // Reorders the stored R, G, B, A bytes into 0xAARRGGBB, the form FillColor is given: FF 00 00 FF
  // becomes 0xFFFF0000. Coordinates are not checked against the size.
  uint32_t At(int x, int y) const {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
  }
};

Picture ReadPng(const fs::path& path) {
  Picture out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  // The file's own format is noted before the next line asks for conversion to RGBA, which would
  // otherwise hide a file stored without alpha or with 16-bit channels.
  out.rgba8 = image.format == PNG_FORMAT_RGBA;
  image.format = PNG_FORMAT_RGBA;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  // A failure in the pixel data resets the width, so a damaged file looks the same to callers as a
  // missing one.
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) out.width = 0;
  return out;
}

TEST(Capture, FramesAsDrawnUnreachedAndUnwritable) {
  GameFolder game;
  // The sprite is shown, left up for a wait, then removed before a second wait; frame 12 falls in
  // the first and frame 40 in the second.
  game.AddScript("start.scd", "call 11 0\ncall 0 9 20\ncall 11 1\ncall 0 9 20\nend\n");
  game.Write();
  auto options = Options(game);
  options.extra_modules = [](script::ModuleTable& table) {
    table.Set(11, &script::RunModule<SpriteModule>);
  };
  const fs::path dir = game.dir();
  // The list is out of frame order and names frame 12 twice, so one frame must serve two captures,
  // and the one that cannot be written must not spoil the other.
  options.captures = {{12, (dir / "shown.png").string()},
                      {0, (dir / "first.png").string()},
                      {40, (dir / "gone.png").string()},
                      {12, (dir / "missing-folder" / "x.png").string()},
                      {99999, (dir / "never.png").string()}};
  auto r = RunGameFolder(options);
  // The two failed captures are only reported; the run still ends with status 0.
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(Sprites().empty());
  // The whole text is compared, so the order counts too: the write error comes before the report
  // on the frame that was never reached.
  EXPECT_EQ(r.err, "vuma-run: cannot write " + (dir / "missing-folder" / "x.png").string() +
                       "\nvuma-run: capture at frame 99999 not reached\n");
  EXPECT_FALSE(fs::exists(dir / "never.png"));

  const Picture shown = ReadPng(dir / "shown.png");
  ASSERT_EQ(shown.width, 640);
  ASSERT_EQ(shown.height, 480);
  EXPECT_TRUE(shown.rgba8);
  EXPECT_EQ(shown.At(10, 20), 0xFFFF0000u);
  // The last pixel covered: 10 + 100 - 1 = 109 across and 20 + 50 - 1 = 69 down. The next one
  // diagonally is already background.
  EXPECT_EQ(shown.At(109, 69), 0xFFFF0000u);
  EXPECT_EQ(shown.At(110, 70), 0xFF000000u);
  EXPECT_EQ(shown.At(0, 0), 0xFF000000u);
  const Picture gone = ReadPng(dir / "gone.png");
  ASSERT_EQ(gone.width, 640);
  EXPECT_EQ(gone.At(10, 20), 0xFF000000u);
  for (const Picture* p : {&shown, &gone}) {
    // Starts at byte 3 and steps by 4, so it visits the alpha of every pixel.
    for (size_t i = 3; i < p->rgba.size(); i += 4) ASSERT_EQ(p->rgba[i], 255);
  }
  // Before anything was drawn the screen is opaque black.
  const Picture first = ReadPng(dir / "first.png");
  ASSERT_EQ(first.width, 640);
  EXPECT_EQ(first.At(10, 20), 0xFF000000u);
}

TEST(Capture, FullScreenLetterboxesTheLogicalScreenOnTheMonitor) {
  GameFolder game;
  game.AddScript("start.scd", "call 11 0\ncall 0 9 30\ncall 11 1\nend\n");
  game.Write();
  auto options = Options(game);
  options.extra_modules = [](script::ModuleTable& table) {
    table.Set(11, &script::RunModule<SpriteModule>);
  };
  const fs::path dir = game.dir();
  // The full-screen menu command at frame 3; the fake window's monitor is 1920x1080.
  {
    // The inner block closes the stream, so the events are written out before the run opens the
    // file.
    std::ofstream events(dir / "events.txt");
    events << "3 command 40004\n";
  }
  options.events_file = (dir / "events.txt").string();
  // Late enough for the command at frame 3 to have taken effect, and still within the wait that
  // keeps the sprite up.
  options.captures = {{20, (dir / "full.png").string()}};
  auto r = RunGameFolder(options);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  const Picture full = ReadPng(dir / "full.png");
  ASSERT_EQ(full.width, 1920);
  ASSERT_EQ(full.height, 1080);
  // 640x480 fitted to 1440x1080 at (240, 0): the sprite's (10, 20)-(110, 70)
  // lands at (262.5, 45)-(487.5, 157.5).
  EXPECT_EQ(full.At(300, 100), 0xFFFF0000u);
  EXPECT_EQ(full.At(480, 150), 0xFFFF0000u);
  // Inside the scaled screen, which starts at x = 240, but left of the sprite's edge at 262.5, so
  // this black is the game's own background.
  EXPECT_EQ(full.At(250, 100), 0xFF000000u);
  EXPECT_EQ(full.At(100, 100), 0xFF000000u);  // the bar on the left
  // The bar on the right, which starts at 240 + 1440 = 1680.
  EXPECT_EQ(full.At(1800, 500), 0xFF000000u);
}

}  // namespace
