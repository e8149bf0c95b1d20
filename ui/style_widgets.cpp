/*
 * Builds a picture widget's inner sprite from an image set entry, copies sheet frames into it when
 * its state changes, and lets a group own, order, draw and hit-test such widgets. Setup has to
 * come first, since state changes read the definition it stores. Drawing and hit tests hand the
 * group's offset down to the members, while absolute positions are summed upwards through parent
 * and group. Members are drawn in ascending number and hit-tested in reverse, so the one drawn
 * last answers first. A missing frame leaves as a thrown CString, raised before the picture is
 * touched.
 */
#include "ui/style_widgets.h"

#include <algorithm>

#include "core/base/exceptions.h"
#include "render/display_device.h"
#include "render/sprite_layer.h"

using render::ILayer;
using render::ISpriteLayer;
using render::SpritePoint;
using render::SpriteRect;

// Both lookups must succeed: a number listed in the variants but absent from the sheet gives null
// too. The result points into the sheet's entry, so it must not be kept longer than that entry.
const render::FrameRect* FindStyleFrame(const render::ImagePackItem* item, int32_t number) {
  if (item == nullptr || item->sheet == nullptr || item->variants.count(number) == 0) return nullptr;
  auto it = item->sheet->find(number);
  return it == item->sheet->end() ? nullptr : &it->second;
}

// Sub -1 selects the entry's own layer. Any other number selects the one sheet held by the entry's
// sprite, the same surface for each frame, so the caller still needs the frame's rectangle.
ILayer* StylePictureSurface(const render::ImagePackItem* item, int32_t sub) {
  if (item == nullptr) return nullptr;
  if (sub == -1) return item->layer.get();
  return item->sprite ? item->sprite->GetPixelLayer() : nullptr;
}

// ---- Images and buttons ----

CButtonStyleObject::~CButtonStyleObject() {
  // The set's surface belongs to the set: the inner sprite only forgets it.
  if (m_borrowed && m_inner) m_inner->DetachLayer();
  DetachFromParent();
  DeleteInner();
}

// There are three ways to a picture. A sub picture gets a surface of the frame's size with the
// frame copied in. A base picture of the matching kind is lent to the inner sprite. A base picture
// marked direct, or of the other kind, gets its own surface and a full copy. Only the lent case
// sets m_borrowed, which tells the destructor to detach the surface instead of letting it go with
// the sprite.
void CButtonStyleObject::Setup(const StyleItemDesc& definition, bool texture) {
  const int sprite_kind = texture ? 2 : 0;
  const int left = definition.rect.left;
  const int top = definition.rect.top;
  if (definition.sub != -1) {
    // Looked up before m_desc is overwritten, so a throw leaves the widget as it was.
    const render::FrameRect* frame = FindStyleFrame(definition.image, definition.sub);
    if (frame == nullptr) {
      throw CString(FormatString(kStyleNoFrame, definition.name, definition.sub));
    }
    m_desc.Assign(definition);
    // The base is given the address of a member, not of the caller's definition, so the pointer
    // stays good as long as the widget.
    SetDefinition(&m_desc);
    Create(left, top, frame->w, frame->h, definition.atr, sprite_kind, false);
    // SetState returns early when the state is unchanged. As definition.sub is not -1 in this
    // branch, this reset forces the copy; without it, a second Setup with the same number would
    // leave the newly made surface without its frame.
    m_state = -1;
    SetState(definition.sub);
    return;
  }
  m_desc.Assign(definition);
  SetDefinition(&m_desc);
  ILayer* picture = StylePictureSurface(definition.image, -1);
  // A surface of the other kind (the set was loaded with the other texture
  // flag) cannot be drawn by this inner sprite: it is copied instead.
  const bool same_kind = picture == nullptr || picture->GetLayerKind() == sprite_kind;
  if (!definition.direct && same_kind) {
    CreateInnerSprite(left, top, definition.atr, sprite_kind, true, picture);
    m_borrowed = true;
    return;
  }
  const int width = picture->GetWidth();
  const int height = picture->GetHeight();
  Create(left, top, width, height, definition.atr, sprite_kind, false);
  if (ILayer* own = GetPixelLayer()) own->Copy(0, 0, width, height, picture, 0, 0, 1);
}

