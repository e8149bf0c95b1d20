/*
 * Forwards the sprite interface of a widget to an owned inner sprite, so the widget stands in the
 * draw list, a container or a group while the inner one holds the pixels and picture state. The
 * two Create-style builders replace the inner sprite and take it off the display's list again, and
 * so do the calls that may have listed it. Changes of priority or layer then go through Reenter,
 * which sorts the widget anew in the place it occupies. Moving between places starts with
 * DetachFromParent, which clears the old link before a new one is set.
 */
#include "ui/style_object.h"

#include "render/container_sprite.h"
#include "render/display_device.h"
#include "render/sprite_layer.h"
#include "ui/style_widgets.h"

using render::ILayer;
using render::ISpriteLayer;
using render::SpritePoint;
using render::SpritePointF;
using render::SpriteRect;

CStyleObject::CStyleObject(int32_t kind) : m_kind(kind) {}

// Release runs the same two steps. Both tolerate repetition: after a Release the parent link is
// already null and DeleteInner returns at once.
CStyleObject::~CStyleObject() {
  DetachFromParent();
  DeleteInner();
}

void CStyleObject::DeleteInner() {
  if (!m_inner) return;
  // The display may hold a raw pointer to the inner sprite, so it is taken off the list before the
  // object is freed.
  if (render::CDisplayDevice* device = render::GetDisplayDevice()) device->RemoveLayer(m_inner.get());
  m_inner.reset();
}

void CStyleObject::KeepInnerUnlisted() {
  if (!m_inner) return;
  if (render::CDisplayDevice* device = render::GetDisplayDevice()) device->RemoveLayer(m_inner.get());
}

bool CStyleObject::Create(int x, int y, int width, int height, int priority) {
  return CSprite::Create(x, y, width, height, priority);
}

// The old inner sprite goes first, so a widget can be set up again. m_rect takes edges, not sizes:
// x 10 with width 100 gives a right edge of 110. It is also what GetRect answers once the inner
// sprite is gone.
void CStyleObject::Create(int x, int y, int width, int height, int priority, int sprite_kind,
                          bool dynamic) {
  m_priority = priority;
  m_rect = SpriteRect{x, y, x + width, y + height};
  DeleteInner();
  if (sprite_kind == 2) {
    m_inner = std::make_unique<render::CSpriteTexture>(dynamic);
  } else {
    m_inner = std::make_unique<render::CSpriteLayer>(sprite_kind == 1 ? 1 : 0, dynamic);
  }
  static_cast<render::CSprite*>(m_inner.get())->Create(x, y, width, height, priority);
  KeepInnerUnlisted();
}

// Unlike Create, this leaves m_rect and m_priority alone; position and priority reach the inner
// sprite with the layer. The layer is not owned, so it must outlive the inner sprite or be
// detached first.
void CStyleObject::CreateInnerSprite(int x, int y, int priority, int sprite_kind, bool dynamic,
                                     ILayer* layer) {
  DeleteInner();
  if (sprite_kind == 2) {
    m_inner = std::make_unique<render::CSpriteTexture>(dynamic);
  } else {
    m_inner = std::make_unique<render::CSpriteLayer>(sprite_kind == 1 ? 1 : 0, dynamic);
  }
  m_inner->AttachBorrowedLayer(layer, x, y, priority);
  KeepInnerUnlisted();
}

void CStyleObject::SetShowState(int mode) {
  CSprite::SetShowState(mode);
  if (m_inner) m_inner->SetShowState(mode);
}

void CStyleObject::Release() {
  DetachFromParent();
  DeleteInner();
}

// Visibility and opacity are tested through the widget's own virtual getters, so a subclass that
// overrides them also changes what is drawn here. Offsets and alpha factor pass through unchanged.
void CStyleObject::Draw(const render::SpriteDrawTarget& target, int offset_x, int offset_y,
                        float alpha_factor) {
  if (m_inner && IsVisible() && GetAlpha() > 0) m_inner->Draw(target, offset_x, offset_y, alpha_factor);
}

void CStyleObject::DrawWith(ILayer* target, int offset_x, int offset_y, float alpha_factor,
                            const SpriteRect* clip) {
  if (m_inner && IsVisible() && GetAlpha() > 0) {
    m_inner->DrawWith(target, offset_x, offset_y, alpha_factor, clip);
  }
}

bool CStyleObject::IsVisible() const { return m_inner && m_inner->IsVisible(); }

void CStyleObject::SetVisible(uint8_t visible) {
  if (m_inner) m_inner->SetVisible(visible);
}

int CStyleObject::GetPriority() const { return m_inner ? m_inner->GetPriority() : 0; }

void CStyleObject::SetPositionXY(float x, float y) {
  if (m_inner) m_inner->SetPositionXY(x, y);
}

void CStyleObject::SetPosition(int x, int y) {
  if (m_inner) m_inner->SetPosition(x, y);
}

SpritePoint CStyleObject::GetPosition() const {
  return m_inner ? m_inner->GetPosition() : SpritePoint{};
}

void CStyleObject::SetAlpha(int alpha) {
  if (m_inner) m_inner->SetAlpha(alpha);
}

int CStyleObject::GetAlpha() const { return m_inner ? m_inner->GetAlpha() : 0; }

void CStyleObject::SetRect(const SpriteRect& rect) {
  if (m_inner) m_inner->SetRect(rect);
}

