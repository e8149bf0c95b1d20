#pragma once
// CStyleObject: the base of every widget of a style package. To the draw list,
// to containers and to the script modules a widget is an ordinary sprite; its
// pixels are an owned inner sprite (a layer sprite, or a texture sprite when
// the package was loaded with textures) that never enters the draw list
// itself: the widget is listed, and draws its inner sprite.
//
// A widget sits in one of three places: the display's draw list (no parent), a
// container (its parent) or a group (CGroupStyleObject, which draws it). Its
// picture state (visibility, priority, position, opacity, rectangle, transform)
// is the inner sprite's; without an inner sprite (a group, or a widget before
// its setup) every forward answers a neutral value (hidden, priority 0, scale
// 1, centre and position 0, no pixels) and every setter does nothing.
//
// Ownership: the widget owns its inner sprite; a group owns its members, the
// package owns its top-level widgets. The image-set item of the definition
// belongs to the package's image set, which the package keeps alive.
// Main thread only; drawing happens under the display device's lock.
#include <cstdint>
#include <memory>

#include "core/base/string_utf8.h"
#include "render/image_pack.h"
#include "render/sprite.h"

namespace render {
class CContainerSprite;
}

class CGroupStyleObject;

// A widget's definition, as the package file gives it.
struct StyleItemDesc {
  int32_t number = 0;                           // "no"
  CStringUTF8 name;                             // "name"
  const render::ImagePackItem* image = nullptr;  // "type" and "object"; not owned
  render::SpriteRect rect;                      // "x", "y", "x" + "w", "y" + "h"
  int32_t sub = -1;                             // "sub" for a sub picture; -1 a base picture
  int32_t atr = 0;                              // the inner sprite's priority
  bool fbShow = false;
  bool direct = false;   // copy the picture instead of drawing from the set's surface
  bool fbGroup = false;  // a member of the group named by `group`
  CStringUTF8 group;

  void Assign(const StyleItemDesc& other) { *this = other; }
};

class CStyleObject : public render::ISpriteLayer {
 public:
  enum Kind : int32_t {
    kGroup = 0,
    kImage = 1,
    kButton = 2,
    kCheckBox = 3,
    kTextArea = 4,
    kNum = 5,
    kInput = 6,
    kScrollBar = 7,
    kSlider = 8,
  };

  explicit CStyleObject(int32_t kind);
  // Detaches from the parent or the draw list and deletes the inner sprite.
  ~CStyleObject() override;
  using ILayer::Create;

  // ---- Sprite operations ----
  bool Create(int x, int y, int width, int height, int priority) override;
  void SetShowState(int mode) override;
  void Release() override;
  void Draw(const render::SpriteDrawTarget& target, int offset_x, int offset_y,
            float alpha_factor) override;
  void DrawWith(render::ILayer* target, int offset_x, int offset_y, float alpha_factor,
                const render::SpriteRect* clip) override;
  bool IsVisible() const override;
  bool IsStyleObject() const override { return true; }
  void SetVisible(uint8_t visible) override;
  int GetPriority() const override;
  void SetPositionXY(float x, float y) override;
  void SetPosition(int x, int y) override;
  render::SpritePoint GetPosition() const override;
  void SetAlpha(int alpha) override;
  int GetAlpha() const override;
  void SetRect(const render::SpriteRect& rect) override;
  const render::SpriteRect& GetRect() const override;
  void AnimePrepare(render::SpriteAnimeStep* step) override;
  void AnimeBegin(render::SpriteAnimeStep* step, uint32_t elapsed) override;
  void AnimeStep(render::SpriteAnimeStep* step, uint32_t elapsed) override;
  void AnimeEnd(render::SpriteAnimeStep* step, uint32_t elapsed) override;
  // The inner sprite takes the priority (and stays unlisted); the widget is
  // re-entered where it lies: a group member leaves and re-enters its group
  // (at any priority: -1 only keeps it from being drawn), a container's child
  // re-sorts that container, a top-level widget leaves the draw list and comes
  // back unless the priority is -1.
  void SetPriority(int priority) override;
  // Passed to the inner sprite, then the widget is re-entered as by SetPriority.
  void AttachLayer(std::unique_ptr<render::ILayer> layer, int x, int y, int priority) override;
  void AttachBorrowedLayer(render::ILayer* layer, int x, int y, int priority) override;
  std::unique_ptr<render::ILayer> DetachLayer() override;
  // (0, 0) here; buttons and groups give their own.
  render::SpritePoint GetAbsolutePosition() const override { return {}; }
  render::ILayer* GetPixelLayer() const override;
  render::SpritePointF GetCenter() const override;
  void SetCenter(float x, float y) override;
  render::SpritePointF GetScale() const override;
  void SetScale(float x, float y) override;
  float GetAngle() const override;
  void SetAngle(float degrees) override;
  // Priority / 1000 plus the group's depth (a member) or the parent's.
  float GetDepth() const override;