void CButtonStyleObject::SetState(int32_t state) {
  if (m_desc.sub == -1 || state == m_state) return;
  const render::FrameRect* frame = FindStyleFrame(m_desc.image, state);
  if (frame == nullptr) throw CString(FormatString(kStyleNoFrame, m_desc.name, state));
  // Changed only once the frame is known to exist, so after a throw m_state still names the
  // picture on show.
  m_state = state;
  ILayer* own = GetPixelLayer();
  // The sheet is the same for each state; only the source corner moves. A 32 x 32 frame at (64, 0)
  // of the sheet lands at (0, 0) of the widget's own surface.
  ILayer* sheet = StylePictureSurface(m_desc.image, m_desc.sub);
  // The copy clips to both surfaces: a frame larger than the first stays inside.
  if (own != nullptr && sheet != nullptr) own->Copy(0, 0, frame->w, frame->h, sheet, frame->x, frame->y, 1);
}

// Parent and group are separate links and both count. A button at (10, 5) without a parent, in an
// edit group anchored at (100, 50), gives (110, 55).
SpritePoint CButtonStyleObject::GetAbsolutePosition() const {
  SpritePoint p = GetPosition();
  if (const ISpriteLayer* parent = GetParent()) {
    const SpritePoint up = parent->GetAbsolutePosition();
    p.x += up.x;
    p.y += up.y;
  }
  if (m_group != nullptr) {
    const SpritePoint up = m_group->GetAbsolutePosition();
    p.x += up.x;
    p.y += up.y;
  }
  return p;
}

// Anchor 0 is the middle, 1 the top left corner and 2 the bottom right corner of the scaled
// picture; other numbers give (-1, -1). Fractions are cut off: a width of 101 at scale 0.5 counts
// as 50, its middle as 25. Without a pixel layer the size is 0 x 0 and the three points coincide.
SpritePoint CButtonStyleObject::GetAnchorPoint(int anchor) const {
  const SpritePoint at = GetAbsolutePosition();
  const render::SpritePointF scale = GetScale();
  ILayer* layer = GetPixelLayer();
  const int w = layer != nullptr ? static_cast<int>(static_cast<float>(layer->GetWidth()) * scale.x) : 0;
  const int h = layer != nullptr ? static_cast<int>(static_cast<float>(layer->GetHeight()) * scale.y) : 0;
  switch (anchor) {
    case 0:
      return {at.x + w / 2, at.y + h / 2};
    case 1:
      return at;
    case 2:
      return {at.x + w, at.y + h};
    default:
      return {-1, -1};
  }
}

CStyleObject* CButtonStyleObject::HitTest(int x, int y, int offset_x, int offset_y) {
  if (!IsVisible() || GetAlpha() <= 0) return nullptr;
  if (const ISpriteLayer* parent = GetParent()) {
    // Only the parent is added here. The group's position already arrives in the offsets, from
    // CGroupStyleObject::HitTest.
    const SpritePoint up = parent->GetPosition();
    offset_x += up.x;
    offset_y += up.y;
  }
  const SpriteRect& rect = GetRect();
  const render::SpritePointF centre = GetCenter();
  const render::SpritePointF scale = GetScale();
  const SpritePoint at = GetPosition();
  const float cx = static_cast<float>(static_cast<int>(centre.x));
  const float cy = static_cast<float>(static_cast<int>(centre.y));
  const float px = static_cast<float>(at.x + offset_x);
  const float py = static_cast<float>(at.y + offset_y);
  // Scaling spreads the picture around its centre point. At x 100 with centre 20, width 50 and
  // scale 2, left is 100 - 40 = 60 and right is 100 + 30 * 2 = 160.
  const int left = static_cast<int>(px - cx * scale.x);
  const int top = static_cast<int>(py - cy * scale.y);
  const int right = static_cast<int>(px + (static_cast<float>(rect.width()) - cx) * scale.x);
  const int bottom = static_cast<int>(py + (static_cast<float>(rect.height()) - cy) * scale.y);
  // At scale 0 the opposite edges meet, and the half-open test then finds nothing.
  if (x >= left && x < right && y >= top && y < bottom) return this;
  return nullptr;
}

