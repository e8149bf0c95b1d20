/*
 * Hands the player the sprite's own pixel memory to draw into: a BeginFrame that returns true
 * leaves the sprite and the render lock held, and EndFrame must follow to release them.
 */
#include "audio/movie/video_render.h"

CVideoRender::CVideoRender(render::ISpriteLayer* sprite, script::Liveness life, Host host)
    : m_sprite(sprite), m_life(std::move(life)), m_host(std::move(host)) {}

bool CVideoRender::BeginFrame(platform::ffmpeg::VideoTarget& target) {
  if (m_host.is_minimised && m_host.is_minimised()) return false;
  if (m_sprite == nullptr || m_life.expired()) return false;
  if (m_host.render_lock) m_render = std::unique_lock(*m_host.render_lock);
  m_sprite->Lock();
  uint8_t* bits = m_sprite->GetBits();
  const int width = m_sprite->GetWidth();
  const int height = m_sprite->GetHeight();
  if (bits == nullptr || width <= 0 || height <= 0) {
    // A false return must leave nothing locked, because no EndFrame follows it.
    m_sprite->Unlock();
    if (m_render.owns_lock()) m_render.unlock();
    return false;
  }
  // The offset of pixel (0, 0) finds the top row in either row order.
  target.top_row = bits + m_sprite->GetPixelOffset(0, 0);
  target.row_step = m_sprite->GetRowStep();
  target.width = width;
  target.height = height;
  return true;
}

void CVideoRender::EndFrame() {
  m_sprite->Unlock();
  m_sprite->MarkModified();
  if (m_render.owns_lock()) m_render.unlock();
  if (m_host.set_redraw) m_host.set_redraw();
}
