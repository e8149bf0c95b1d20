#pragma once
// The picture widgets and the group of a style package.
//
// CImageStyleObject (kind 1) shows a picture of the package's image set;
// CButtonStyleObject (kinds 2 and 3: a check box is a button whose state its
// caller keeps) shows a picture too, can show any frame of a sub picture as its
// state and answers hit tests where it is drawn. A base picture is drawn
// straight from the image set's surface unless "direct" asks for a copy, or
// the surface is of the other layer kind (the set was first loaded with the
// other texture flag): then the widget copies it.
//
// CGroupStyleObject (kind 0) has no pixels: it owns its members, keeps them by
// name and in number order, draws them at its anchor (when "edit") and its
// opacity, passes hit tests to them from the highest number down and gives
// them the priority atr + its own. A member whose priority is -1 stays a
// member and is not drawn.
//
// Main thread only.
#include <map>
#include <memory>
#include <vector>

#include "ui/style_object.h"

// "%s の %d は存在しません" (widget name, frame number).
inline constexpr const char* kStyleNoFrame = "%s の %d は存在しません";

// Frame `number` of a sub picture: present only for the numbers the image set
// lists for it; null otherwise.
const render::FrameRect* FindStyleFrame(const render::ImagePackItem* item, int32_t number);
// The pixel surface of a picture: a base picture's layer, a sub picture's sheet.
render::ILayer* StylePictureSurface(const render::ImagePackItem* item, int32_t sub);

class CButtonStyleObject : public CStyleObject {
 public:
  explicit CButtonStyleObject(int32_t kind = kButton) : CStyleObject(kind) {}
  ~CButtonStyleObject() override;

  // Builds the inner sprite from the definition's picture (sprite kind 2 with
  // `texture`). Throws the CString "%s の %d は存在しません" (and builds
  // nothing) when a sub picture lacks the definition's frame.
  void Setup(const StyleItemDesc& definition, bool texture);
  render::SpritePoint GetAbsolutePosition() const override;
  render::SpritePoint GetAnchorPoint(int anchor) const override;
  // Shows frame `state` of a sub picture. A base picture ignores states, the
  // current state changes nothing; a frame the picture lacks throws the CString
  // "%s の %d は存在しません" and keeps the state shown.
  void SetState(int32_t state) override;
  int32_t GetState() const { return m_state; }
  // Itself when (x, y) lies where it is drawn: the position (offsets and the
  // parent's position added) less centre x scale, for size x scale; left and
  // top inside, right and bottom outside. None while hidden or transparent.
  CStyleObject* HitTest(int x, int y, int offset_x, int offset_y) override;
  // Whether the inner sprite draws straight from the image set's surface.
  bool DrawsFromSet() const { return m_borrowed; }

 protected:
  StyleItemDesc m_desc;
  int32_t m_state = -1;
  bool m_borrowed = false;
};

// An image: a button that answers no hit tests and whose absolute position is
// the base's (0, 0).
class CImageStyleObject : public CButtonStyleObject {
 public:
  CImageStyleObject() : CButtonStyleObject(kImage) {}
  render::SpritePoint GetAbsolutePosition() const override { return {}; }
  CStyleObject* HitTest(int, int, int, int) override { return nullptr; }
};

class CGroupStyleObject : public CStyleObject {
 public:
  CGroupStyleObject() : CStyleObject(kGroup) {}
  ~CGroupStyleObject() override;

  // The group's fields from its definition: anchor (x, y) when `edit`, else
  // (0, 0); opacity 255; sprite kind 2 with `texture`; its own priority atr.
  void Setup(const StyleItemDesc& definition, bool edit, bool texture);

  // Deletes every member.
  void Release() override;
  void Draw(const render::SpriteDrawTarget& target, int offset_x, int offset_y,
            float alpha_factor) override;
  // Sprite kind 0 only: a texture group draws nothing here.
  void DrawWith(render::ILayer* target, int offset_x, int offset_y, float alpha_factor,
                const render::SpriteRect* clip) override;
  bool IsVisible() const override { return m_visible != 0; }
  void SetVisible(uint8_t visible) override { m_visible = visible; }
  int GetPriority() const override { return m_priority; }
  void SetPositionXY(float x, float y) override {
    SetPosition(static_cast<int>(x), static_cast<int>(y));
  }
  // Moves the anchor when "edit" is set; otherwise the group stays at (0, 0).
  void SetPosition(int x, int y) override;
  render::SpritePoint GetPosition() const override;
  void SetAlpha(int alpha) override { m_opacity = alpha; }
  int GetAlpha() const override { return m_opacity; }
  void SetRect(const render::SpriteRect&) override {}
  const render::SpriteRect& GetRect() const override { return m_rect; }
  void AnimePrepare(render::SpriteAnimeStep*) override {}
  void AnimeBegin(render::SpriteAnimeStep*, uint32_t) override {}
  void AnimeStep(render::SpriteAnimeStep*, uint32_t) override {}
  void AnimeEnd(render::SpriteAnimeStep*, uint32_t) override {}
  // Lists or unlists the group (or re-sorts its container), then gives every
  // member the priority atr + `priority`.
  void SetPriority(int priority) override;
  render::SpritePoint GetAbsolutePosition() const override;
  render::SpritePoint GetAnchorPoint(int) const override { return {-1, -1}; }
  void SetState(int32_t) override {}
  CStyleObject* HitTest(int x, int y, int offset_x, int offset_y) override;
  int GetLayerKind() const override { return m_sprite_kind; }
  void Destroy() override { Release(); }

  // Takes `widget` as a member (the group owns it from then on) and shows it;
  // a widget already a member changes nothing. The first member of a name
  // keeps the name.
  void AddChild(std::unique_ptr<CStyleObject> widget);
  // Takes `widget` out of the members and hands it back (null when it was not
  // one); its name entry goes only when it names this widget.
  std::unique_ptr<CStyleObject> RemoveChild(CStyleObject* widget);
  void RemoveChild(render::ISpriteLayer*) override {}
  void SortChildren() override;
  // Appends the members of `kind`, in member order (member groups are not searched).
  void CollectByKind(int32_t kind, std::vector<CStyleObject*>& out) const;
  // The member of that name, or null.
  CStyleObject* FindChild(const CStringUTF8& name) const;
  const std::vector<std::unique_ptr<CStyleObject>>& GetMembers() const { return m_members; }
  bool IsEdit() const { return m_edit; }

 private:
  void DrawMembers(const render::SpriteDrawTarget* target, render::ILayer* layer, int offset_x,
                   int offset_y, float alpha_factor, const render::SpriteRect* clip);

  render::SpritePoint m_anchor;
  int32_t m_opacity = 255;
  int32_t m_sprite_kind = 0;
  std::map<CStringUTF8, CStyleObject*> m_by_name;
  std::vector<std::unique_ptr<CStyleObject>> m_members;
  StyleItemDesc m_desc;
  bool m_edit = false;
};
