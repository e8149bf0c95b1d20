/*
 * Draws the engine's sprites through an SDL renderer that the device owns. Sprites queue up
 * between begin_batch and end_batch, which sorts them by depth and has draw_now turn each into one
 * rotated SDL copy in output pixels. The view is shared state: draw_now folds its origin and scale
 * into the coordinates, while apply_view gives SDL only the clip rectangle and must run again
 * after a change of target. Drawing goes to the back target unless an off-screen picture is
 * active, and read_back reads whichever is bound.
 */
#include "platform/sdl/sdl_render_device.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::sdl {
namespace {

// Stands in when the renderer cannot be queried or reports no limit.
constexpr int kDefaultMaxTextureSize = 16384;
constexpr double kDegreesPerRadian = 57.29577951308232;

// One limit serves both sides, so the smaller is taken: 8192 x 4096 gives 4096.
int ReportedMaxTextureSize(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (renderer == nullptr || SDL_GetRendererInfo(renderer, &info) != 0) {
    return kDefaultMaxTextureSize;
  }
  const int side = std::min(info.max_texture_width, info.max_texture_height);
  return side > 0 ? side : kDefaultMaxTextureSize;
}

SDL_BlendMode ToSdl(SpriteBlend blend) {
  switch (blend) {
    case SpriteBlend::kAdditive:
      return SDL_BLENDMODE_ADD;
    case SpriteBlend::kOpaque:
      return SDL_BLENDMODE_NONE;
    case SpriteBlend::kStraight:
      break;
  }
  return SDL_BLENDMODE_BLEND;
}

}  // namespace

// ---- SdlTexture ----

SdlTexture::SdlTexture(SDL_Texture* texture, int width, int height)
    : m_texture(texture), m_width(width), m_height(height) {}

// Destroying an SDL renderer also frees its textures, so this object must go before the device
// that made it.
SdlTexture::~SdlTexture() { SDL_DestroyTexture(m_texture); }

bool SdlTexture::update(const uint8_t* pixels, int pitch) {
  if (pixels == nullptr) return false;
  // Row by row through a lock, so any pitch works (a bottom-up block walks with
  // a negative one) on every renderer.
  void* data = nullptr;
  int stride = 0;
  if (SDL_LockTexture(m_texture, nullptr, &data, &stride) != 0) return false;
  // Only the visible bytes of a row are copied; the locked stride and the caller's pitch may both
  // be longer.
  const size_t row = static_cast<size_t>(m_width) * 4u;
  for (int y = 0; y < m_height; ++y) {
    std::memcpy(static_cast<uint8_t*>(data) + static_cast<ptrdiff_t>(y) * stride,
                pixels + static_cast<ptrdiff_t>(y) * pitch, row);
  }
  SDL_UnlockTexture(m_texture);
  // Counts successful uploads only; a null pointer or a failed lock returns earlier.
  ++m_upload_count;
  return true;
}

// Returns tightly packed rows, or a full-size block of zeros when the lock fails.
std::vector<uint8_t> SdlTexture::pixels() const {
  std::vector<uint8_t> out(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4u);
  void* data = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(m_texture, nullptr, &data, &pitch) != 0) return out;
  const size_t row = static_cast<size_t>(m_width) * 4u;
  for (int y = 0; y < m_height; ++y) {
    std::memcpy(out.data() + static_cast<size_t>(y) * row,
                static_cast<const uint8_t*>(data) + static_cast<ptrdiff_t>(y) * pitch, row);
  }
  // Unlocking a streaming texture uploads what the lock exposed, which is the
  // content itself: nothing changes.
  SDL_UnlockTexture(m_texture);
  return out;
}

// ---- SdlRenderDevice ----

SdlRenderDevice::SdlRenderDevice(SDL_Renderer* renderer, int max_texture_size)
    : m_renderer(renderer),
      m_max_texture_size(max_texture_size > 0 ? max_texture_size
                                              : ReportedMaxTextureSize(renderer)) {
  m_queue.reserve(256);
}

// The off-screen texture goes first because it belongs to the renderer. m_back is not destroyed
// here, so whoever set it keeps ownership.
SdlRenderDevice::~SdlRenderDevice() {
  if (m_offscreen != nullptr) SDL_DestroyTexture(m_offscreen);
  if (m_renderer != nullptr) SDL_DestroyRenderer(m_renderer);
}