// ---- Groups ----

CGroupStyleObject::~CGroupStyleObject() { CGroupStyleObject::Release(); }

void CGroupStyleObject::Setup(const StyleItemDesc& definition, bool edit, bool texture) {
  m_desc.Assign(definition);
  SetDefinition(&m_desc);
  m_edit = edit;
  m_sprite_kind = texture ? 2 : 0;
  m_opacity = 255;
  m_anchor = edit ? SpritePoint{definition.rect.left, definition.rect.top} : SpritePoint{};
  // The priority is only stored. The group is neither listed nor are members renumbered until
  // SetPriority runs.
  m_priority = definition.atr;
  m_rect = SpriteRect{};
}

void CGroupStyleObject::Release() {
  // The names hold bare pointers to the members deleted below, so they go first.
  m_by_name.clear();
  // Members are deleted one by one, each out of the list before it goes.
  while (!m_members.empty()) {
    std::unique_ptr<CStyleObject> member = std::move(m_members.back());
    m_members.pop_back();
    // The member dies at the end of this turn; with the link cut, its destructor cannot reach the
    // group through it.
    member->SetGroup(nullptr);
  }
}

// A non-null target selects the members' Draw; otherwise layer and clip go to their DrawWith.
void CGroupStyleObject::DrawMembers(const render::SpriteDrawTarget* target, ILayer* layer,
                                    int offset_x, int offset_y, float alpha_factor,
                                    const SpriteRect* clip) {
  if (!IsVisible() || m_opacity <= 0) return;
  const int x = offset_x + (m_edit ? m_anchor.x : 0);
  const int y = offset_y + (m_edit ? m_anchor.y : 0);
  // Opacities multiply: a group at 128 under a factor of 0.5 hands its members about 0.25.
  const float factor = static_cast<float>(m_opacity) / 255.0f * alpha_factor;
  for (const std::unique_ptr<CStyleObject>& member : m_members) {
    if (member->GetPriority() == -1) continue;
    if (target != nullptr) {
      // Each member gets its own copy, so the depth set here reaches neither the next member nor
      // the caller's target.
      render::SpriteDrawTarget own = *target;
      own.depth = member->GetDepth();
      member->Draw(own, x, y, factor);
    } else {
      member->DrawWith(layer, x, y, factor, clip);
    }
  }
}

void CGroupStyleObject::Draw(const render::SpriteDrawTarget& target, int offset_x, int offset_y,
                             float alpha_factor) {
  // The draw list hands a software group the screen's picture, a texture group
  // the batch: each member draws itself there, as a listed sprite would.
  DrawMembers(&target, nullptr, offset_x, offset_y, alpha_factor, nullptr);
}

void CGroupStyleObject::DrawWith(ILayer* target, int offset_x, int offset_y, float alpha_factor,
                                 const SpriteRect* clip) {
  if (m_sprite_kind == 2 || target == nullptr) return;
  DrawMembers(nullptr, target, offset_x, offset_y, alpha_factor, clip);
}

void CGroupStyleObject::SetPosition(int x, int y) {
  if (m_edit) m_anchor = SpritePoint{x, y};
}

SpritePoint CGroupStyleObject::GetPosition() const { return m_edit ? m_anchor : SpritePoint{}; }

SpritePoint CGroupStyleObject::GetAbsolutePosition() const {
  SpritePoint p = GetPosition();
  if (const ISpriteLayer* parent = GetParent()) {
    const SpritePoint up = parent->GetAbsolutePosition();
    p.x += up.x;
    p.y += up.y;
  }
  return p;
}

