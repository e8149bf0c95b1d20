/*
 * Holds a sprite's picture and gets it to the screen, either by blending pixels into another layer
 * or by queueing a textured quad on the batch. In both classes m_layer is the picture in use and
 * m_owned is set only when the sprite must delete it, so the two have to change together. Software
 * sprites draw from m_rect through BlendInto, while texture sprites draw from m_position and
 * m_source and keep m_rect beside them for size. A priority of -1 means the sprite stays out of
 * the draw list.
 */
#include "render/sprite_layer.h"

#include <algorithm>

#include "render/display_device.h"

namespace render {
namespace {

constexpr float kRadiansPerDegree = 0.017453289f;

}  // namespace

// ---- CSpriteLayer ----

CSpriteLayer::CSpriteLayer(int kind, bool immediate_upload)
    : ISpriteLayer(immediate_upload), m_kind(kind) {}

// For a texture sprite this runs after its own destructor has already released everything, so
// Release must stay harmless when repeated.
CSpriteLayer::~CSpriteLayer() { CSpriteLayer::Release(); }

void CSpriteLayer::DropLayer() {
  m_layer = nullptr;
  m_owned.reset();
}

void CSpriteLayer::TakeLayer(std::unique_ptr<ILayer> owned, ILayer* layer) {
  // The new picture may be the old one handed back: keep it alive across the swap.
  std::unique_ptr<ILayer> old = std::move(m_owned);
  m_owned = std::move(owned);
  m_layer = layer;
  // Borrowing the picture the sprite already owns passes a null owner with the same pointer.
  // Ownership then goes back to m_owned; otherwise old would delete the picture on return and
  // leave m_layer dangling.
  if (old.get() == m_layer && !m_owned) m_owned = std::move(old);
}

bool CSpriteLayer::Create(int x, int y, int width, int height, int priority) {
  DropLayer();
  std::unique_ptr<CDIB> layer = m_kind == 1 ? std::make_unique<CDIBDC>() : std::make_unique<CDIB>();
  layer->Create(width, height, 1);
  m_layer = layer.get();
  m_owned = std::move(layer);
  m_rect = SpriteRect{x, y, x + width, y + height};
  m_priority = priority;
  if (priority != -1) ListAndSort();
  return true;
}

void CSpriteLayer::Release() {
  // Off the list first, since the list holds a raw pointer to this sprite.
  Unlist();
  DropLayer();
  m_snapshot.reset();
}

void CSpriteLayer::BlendInto(ILayer* target, int offset_x, int offset_y, float alpha_factor,
                             const SpriteRect* clip, bool composite) {
  const SpriteRect dest{m_rect.left + offset_x, m_rect.top + offset_y, m_rect.right + offset_x,
                        m_rect.bottom + offset_y};
  SpriteRect bounds{0, 0, target->GetWidth(), target->GetHeight()};
  if (clip != nullptr) bounds = IntersectRect(bounds, *clip);
  // The sprite's own picture bounds the source too: a rect larger than the
  // picture (after SetRect) never reads past it.
  const SpriteRect own{dest.left, dest.top, dest.left + m_layer->GetWidth(),
                       dest.top + m_layer->GetHeight()};
  // Source coordinates are measured from the unclipped dest corner. A picture 100 wide placed at
  // left -30 is clipped to start at 0, so it is read from source x 30 and 70 columns are drawn.
  const SpriteRect c = IntersectRect(IntersectRect(dest, bounds), own);
  if (c.width() <= 0 || c.height() <= 0) return;
  // Alpha runs from 0 to 255 and the factor scales it: 255 at 0.5 gives 127.5, passed on as 127.
  const float opacity = std::clamp(m_alpha * alpha_factor, 0.0f, 255.0f);
  if (composite) {
    target->CompositeOpacity(c.left, c.top, c.width(), c.height(), m_layer, c.left - dest.left,
                             c.top - dest.top, static_cast<int>(opacity));
  } else {
    target->BlendAlphaOpacity(c.left, c.top, c.width(), c.height(), m_layer, c.left - dest.left,
                              c.top - dest.top, static_cast<int>(opacity));
  }
}

void CSpriteLayer::Draw(const SpriteDrawTarget& target, int offset_x, int offset_y,
                        float alpha_factor) {
  if (!IsVisible() || GetAlpha() <= 0 || m_layer == nullptr || target.layer == nullptr) return;
  BlendInto(target.layer, offset_x, offset_y, alpha_factor, nullptr, false);
}

void CSpriteLayer::DrawWith(ILayer* target, int offset_x, int offset_y, float alpha_factor,
                            const SpriteRect* clip) {
  if (!IsVisible() || GetAlpha() <= 0 || m_layer == nullptr || target == nullptr) return;
  BlendInto(target, offset_x, offset_y, alpha_factor, clip, true);
}

void CSpriteLayer::SetPriority(int priority) {
  // Stored before ListAndSort, because the sort reads the priority back from the sprite.
  m_priority = priority;
  if (priority == -1) {
    Unlist();
  } else {
    ListAndSort();
  }
}

void CSpriteLayer::AttachLayer(std::unique_ptr<ILayer> layer, int x, int y, int priority) {
  // The raw pointer is read before the move empties layer. A null layer gives an empty rect at (x,
  // y). The priority is only recorded here; unlike the texture version, this does not touch the
  // draw list.
  ILayer* raw = layer.get();
  TakeLayer(std::move(layer), raw);
  const int w = raw != nullptr ? raw->GetWidth() : 0;
  const int h = raw != nullptr ? raw->GetHeight() : 0;
  m_rect = SpriteRect{x, y, x + w, y + h};
  m_priority = priority;
}

void CSpriteLayer::AttachBorrowedLayer(ILayer* layer, int x, int y, int priority) {
  TakeLayer(nullptr, layer);
  const int w = layer != nullptr ? layer->GetWidth() : 0;
  const int h = layer != nullptr ? layer->GetHeight() : 0;
  m_rect = SpriteRect{x, y, x + w, y + h};
  m_priority = priority;
}

std::unique_ptr<ILayer> CSpriteLayer::DetachLayer() {
  // Moving from m_owned means a borrowed picture is forgotten and null is returned. The snapshot
  // stays with the sprite.
  std::unique_ptr<ILayer> out = std::move(m_owned);
  m_layer = nullptr;
  m_rect = SpriteRect{};
  m_priority = 0;
  return out;
}

void CSpriteLayer::TakeSnapshot() {
  auto snapshot = std::make_unique<CDIB>();
  // These calls are virtual: a texture sprite answers with a size held to its picture, so the copy
  // stays inside it.
  const int w = GetWidth();
  const int h = GetHeight();
  snapshot->Create(w, h, 0);
  if (m_layer != nullptr) snapshot->Copy(0, 0, w, h, m_layer, 0, 0, 1);
  m_snapshot = std::move(snapshot);
}

// ---- CSpriteTexture ----

CSpriteTexture::CSpriteTexture(bool immediate_upload) : CSpriteLayer(2, immediate_upload) {}

CSpriteTexture::~CSpriteTexture() { CSpriteTexture::Release(); }

bool CSpriteTexture::Create(int x, int y, int width, int height, int priority) {
  DropLayer();
  CDisplayDevice* device = GetDisplayDevice();
  auto layer =
      std::make_unique<CTextureLayer>(device != nullptr ? device->GetRenderDevice() : nullptr);
  layer->Create(width, height, m_immediate_upload ? 1 : 0);
  m_layer = layer.get();
  m_owned = std::move(layer);
  m_source = SpriteRect{0, 0, width, height};
  m_rect = SpriteRect{x, y, x + width, y + height};
  m_priority = priority;
  // The batch draws from m_position, so setting m_rect alone would not place the sprite. Scale,
  // centre and angle keep their earlier values.
  SetPosition(x, y);
  if (priority != -1) ListAndSort();
  return true;
}

void CSpriteTexture::Release() {
  Unlist();
  DropLayer();
  m_snapshot.reset();
}

void CSpriteTexture::Draw(const SpriteDrawTarget& target, int offset_x, int offset_y,
                          float alpha_factor) {
  if (!IsVisible() || GetAlpha() <= 0 || m_layer == nullptr) return;
  // A borrowed picture may be another kind of layer; without a texture there is nothing to queue
  // and the sprite is skipped.
  auto* texture_layer = dynamic_cast<CTextureLayer*>(m_layer);
  if (texture_layer == nullptr || target.batch == nullptr) return;
  // Must come before GetTexture, so that pixels changed in memory reach the texture. For the root
  // sprite this is where the software pass's result is picked up.
  texture_layer->Upload();
  const platform::Texture* texture = texture_layer->GetTexture();
  if (texture == nullptr) return;
  platform::SpriteDraw d;
  d.texture = texture;
  d.src_left = m_source.left;
  d.src_top = m_source.top;
  d.src_right = m_source.right;
  d.src_bottom = m_source.bottom;
  d.x = m_position.x + static_cast<float>(offset_x);
  d.y = m_position.y + static_cast<float>(offset_y);
  d.origin_x = m_center.x;
  d.origin_y = m_center.y;
  d.scale_x = m_scale.x;
  d.scale_y = m_scale.y;
  d.rotation = m_angle * kRadiansPerDegree;
  // The batch takes alpha from 0 to 1: 51 with a factor of 0.5 becomes 0.2 * 0.5 = 0.1.
  d.alpha = m_alpha / 255.0f * alpha_factor;
  d.blend = m_blend;
  d.depth = target.depth;
  target.batch->draw(d);
}

void CSpriteTexture::SetPositionXY(float x, float y) {
  m_position = SpritePointF{x, y};
  // The base version is named explicitly: a virtual call would reach SetPosition below, which
  // calls back here without end. The base gets whole pixels while m_position keeps the fraction,
  // so 10.7 is drawn at 10.7 but reported as 10.
  CSprite::SetPosition(static_cast<int>(x), static_cast<int>(y));
}

void CSpriteTexture::SetPosition(int x, int y) {
  SetPositionXY(static_cast<float>(x), static_cast<float>(y));
}

SpritePoint CSpriteTexture::GetPosition() const {
  return {static_cast<int32_t>(m_position.x), static_cast<int32_t>(m_position.y)};
}

void CSpriteTexture::AttachTexture(std::unique_ptr<ILayer> owned, ILayer* layer, int x, int y,
                                   int priority) {
  // A top-level sprite leaves the list here and returns below only if the priority is not -1, so
  // attaching with -1 takes it off the screen. A child stays out of this and has its container
  // re-sorted instead.
  if (GetParent() == nullptr) Unlist();
  TakeLayer(std::move(owned), layer);
  m_snapshot.reset();
  // The flag follows the attached picture, and a later Create builds its texture layer with it.
  m_immediate_upload = layer != nullptr && layer->IsRenderTarget() != 0;
  const int w = layer != nullptr ? layer->GetWidth() : 0;
  const int h = layer != nullptr ? layer->GetHeight() : 0;
  m_source = SpriteRect{0, 0, w, h};
  m_rect = SpriteRect{x, y, x + w, y + h};
  m_position = SpritePointF{static_cast<float>(x), static_cast<float>(y)};
  m_priority = priority;
  if (GetParent() != nullptr) {
    GetParent()->SortChildren();
  } else if (priority != -1) {
    ListAndSort();
  }
}

void CSpriteTexture::AttachLayer(std::unique_ptr<ILayer> layer, int x, int y, int priority) {
  ILayer* raw = layer.get();
  AttachTexture(std::move(layer), raw, x, y, priority);
}

void CSpriteTexture::AttachBorrowedLayer(ILayer* layer, int x, int y, int priority) {
  AttachTexture(nullptr, layer, x, y, priority);
}

std::unique_ptr<ILayer> CSpriteTexture::DetachLayer() {
  // With the rect empty, GetWidth and GetHeight answer 0 although the picture is still attached.
  // ResetTransform is the call that gives it up.
  m_source = SpriteRect{};
  m_rect = SpriteRect{};
  return nullptr;
}

float CSpriteTexture::GetAngle() const { return m_angle; }

// Kept in degrees, so an angle reads back as it was set.
void CSpriteTexture::SetAngle(float degrees) { m_angle = degrees; }

// The rect's size, held to the picture's, so a raster operation on the sprite
// never reaches past the picture.
int CSpriteTexture::GetWidth() const {
  // A rect 300 wide over a picture 256 wide answers 256; a rect with negative width answers 0.
  return m_layer != nullptr ? std::clamp(m_rect.width(), 0, m_layer->GetWidth()) : 0;
}

int CSpriteTexture::GetHeight() const {
  return m_layer != nullptr ? std::clamp(m_rect.height(), 0, m_layer->GetHeight()) : 0;
}

SpriteLayers CSpriteTexture::ResetTransform() {
  SpriteLayers out;
  out.layer = std::move(m_owned);
  out.snapshot = std::move(m_snapshot);
  // Cleared because the caller now owns the picture and may delete it; Draw returns early until
  // another is attached. The rect, source rectangle, priority and place in the draw list are left
  // as they were.
  m_layer = nullptr;
  m_scale = SpritePointF{1.0f, 1.0f};
  m_center = SpritePointF{};
  m_position = SpritePointF{};
  m_angle = 0.0f;
  return out;
}

}  // namespace render
