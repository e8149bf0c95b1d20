/*
 * Holds the geometry, list membership and picture forwarding that sprites share. A sprite's place
 * is one rectangle; the float setters truncate toward zero and pass through SetPosition, which
 * moves it without resizing. ISpriteLayer climbs the parent chain for its absolute position and
 * depth, and the same parent pointer decides whether listing concerns the container or the display
 * device. Its ILayer calls go to the picture GetPixelLayer returns, with neutral answers when
 * there is none.
 */
#include "render/sprite.h"

#include <algorithm>

#include "render/display_device.h"

namespace render {

SpriteRect IntersectRect(const SpriteRect& a, const SpriteRect& b) {
  SpriteRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
  // Edges that only touch do not overlap: (0, 0, 10, 10) and (10, 0, 20, 10) give left 10 and
  // right 10, so the answer is all zeros.
  if (r.left >= r.right || r.top >= r.bottom) return {};
  return r;
}

// ---- CSprite ----

bool CSprite::Create(int x, int y, int width, int height, int priority) {
  m_rect = SpriteRect{x, y, x + width, y + height};
  m_priority = priority;
  return true;
}

void CSprite::SetShowState(int mode) {
  if (mode == 0) m_visible = 1;
  if (mode == 1) m_visible = 0;
}

void CSprite::SetPositionF(const SpritePointF& position) {
  SetPosition(static_cast<int>(position.x), static_cast<int>(position.y));
}

void CSprite::SetPositionXY(float x, float y) {
  SetPosition(static_cast<int>(x), static_cast<int>(y));
}

void CSprite::SetPosition(int x, int y) {
  // The size is read before the rectangle is replaced: a 30 x 20 sprite moved to (5, 7) becomes
  // (5, 7, 35, 27).
  const int32_t w = m_rect.width();
  const int32_t h = m_rect.height();
  m_rect = SpriteRect{x, y, x + w, y + h};
}

// ---- CSpriteAnimeBase ----

CSpriteAnimeBase::~CSpriteAnimeBase() { ClearAnimes(); }

void CSpriteAnimeBase::AnimePrepare(SpriteAnimeStep*) {}
void CSpriteAnimeBase::AnimeBegin(SpriteAnimeStep*, uint32_t) {}
void CSpriteAnimeBase::AnimeStep(SpriteAnimeStep*, uint32_t) {}
void CSpriteAnimeBase::AnimeEnd(SpriteAnimeStep*, uint32_t) {}

void CSpriteAnimeBase::AddAnime(std::unique_ptr<SpriteAnimeStep> step) {
  if (!step) return;
  std::scoped_lock lock(m_step_lock);
  m_steps.push_back(std::move(step));
}

void CSpriteAnimeBase::ClearAnimes() {
  std::scoped_lock lock(m_step_lock);
  m_steps.clear();
}

// FIXME: the step runner (start, step and end of each kind) comes with the
// animation objects that start it.
bool CSpriteAnimeBase::UpdateAnimes() { return false; }

void CSpriteAnimeBase::FinishAnimes() {}

size_t CSpriteAnimeBase::GetAnimeCount() const {
  std::scoped_lock lock(m_step_lock);
  return m_steps.size();
}

SpriteAnimeStep* CSpriteAnimeBase::GetAnime(size_t index) const {
  std::scoped_lock lock(m_step_lock);
  // The lock covers only the lookup. The pointer is borrowed and lasts no longer than the sprite
  // keeps the step.
  return index < m_steps.size() ? m_steps[index].get() : nullptr;
}

// ---- ISpriteLayer ----

ISpriteLayer::~ISpriteLayer() = default;

SpritePoint ISpriteLayer::GetAbsolutePosition() const {
  SpritePoint p = GetPosition();
  if (m_parent != nullptr) {
    // Offsets add up along the chain: a child at (5, 5) in a top-level parent at (100, 50) answers
    // (105, 55). Scale and angle play no part.
    const SpritePoint up = m_parent->GetAbsolutePosition();
    p.x += up.x;
    p.y += up.y;
  }
  return p;
}

float ISpriteLayer::GetDepth() const {
  // Priority 20 inside a top-level container of priority 1500 gives 0.02 + 1.5 = 1.52.
  const float own = static_cast<float>(GetPriority()) / 1000.0f;
  return m_parent != nullptr ? own + m_parent->GetDepth() : own;
}

void ISpriteLayer::Unlist() {
  if (m_parent != nullptr) {
    m_parent->RemoveChild(this);
    // Without the link, a later ListAndSort goes to the display device instead of the old
    // container.
    m_parent = nullptr;
    return;
  }
  if (CDisplayDevice* device = GetDisplayDevice()) device->RemoveLayer(this);
}

void ISpriteLayer::ListAndSort() {
  if (m_parent != nullptr) {
    m_parent->SortChildren();
    return;
  }
  if (CDisplayDevice* device = GetDisplayDevice()) {
    device->EditLayerList(0, this);
    device->EditLayerList(2, this);
  }
}

void ISpriteLayer::Destroy() {
  if (ILayer* layer = GetPixelLayer()) layer->Destroy();
}

ptrdiff_t ISpriteLayer::GetPixelOffset(int x, int y) const {
  ILayer* layer = GetPixelLayer();
  return layer != nullptr ? layer->GetPixelOffset(x, y) : 0;
}

ptrdiff_t ISpriteLayer::GetRowStep() const {
  ILayer* layer = GetPixelLayer();
  return layer != nullptr ? layer->GetRowStep() : 0;
}

uint8_t* ISpriteLayer::GetBits() {
  ILayer* layer = GetPixelLayer();
  return layer != nullptr ? layer->GetBits() : nullptr;
}

ILayer* ISpriteLayer::GetDC() {
  ILayer* layer = GetPixelLayer();
  return layer != nullptr ? layer->GetDC() : nullptr;
}

const BitmapInfoHeader* ISpriteLayer::GetHeader() const {
  ILayer* layer = GetPixelLayer();
  // With no picture the base class answers; the qualified call keeps it from dispatching back to
  // this override.
  return layer != nullptr ? layer->GetHeader() : ILayer::GetHeader();
}

int ISpriteLayer::GetWidth() const {
  ILayer* layer = GetPixelLayer();
  return layer != nullptr ? layer->GetWidth() : 0;
}

int ISpriteLayer::GetHeight() const {
  ILayer* layer = GetPixelLayer();
  return layer != nullptr ? layer->GetHeight() : 0;
}

int ISpriteLayer::GetStride() const {
  ILayer* layer = GetPixelLayer();
  return layer != nullptr ? layer->GetStride() : 0;
}

int ISpriteLayer::Lock() {
  ILayer* layer = GetPixelLayer();
  return layer != nullptr ? layer->Lock() : 0;
}

int ISpriteLayer::Unlock() {
  ILayer* layer = GetPixelLayer();
  return layer != nullptr ? layer->Unlock() : 0;
}

int ISpriteLayer::IsRenderTarget() const {
  ILayer* layer = GetPixelLayer();
  return layer != nullptr ? layer->IsRenderTarget() : 0;
}

void ISpriteLayer::MarkModified() {
  ILayer::MarkModified();
  if (ILayer* layer = GetPixelLayer()) layer->MarkModified();
}

}  // namespace render
