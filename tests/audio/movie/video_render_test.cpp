// The renderer: frames into a sprite's picture top row first whatever the
// layer's row order, alpha 0xFF, the layer's size as it is now; nothing while
// minimised or once the sprite is gone.
#include "audio/movie/video_render.h"

#include <gtest/gtest.h>

#include "audio/movie/media_file.h"
#include "platform/headless/manual_clock.h"
#include "render/dib.h"
#include "render/sprite_layer.h"
#include "tests/audio/movie/movie_fixtures.h"
#include "tests/support/ci_skip.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// 'r', 'b' or '?' for a pixel of a layer, by logical coordinates.
char ColourAt(render::ILayer& layer, int x, int y) {
  // GetPixelOffset takes the layer's row order into account, so y = 0 is the top row in any layer.
  const uint8_t* p = layer.GetBits() + layer.GetPixelOffset(x, y);
  // Alpha is tested first, so a right colour with a wrong alpha gives 'a' and fails a comparison
  // with 'r' or 'b'.
  if (p[3] != 0xFF) return 'a';
  if (p[2] > 200 && p[0] < 60 && p[1] < 60) return 'r';
  if (p[0] > 200 && p[2] < 60 && p[1] < 60) return 'b';
  return '?';
}

// The test picture differs between top and bottom so that a flipped frame shows: row 2 is blue,
// but upside down it would hold red row 45.
class VideoRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!movie_test::HaveFfmpeg()) {
      VUMA_SKIP_UNLESS_CI() << "no ffmpeg command";
    }
    // Blue on the top 16 rows, red below, for one second.
    ASSERT_TRUE(movie_test::Ffmpeg(
        "-f lavfi -i color=red:s=64x48:r=25:d=1 -vf drawbox=x=0:y=0:w=64:h=16:color=blue:t=fill "
        "-c:v mpeg1video -b:v 400k -f mpeg",
        m_path));
  }

  // Opens the movie and runs it at once, so its time zero is the clock's value at this call. The
  // render is the player's sink and must outlive it.
  std::unique_ptr<platform::ffmpeg::MoviePlayer> Play(CVideoRender& render) {
    platform::ffmpeg::MovieOptions options;
    options.demuxer = "mpeg";
    options.sink = &render;
    options.clock = &m_clock;
    auto file = std::make_unique<CMediaFile>();
    EXPECT_TRUE(file->OpenFile(m_path.string(), CStringUTF8("top.mpg")));
    std::string error;
    auto player = platform::ffmpeg::MoviePlayer::Open(std::move(file), std::move(options), &error);
    EXPECT_TRUE(player) << error;
    if (player) player->Run();
    return player;
  }

  // The callbacks read the fixture's members when they are called, so a test can change
  // m_minimised after the render is built.
  CVideoRender::Host Host() {
    CVideoRender::Host host;
    host.is_minimised = [this] { return m_minimised; };
    host.render_lock = &m_render_lock;
    host.set_redraw = [this] { ++m_redraws; };
    return host;
  }

  test_support::TempFolder m_folder{"vuma-video-render"};
  fs::path m_path = m_folder.path() / "top.mpg";
  platform::headless::ManualClock m_clock{0};
  std::recursive_mutex m_render_lock;
  bool m_minimised = false;
  int m_redraws = 0;
};

TEST_F(VideoRenderTest, TopRowFirstIntoABottomUpLayer) {
  for (int kind : {0, 1}) {
    render::CSpriteLayer sprite(kind);
    ASSERT_TRUE(sprite.Create(0, 0, 64, 48, -1));
    ASSERT_GT(sprite.GetRowStep(), -1000);
    CVideoRender render(&sprite, sprite.GetLiveness(), Host());
    auto player = Play(render);
    ASSERT_TRUE(player);
    m_clock.advance(100);
    // The count is cleared just before Pump, so the check below covers this one call and not the
    // previous kind's.
    m_redraws = 0;
    player->Pump();
    EXPECT_EQ(ColourAt(sprite, 10, 2), 'b') << kind;
    EXPECT_EQ(ColourAt(sprite, 10, 40), 'r') << kind;
    EXPECT_EQ(ColourAt(sprite, 63, 47), 'r') << kind;
    // The frames for 0, 40 and 80 ms are all due by now, yet one Pump asks for one redraw.
    EXPECT_EQ(m_redraws, 1);
    EXPECT_EQ(sprite.GetUploadedFlag(), 0);
    EXPECT_TRUE(m_render_lock.try_lock());  // not left held
    m_render_lock.unlock();
  }
}

TEST_F(VideoRenderTest, MinimisedDropsTheFrameAndAsksNoRedraw) {
  render::CSpriteLayer sprite(0);
  ASSERT_TRUE(sprite.Create(0, 0, 64, 48, -1));
  CVideoRender render(&sprite, sprite.GetLiveness(), Host());
  auto player = Play(render);
  ASSERT_TRUE(player);
  m_minimised = true;
  m_clock.advance(100);
  player->Pump();
  EXPECT_EQ(m_redraws, 0);
  const uint8_t* p = sprite.GetBits() + sprite.GetPixelOffset(10, 40);
  // The new layer's alpha is 0 and a delivered frame would set 0xFF, so this byte tells whether
  // anything was written.
  EXPECT_EQ(p[3], 0);  // untouched
  m_minimised = false;
  // The movie went on while minimised. The next Pump shows the current frame with a single redraw;
  // the dropped ones are not made up.
  m_clock.advance(100);
  player->Pump();
  EXPECT_EQ(m_redraws, 1);
  EXPECT_EQ(ColourAt(sprite, 10, 40), 'r');
}

TEST_F(VideoRenderTest, ALayerOfANewSizeGetsScaledFrames) {
  render::CSpriteLayer sprite(0);
  ASSERT_TRUE(sprite.Create(0, 0, 64, 48, -1));
  CVideoRender render(&sprite, sprite.GetLiveness(), Host());
  auto player = Play(render);
  ASSERT_TRUE(player);
  // One frame goes out at 64x48 first, so a size remembered from it would show after the change.
  m_clock.advance(40);
  player->Pump();
  // The script gives the sprite a larger picture while the movie plays.
  auto bigger = std::make_unique<render::CDIB>();
  bigger->Create(128, 96, 0);
  sprite.AttachLayer(std::move(bigger), 0, 0, -1);
  m_clock.advance(200);
  player->Pump();
  // Column 127 exists only in the larger picture. The blue band doubles to 32 rows, so row 4 is
  // blue while rows 60 and 95 are red.
  EXPECT_EQ(ColourAt(sprite, 127, 4), 'b');
  EXPECT_EQ(ColourAt(sprite, 127, 95), 'r');
  EXPECT_EQ(ColourAt(sprite, 0, 60), 'r');
}

TEST_F(VideoRenderTest, AReleasedSpriteGetsNoFrame) {
  auto sprite = std::make_unique<render::CSpriteLayer>(0);
  ASSERT_TRUE(sprite->Create(0, 0, 64, 48, -1));
  // The render gets a bare pointer, so only the liveness object can tell it that the sprite is
  // gone.
  CVideoRender render(sprite.get(), sprite->GetLiveness(), Host());
  auto player = Play(render);
  ASSERT_TRUE(player);
  EXPECT_FALSE(render.IsSpriteGone());
  // The sprite dies while the movie is still running, so the next Pump has a frame due with no
  // picture to put it in.
  sprite.reset();
  EXPECT_TRUE(render.IsSpriteGone());
  m_clock.advance(100);
  player->Pump();  // no write into the freed picture (the sanitizers would say)
  EXPECT_EQ(m_redraws, 0);
}

}  // namespace
