#include "render/container_sprite.h"

#include <algorithm>
#include <mutex>

#include "render/display_device.h"

namespace render {
namespace {

SpriteRect Offset(const SpriteRect& r, int dx, int dy) {
  return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

}  // namespace

CContainerSprite::CContainerSprite(int kind, bool immediate_upload)
    : ISpriteLayer(immediate_upload), m_kind(kind == kTexture ? kTexture : kSoftware) {}

CContainerSprite::~CContainerSprite() {
  {
    std::scoped_lock lock(GetStepLock());
    for (ISpriteLayer* child : m_children) {
      if (child->GetParent() == this) child->SetParent(nullptr);
    }
    m_children.clear();
  }
  CContainerSprite::Release();
}

bool CContainerSprite::Create(int x, int y, int width, int height, int priority, int kind) {
  m_kind = kind == kTexture ? kTexture : kSoftware;
  return Create(x, y, width, height, priority);
}

bool CContainerSprite::Create(int x, int y, int width, int height, int priority) {
  CSprite::Create(x, y, width, height, priority);
  std::unique_ptr<CSpriteLayer> inner;
  if (m_kind == kTexture) {
    inner = std::make_unique<CSpriteTexture>(m_immediate_upload);
  } else {
    inner = std::make_unique<CSpriteLayer>(0, m_immediate_upload);
  }
  inner->Create(x, y, width, height, priority);
  m_inner = std::move(inner);
  KeepInnerUnlisted();
  SetClipRect(0, 0, width, height, 255);
  if (priority != -1) {
    ListAndSort();
  } else {
    Unlist();
  }
  return true;
}

void CContainerSprite::Release() {
  Unlist();
  m_inner.reset();
}

void CContainerSprite::KeepInnerUnlisted() {
  if (!m_inner) return;
  if (CDisplayDevice* device = GetDisplayDevice()) device->RemoveLayer(m_inner.get());
}

void CContainerSprite::SetShowState(int mode) {
  CSprite::SetShowState(mode);
  if (m_inner) m_inner->SetShowState(mode);
}

// ---- Children ----

bool CContainerSprite::Encloses(const ISpriteLayer* sprite) const {
  for (const ISpriteLayer* p = this; p != nullptr; p = p->GetParent()) {
    if (p == sprite) return true;
  }
  return false;
}

bool CContainerSprite::AddChild(ISpriteLayer* child) {
  // A container inside its own child would draw itself without end.
  if (child == nullptr || Encloses(child) || child == m_inner.get()) return false;
  std::scoped_lock lock(GetStepLock());
  if (child->GetParent() == this) return true;
  if (ISpriteLayer* old = child->GetParent()) {
    old->RemoveChild(child);
    child->SetParent(nullptr);
  }
  if (CDisplayDevice* device = GetDisplayDevice()) device->RemoveLayer(child);
  child->SetParent(this);
  m_children.push_back(child);
  SortChildren();
  return true;
}

void CContainerSprite::RemoveChild(ISpriteLayer* child) {
  std::scoped_lock lock(GetStepLock());
  std::erase(m_children, child);
  if (child != nullptr && child->GetParent() == this) child->SetParent(nullptr);
  SortChildren();
}

void CContainerSprite::RemoveAllChildren() {
  std::scoped_lock lock(GetStepLock());
  for (ISpriteLayer* child : m_children) {
    if (child->GetParent() == this) child->SetParent(nullptr);
  }
  m_children.clear();
  if (ILayer* picture = GetPixelLayer()) picture->ClearAll();
}

void CContainerSprite::SortChildren() {
  std::stable_sort(m_children.begin(), m_children.end(),
                   [](const ISpriteLayer* a, const ISpriteLayer* b) {
                     return a->GetPriority() < b->GetPriority();
                   });
}

std::vector<ISpriteLayer*> CContainerSprite::GetChildren() const {
  std::scoped_lock lock(GetStepLock());
  return m_children;
}

void CContainerSprite::SetClipRect(int x, int y, int width, int height, int unused) {
  m_clip = SpriteRect{x, y, x + width, y + height};
  m_clip_value = unused;
}

// ---- Drawing ----

bool CContainerSprite::Drawn(const ISpriteLayer* child) {
  return child->IsVisible() && child->GetPriority() != -1;
}

void CContainerSprite::ComposeChildren(const SpriteRect& clip) {
  ILayer* picture = m_inner->GetPixelLayer();
  if (picture == nullptr) return;
  picture->ClearAll();
  if (clip.width() <= 0 || clip.height() <= 0) return;
  for (ISpriteLayer* child : m_children) {
    if (Drawn(child) && child->GetLayerKind() != 2) {
      child->DrawWith(picture, 0, 0, 1.0f, &clip);
      m_picture_clear = false;
    }
  }
}

bool CContainerSprite::HasDrawnChildren() const {
  for (const ISpriteLayer* child : m_children) {
    if (Drawn(child)) return true;
  }
  return false;
}

void CContainerSprite::Compose() {
  std::scoped_lock lock(GetStepLock());
  if (m_inner) ComposeChildren(m_clip);
}

void CContainerSprite::DrawTextureChildren(const SpriteDrawTarget& target, int offset_x,
                                           int offset_y, float alpha_factor) {
  const SpritePoint at = GetPosition();
  const float factor = static_cast<float>(GetAlpha()) / 255.0f * alpha_factor;
  const int x = offset_x + at.x;
  const int y = offset_y + at.y;
  for (ISpriteLayer* child : m_children) {
    if (!Drawn(child)) continue;
    SpriteDrawTarget own = target;
    own.depth = child->GetDepth();
    if (child->GetLayerKind() == 2) {
      child->Draw(own, x, y, factor);
    } else {
      // A container inside: its own texture children, over the picture.
      child->DrawTexturePass(own, x, y, factor);
    }
  }
}

void CContainerSprite::Draw(const SpriteDrawTarget& target, int offset_x, int offset_y,
                            float alpha_factor) {
  std::scoped_lock lock(GetStepLock());
  if (!m_inner || !IsVisible()) return;
  if (!HasDrawnChildren()) {
    // Nothing to show: the picture is cleared once and not drawn (a
    // full-screen container waiting for its page costs nothing a frame).
    if (!m_picture_clear) {
      if (ILayer* picture = m_inner->GetPixelLayer()) picture->ClearAll();
      m_picture_clear = true;
    }
    return;
  }
  ComposeChildren(m_clip);
  m_inner->Draw(target, offset_x, offset_y, alpha_factor);
  // A software container is drawn before the batch begins: its texture children
  // wait for the texture pass.
  if (m_kind == kTexture) DrawTextureChildren(target, offset_x, offset_y, alpha_factor);
}

void CContainerSprite::DrawWith(ILayer* target, int offset_x, int offset_y, float alpha_factor,
                                const SpriteRect* clip) {
  std::scoped_lock lock(GetStepLock());
  if (!m_inner || !IsVisible() || target == nullptr) return;
  SpriteRect own_clip = m_clip;
  if (clip != nullptr) {
    // The caller's clip is in the target's pixels; the children draw in ours.
    const SpritePoint at = GetPosition();
    own_clip = IntersectRect(own_clip, Offset(*clip, -(at.x + offset_x), -(at.y + offset_y)));
  }
  ComposeChildren(own_clip);
  m_inner->DrawWith(target, offset_x, offset_y, alpha_factor, clip);
}

void CContainerSprite::DrawTexturePass(const SpriteDrawTarget& target, int offset_x, int offset_y,
                                       float alpha_factor) {
  std::scoped_lock lock(GetStepLock());
  if (!m_inner || !IsVisible()) return;
  DrawTextureChildren(target, offset_x, offset_y, alpha_factor);
}

// ---- Picture state ----

bool CContainerSprite::IsVisible() const { return m_inner && m_inner->IsVisible(); }

void CContainerSprite::SetVisible(uint8_t visible) {
  if (m_inner) m_inner->SetVisible(visible);
}

int CContainerSprite::GetPriority() const { return m_inner ? m_inner->GetPriority() : -1; }

void CContainerSprite::SetPositionXY(float x, float y) {
  if (m_inner) m_inner->SetPositionXY(x, y);
}

void CContainerSprite::SetPosition(int x, int y) {
  if (m_inner) m_inner->SetPosition(x, y);
}

SpritePoint CContainerSprite::GetPosition() const {
  return m_inner ? m_inner->GetPosition() : SpritePoint{};
}

void CContainerSprite::SetAlpha(int alpha) {
  if (m_inner) m_inner->SetAlpha(alpha);
}

int CContainerSprite::GetAlpha() const { return m_inner ? m_inner->GetAlpha() : 0; }

void CContainerSprite::SetRect(const SpriteRect& rect) {
  if (m_inner) m_inner->SetRect(rect);
}

const SpriteRect& CContainerSprite::GetRect() const {
  return m_inner ? m_inner->GetRect() : m_rect;
}

void CContainerSprite::SetPriority(int priority) {
  if (m_inner) {
    m_inner->SetPriority(priority);
    KeepInnerUnlisted();
  }
  if (priority == -1) {
    Unlist();
  } else {
    ListAndSort();
  }
}

void CContainerSprite::AttachLayer(std::unique_ptr<ILayer> layer, int x, int y, int priority) {
  if (!m_inner) return;
  m_inner->AttachLayer(std::move(layer), x, y, priority);
  KeepInnerUnlisted();
}

void CContainerSprite::AttachBorrowedLayer(ILayer* layer, int x, int y, int priority) {
  if (!m_inner) return;
  m_inner->AttachBorrowedLayer(layer, x, y, priority);
  KeepInnerUnlisted();
}

std::unique_ptr<ILayer> CContainerSprite::DetachLayer() {
  return m_inner ? m_inner->DetachLayer() : nullptr;
}

ILayer* CContainerSprite::GetPixelLayer() const {
  return m_inner ? m_inner->GetPixelLayer() : nullptr;
}

SpritePointF CContainerSprite::GetCenter() const {
  return m_inner ? m_inner->GetCenter() : SpritePointF{};
}

void CContainerSprite::SetCenter(float x, float y) {
  if (m_inner) m_inner->SetCenter(x, y);
}

SpritePointF CContainerSprite::GetScale() const {
  return m_inner ? m_inner->GetScale() : SpritePointF{1.0f, 1.0f};
}

void CContainerSprite::SetScale(float x, float y) {
  if (m_inner) m_inner->SetScale(x, y);
}

float CContainerSprite::GetAngle() const { return m_inner ? m_inner->GetAngle() : 0.0f; }

void CContainerSprite::SetAngle(float degrees) {
  if (m_inner) m_inner->SetAngle(degrees);
}

// ---- Step hooks ----

bool CContainerSprite::Forwards(const SpriteAnimeStep* step) {
  return step != nullptr && step->kind != SpriteAnimeStep::kMask &&
         step->kind != SpriteAnimeStep::kCrossFade;
}

void CContainerSprite::AnimePrepare(SpriteAnimeStep* step) {
  if (m_inner && Forwards(step)) m_inner->AnimePrepare(step);
}

void CContainerSprite::AnimeBegin(SpriteAnimeStep* step, uint32_t elapsed) {
  if (m_inner && Forwards(step)) m_inner->AnimeBegin(step, elapsed);
}

void CContainerSprite::AnimeStep(SpriteAnimeStep* step, uint32_t elapsed) {
  if (m_inner && Forwards(step)) m_inner->AnimeStep(step, elapsed);
}

void CContainerSprite::AnimeEnd(SpriteAnimeStep* step, uint32_t elapsed) {
  if (m_inner && Forwards(step)) m_inner->AnimeEnd(step, elapsed);
}

}  // namespace render