// While an off-screen picture is active the new target is only remembered, and end_offscreen binds
// it. Null means the renderer's own back buffer.
void SdlRenderDevice::set_back_target(SDL_Texture* texture) {
  m_back = texture;
  if (!m_offscreen_active) {
    SDL_SetRenderTarget(m_renderer, m_back);
    apply_view();
  }
}

std::unique_ptr<Texture> SdlRenderDevice::create_texture(int width, int height) {
  if (width < 1 || height < 1 || width > m_max_texture_size || height > m_max_texture_size) {
    return nullptr;
  }
  SDL_Texture* texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STREAMING, width, height);
  if (texture == nullptr) return nullptr;
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  // A new texture holds transparent black, whatever the driver left in it.
  void* data = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &data, &pitch) == 0) {
    // Cleared row by row, since the locked pitch may be wider than the texture's row.
    for (int y = 0; y < height; ++y) {
      std::memset(static_cast<uint8_t*>(data) + static_cast<ptrdiff_t>(y) * pitch, 0,
                  static_cast<size_t>(width) * 4u);
    }
    SDL_UnlockTexture(texture);
  }
  ++m_created_count;
  return std::make_unique<SdlTexture>(texture, width, height);
}

int SdlRenderDevice::output_width() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(m_renderer, &w, &h);
  return w;
}

int SdlRenderDevice::output_height() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(m_renderer, &w, &h);
  return h;
}

// A window's renderer follows the window's size by itself.
bool SdlRenderDevice::resize_output(int, int) { return true; }

bool SdlRenderDevice::begin_offscreen(int width, int height) {
  if (width < 1 || height < 1) return false;
  // The picture is kept between uses and made anew only when the size changes. After a failed
  // creation the stored size is 0, and the null pointer makes the next call try again.
  if (m_offscreen == nullptr || m_offscreen_width != width || m_offscreen_height != height) {
    if (m_offscreen != nullptr) SDL_DestroyTexture(m_offscreen);
    m_offscreen = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                    width, height);
    m_offscreen_width = m_offscreen != nullptr ? width : 0;
    m_offscreen_height = m_offscreen != nullptr ? height : 0;
    if (m_offscreen == nullptr) return false;
  }
  if (SDL_SetRenderTarget(m_renderer, m_offscreen) != 0) return false;
  m_offscreen_active = true;
  apply_view();
  return true;
}

void SdlRenderDevice::end_offscreen() {
  if (!m_offscreen_active) return;
  // Null in m_back selects the renderer's default target. The view is applied again because SDL's
  // clip and viewport do not carry over from one target to another.
  SDL_SetRenderTarget(m_renderer, m_back);
  m_offscreen_active = false;
  apply_view();
}

// The view stays in force across target switches until the next call replaces it.
void SdlRenderDevice::set_view(const ViewTransform& view) {
  m_view = view;
  m_view_set = true;
  apply_view();
}

void SdlRenderDevice::apply_view() {
  // Coordinates are folded into each draw, so SDL's own viewport stays the whole
  // target; the clip rectangle keeps sprites out of the letterbox bars.
  SDL_RenderSetViewport(m_renderer, nullptr);
  // draw_now already multiplies by the view scale; any other SDL scale here would apply on top of
  // it.
  SDL_RenderSetScale(m_renderer, 1.0f, 1.0f);
  if (!m_view_set) {
    SDL_RenderSetClipRect(m_renderer, nullptr);
    return;
  }
  const SDL_Rect clip{m_view.origin_x, m_view.origin_y, std::max(m_view.width, 0),
                      std::max(m_view.height, 0)};
  SDL_RenderSetClipRect(m_renderer, &clip);
}

// SDL_RenderClear ignores the clip rectangle, so the bars outside the viewport are filled too.
void SdlRenderDevice::clear(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(m_renderer, r, g, b, a);
  SDL_RenderClear(m_renderer);
}

void SdlRenderDevice::begin_batch() { m_queue.clear(); }

// The sprite is copied into the queue, so the caller may reuse its structure at once, but the
// texture it points to must outlive end_batch.
void SdlRenderDevice::draw(const SpriteDraw& sprite) {
  if (sprite.texture == nullptr) return;
  m_queue.push_back(sprite);
}