  // ---- The pixel-layer side ----
  // Destroying the layer side releases the widget.
  void Destroy() override { Release(); }
  int GetLayerKind() const override;

  // ---- Widget operations ----
  void SetDefinition(const StyleItemDesc* definition) { m_definition = definition; }
  const StyleItemDesc* GetDefinition() const { return m_definition; }
  // Detaches, then enters `container` as its child, or the draw list with none.
  void SetParent(render::CContainerSprite* container);
  // Leaves the parent container or the draw list; harmless when in neither.
  void DetachFromParent();
  // The point of `anchor` (0 centre, 1 top-left, 2 bottom-right); (-1, -1) here.
  virtual render::SpritePoint GetAnchorPoint(int anchor) const;
  int32_t GetKind() const { return m_kind; }
  int32_t GetNumber() const { return m_definition != nullptr ? m_definition->number : 0; }
  CStringUTF8 GetName() const { return m_definition != nullptr ? m_definition->name : CStringUTF8(); }
  bool IsGrouped() const { return m_definition != nullptr && m_definition->fbGroup; }
  CStringUTF8 GetGroupName() const {
    return m_definition != nullptr ? m_definition->group : CStringUTF8();
  }
  int32_t GetAtr() const { return m_definition != nullptr ? m_definition->atr : 0; }
  CGroupStyleObject* GetGroup() const { return m_group; }
  void SetGroup(CGroupStyleObject* group) { m_group = group; }
  // No effect here; widgets with states give it a body (which may throw a
  // CString message).
  virtual void SetState(int32_t state);
  // The widget under (x, y), the offsets added to its position; none here.
  virtual CStyleObject* HitTest(int x, int y, int offset_x, int offset_y);
  // Sets the parent link without touching any list.
  void SetParentLink(render::ISpriteLayer* container) override { ISpriteLayer::SetParent(container); }
  // Makes the inner sprite: kind 0 or 1 a layer sprite, 2 a texture sprite,
  // with `dynamic` as its upload flag; the widget's own rectangle and priority
  // become (x, y, w, h) and `priority`. The inner sprite stays out of the draw
  // list and hidden.
  void Create(int x, int y, int width, int height, int priority, int sprite_kind, bool dynamic);
  // The same inner sprite drawing from `layer`, a surface it only borrows.
  void CreateInnerSprite(int x, int y, int priority, int sprite_kind, bool dynamic,
                         render::ILayer* layer);
  render::ISpriteLayer* GetInnerSprite() const { return m_inner.get(); }

 protected:
  // The re-entry of SetPriority and AttachLayer, after the inner sprite changed.
  void Reenter();
  void KeepInnerUnlisted();
  void DeleteInner();

  int32_t m_kind;
  const StyleItemDesc* m_definition = nullptr;
  std::unique_ptr<render::ISpriteLayer> m_inner;
  CGroupStyleObject* m_group = nullptr;
};
