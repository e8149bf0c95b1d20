#pragma once
// CVideoRender: the movie's frames into the media sprite's picture. The player
// converts every frame straight into the sprite's pixel layer at the layer's
// size as it is now (scaled with an area average when the sizes differ), top
// row first whatever the layer's row order, with alpha 0xFF; then the layer is
// marked changed, so a texture layer uploads at its next draw, and the redraw
// flag is set.
//
// The sprite is held by liveness: once the script released it, no frame is
// written and IsSpriteGone answers true (the stream then stops the movie). A
// minimised window drops the frame and asks for no redraw.
//
// Threading: main thread (the player's Pump), under the global render lock.
#include <functional>
#include <mutex>

#include "platform/ffmpeg/movie_player.h"
#include "render/sprite.h"
#include "script/script_value.h"

class CVideoRender final : public platform::ffmpeg::VideoSink {
 public:
  struct Host {
    std::function<bool()> is_minimised;           // empty: never
    std::recursive_mutex* render_lock = nullptr;  // null: none
    std::function<void()> set_redraw;             // empty: nothing
  };

  CVideoRender(render::ISpriteLayer* sprite, script::Liveness life, Host host);

  bool BeginFrame(platform::ffmpeg::VideoTarget& target) override;
  void EndFrame() override;

  bool IsSpriteGone() const { return m_life.expired(); }

 private:
  render::ISpriteLayer* m_sprite;  // not owned; valid while m_life lives
  script::Liveness m_life;
  Host m_host;
  std::unique_lock<std::recursive_mutex> m_render;
};