void SdlRenderDevice::end_batch() {
  auto by_depth = [](const SpriteDraw& a, const SpriteDraw& b) { return a.depth < b.depth; };
  // The draw list queues in priority order, so the queue is usually sorted already.
  if (!std::is_sorted(m_queue.begin(), m_queue.end(), by_depth)) {
    // Stable, so sprites of equal depth keep their queueing order, as they do when the sort is
    // skipped.
    std::stable_sort(m_queue.begin(), m_queue.end(), by_depth);
  }
  for (const SpriteDraw& sprite : m_queue) draw_now(sprite);
  // Emptying the queue drops the texture pointers, so none is kept past the batch.
  m_queue.clear();
}

// The cast is unchecked: each queued texture must be an SdlTexture made with this renderer.
void SdlRenderDevice::draw_now(const SpriteDraw& s) {
  const auto* texture = static_cast<const SdlTexture*>(s.texture);
  // The source rectangle is cut to the texture; the cut-off part moves the
  // destination as if it had been drawn.
  const int32_t left = std::max(s.src_left, 0);
  const int32_t top = std::max(s.src_top, 0);
  const int32_t right = std::min(s.src_right, texture->width());
  const int32_t bottom = std::min(s.src_bottom, texture->height());
  if (right <= left || bottom <= top) return;
  // Rounded to the nearest byte, so 0.5 becomes 128. A sprite that rounds to 0 is skipped unless
  // it is opaque, because an opaque one overwrites the target whatever its alpha.
  const long alpha = std::lround(std::clamp(s.alpha, 0.0f, 1.0f) * 255.0f);
  if (alpha == 0 && s.blend != SpriteBlend::kOpaque) return;
  const float sx = s.scale_x * m_view.scale_x;
  const float sy = s.scale_y * m_view.scale_y;
  // The origin is measured from the cut rectangle's corner. With src_left -4, origin 10 and scale
  // 2, left becomes 0 and this gives (10 - 4) * 2 = 12 instead of 20, so the visible part starts 8
  // pixels further right, where it belongs.
  const float origin_x = (s.origin_x - static_cast<float>(left - s.src_left)) * sx;
  const float origin_y = (s.origin_y - static_cast<float>(top - s.src_top)) * sy;
  // With a view origin of 100 and scale of 1.5, logical x 50 lands on output pixel 175.
  const float px = static_cast<float>(m_view.origin_x) + s.x * m_view.scale_x;
  const float py = static_cast<float>(m_view.origin_y) + s.y * m_view.scale_y;
  const SDL_Rect src{left, top, right - left, bottom - top};
  const SDL_FRect dst{px - origin_x, py - origin_y, static_cast<float>(right - left) * sx,
                      static_cast<float>(bottom - top) * sy};
  // The centre is relative to the destination's corner, so the sprite turns about exactly (px,
  // py).
  const SDL_FPoint centre{origin_x, origin_y};
  SDL_Texture* t = texture->sdl_texture();
  // SDL keeps blend mode and alpha on the texture, not on the draw, so both are set each time;
  // otherwise sprites sharing a texture would inherit each other's settings.
  SDL_SetTextureBlendMode(t, ToSdl(s.blend));
  SDL_SetTextureAlphaMod(t, static_cast<uint8_t>(alpha));
  SDL_RenderCopyExF(m_renderer, t, &src, &dst, static_cast<double>(s.rotation) * kDegreesPerRadian,
                    &centre, SDL_FLIP_NONE);
}

bool SdlRenderDevice::present() {
  SDL_RenderPresent(m_renderer);
  return true;
}

bool SdlRenderDevice::read_back(std::vector<uint8_t>& pixels, int& width, int& height) {
  int w = 0, h = 0;
  if (SDL_Texture* target = SDL_GetRenderTarget(m_renderer)) {
    if (SDL_QueryTexture(target, nullptr, nullptr, &w, &h) != 0) return false;
  } else if (SDL_GetRendererOutputSize(m_renderer, &w, &h) != 0) {
    return false;
  }
  if (w < 1 || h < 1) return false;
  // Read into a local buffer first, so a failure leaves the caller's pixels and size untouched.
  std::vector<uint8_t> out(static_cast<size_t>(w) * static_cast<size_t>(h) * 4u);
  // Reading ignores the clip rectangle but follows the viewport, which is the whole target.
  if (SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), w * 4) != 0) {
    return false;
  }
  pixels = std::move(out);
  width = w;
  height = h;
  return true;
}

}  // namespace platform::sdl