void CGroupStyleObject::SetPriority(int priority) {
  m_priority = priority;
  if (ISpriteLayer* parent = GetParent()) {
    // Priority -1 is kept out of drawing by the container itself.
    parent->SortChildren();
  } else if (render::CDisplayDevice* device = render::GetDisplayDevice()) {
    // Taken out first, so that listing it again cannot enter it twice and priority -1 leaves it
    // unlisted.
    device->RemoveLayer(this);
    if (priority != -1) device->EditLayerList(0, this);
  }
  // Priorities are handed out from a separate list of pointers, so a call that re-sorts m_members
  // cannot disturb the loop.
  std::vector<CStyleObject*> members;
  members.reserve(m_members.size());
  for (const auto& member : m_members) members.push_back(member.get());
  // The base is the member's atr, not its current priority: atr 3 in a group set to 20 gives 23.
  for (CStyleObject* member : members) member->SetPriority(member->GetAtr() + priority);
}

CStyleObject* CGroupStyleObject::HitTest(int x, int y, int offset_x, int offset_y) {
  if (!IsVisible() || m_opacity <= 0) return nullptr;
  if (const ISpriteLayer* parent = GetParent()) {
    const SpritePoint up = parent->GetPosition();
    offset_x += up.x;
    offset_y += up.y;
  }
  const SpritePoint at = GetPosition();
  // The first hit ends the walk. Images answer null, so a point on an image falls through to a
  // button beneath it.
  for (auto it = m_members.rbegin(); it != m_members.rend(); ++it) {
    if (CStyleObject* hit = (*it)->HitTest(x, y, offset_x + at.x, offset_y + at.y)) return hit;
  }
  return nullptr;
}

void CGroupStyleObject::AddChild(std::unique_ptr<CStyleObject> widget) {
  if (!widget) return;
  for (const auto& member : m_members) {
    if (member.get() == widget.get()) {
      // The parameter and the list own the same widget here. Unless the parameter lets go, its
      // destructor would delete a widget the group still lists.
      widget.release();  // already ours
      return;
    }
  }
  widget->SetGroup(this);
  widget->SetVisible(1);
  // Must come before the move below, which empties widget. A taken name is left alone by emplace.
  m_by_name.emplace(widget->GetName(), widget.get());
  m_members.push_back(std::move(widget));
  SortChildren();
}

std::unique_ptr<CStyleObject> CGroupStyleObject::RemoveChild(CStyleObject* widget) {
  if (widget == nullptr) return nullptr;
  // The name is read before membership is checked, so a non-null widget must still be alive.
  auto named = m_by_name.find(widget->GetName());
  if (named != m_by_name.end() && named->second == widget) m_by_name.erase(named);
  std::unique_ptr<CStyleObject> out;
  for (auto it = m_members.begin(); it != m_members.end(); ++it) {
    if (it->get() == widget) {
      out = std::move(*it);
      m_members.erase(it);
      out->SetGroup(nullptr);
      break;
    }
  }
  SortChildren();
  return out;
}

// The sort is stable: of two members with number 5, the one added later stays later, is drawn
// later and is hit first.
void CGroupStyleObject::SortChildren() {
  std::stable_sort(m_members.begin(), m_members.end(),
                   [](const std::unique_ptr<CStyleObject>& a, const std::unique_ptr<CStyleObject>& b) {
                     return a->GetNumber() < b->GetNumber();
                   });
}

void CGroupStyleObject::CollectByKind(int32_t kind, std::vector<CStyleObject*>& out) const {
  for (const auto& member : m_members) {
    if (member->GetKind() == kind) out.push_back(member.get());
  }
}

CStyleObject* CGroupStyleObject::FindChild(const CStringUTF8& name) const {
  auto it = m_by_name.find(name);
  return it == m_by_name.end() ? nullptr : it->second;
}