// The result is a reference, so the fallback has to be a member and not a temporary.
const SpriteRect& CStyleObject::GetRect() const { return m_inner ? m_inner->GetRect() : m_rect; }

void CStyleObject::AnimePrepare(render::SpriteAnimeStep* step) {
  if (m_inner) m_inner->AnimePrepare(step);
}

void CStyleObject::AnimeBegin(render::SpriteAnimeStep* step, uint32_t elapsed) {
  if (m_inner) m_inner->AnimeBegin(step, elapsed);
}

void CStyleObject::AnimeStep(render::SpriteAnimeStep* step, uint32_t elapsed) {
  if (m_inner) m_inner->AnimeStep(step, elapsed);
}

void CStyleObject::AnimeEnd(render::SpriteAnimeStep* step, uint32_t elapsed) {
  if (m_inner) m_inner->AnimeEnd(step, elapsed);
}

void CStyleObject::Reenter() {
  if (IsGrouped()) {
    // A member never enters a list: its group draws it. Leaving and entering
    // again re-sorts the group; a priority of -1 keeps it in the group, undrawn.
    if (m_group != nullptr) {
      // The group is read into a local first, so the AddChild target does not depend on m_group
      // after the removal. RemoveChild hands over ownership, and `self` keeps the widget alive
      // until it is added back. A null result means there is nothing to re-enter.
      CGroupStyleObject* group = m_group;
      if (std::unique_ptr<CStyleObject> self = group->RemoveChild(this)) {
        group->AddChild(std::move(self));
      }
    }
    return;
  }
  if (ISpriteLayer* parent = GetParent()) {
    // A container's child stays in the container (which skips priority -1).
    parent->SortChildren();
    return;
  }
  render::CDisplayDevice* device = render::GetDisplayDevice();
  if (device == nullptr) return;
  // The widget is removed and inserted anew so that its place follows the new priority. At -1 it
  // stays out until a later SetPriority brings it back.
  device->RemoveLayer(this);
  if (GetPriority() != -1) device->EditLayerList(0, this);
}

void CStyleObject::SetPriority(int priority) {
  if (m_inner) {
    m_inner->SetPriority(priority);
    // This must come before Reenter: the widget is to be listed, never the inner sprite beside it,
    // or the picture could be drawn twice.
    KeepInnerUnlisted();
  }
  Reenter();
}

void CStyleObject::AttachLayer(std::unique_ptr<ILayer> layer, int x, int y, int priority) {
  // Without an inner sprite the layer passed in is destroyed on return, since the parameter owns
  // it.
  if (!m_inner) return;
  m_inner->AttachLayer(std::move(layer), x, y, priority);
  KeepInnerUnlisted();
  Reenter();
}

void CStyleObject::AttachBorrowedLayer(ILayer* layer, int x, int y, int priority) {
  if (!m_inner) return;
  m_inner->AttachBorrowedLayer(layer, x, y, priority);
  KeepInnerUnlisted();
  Reenter();
}

std::unique_ptr<ILayer> CStyleObject::DetachLayer() {
  return m_inner ? m_inner->DetachLayer() : nullptr;
}

ILayer* CStyleObject::GetPixelLayer() const { return m_inner ? m_inner->GetPixelLayer() : nullptr; }

SpritePointF CStyleObject::GetCenter() const { return m_inner ? m_inner->GetCenter() : SpritePointF{}; }

void CStyleObject::SetCenter(float x, float y) {
  if (m_inner) m_inner->SetCenter(x, y);
}

SpritePointF CStyleObject::GetScale() const {
  return m_inner ? m_inner->GetScale() : SpritePointF{1.0f, 1.0f};
}

void CStyleObject::SetScale(float x, float y) {
  if (m_inner) m_inner->SetScale(x, y);
}

float CStyleObject::GetAngle() const { return m_inner ? m_inner->GetAngle() : 0.0f; }

void CStyleObject::SetAngle(float degrees) {
  if (m_inner) m_inner->SetAngle(degrees);
}

float CStyleObject::GetDepth() const {
  const float own = static_cast<float>(GetPriority()) / 1000.0f;
  if (IsGrouped() && m_group != nullptr) return own + m_group->GetDepth();
  const ISpriteLayer* parent = GetParent();
  return parent != nullptr ? own + parent->GetDepth() : own;
}

int CStyleObject::GetLayerKind() const { return m_inner ? m_inner->GetLayerKind() : 0; }

void CStyleObject::SetParent(render::CContainerSprite* container) {
  DetachFromParent();
  if (container != nullptr) {
    // When the container refuses the child, the widget stays detached with a null link, in neither
    // the container nor the draw list.
    if (!container->AddChild(this)) return;
  } else if (render::CDisplayDevice* device = render::GetDisplayDevice()) {
    device->EditLayerList(0, this);
  }
  SetParentLink(container);
}

void CStyleObject::DetachFromParent() {
  if (ISpriteLayer* parent = GetParent()) {
    parent->RemoveChild(this);
  } else if (render::CDisplayDevice* device = render::GetDisplayDevice()) {
    device->RemoveLayer(this);
  }
  // The link is cleared last, since GetParent above decides which list the widget has to leave.
  SetParentLink(nullptr);
}

SpritePoint CStyleObject::GetAnchorPoint(int) const { return {-1, -1}; }

void CStyleObject::SetState(int32_t) {}

CStyleObject* CStyleObject::HitTest(int, int, int, int) { return nullptr; }
