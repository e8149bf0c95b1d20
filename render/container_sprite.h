#pragma once
// CContainerSprite: one sprite grouping child sprites, which leave the draw
// list and are drawn by the container, in their own priority order, relative to
// the container's position.
//
// Kind 3 holds a software inner sprite (CSpriteLayer of kind 0), kind 4 a texture
// inner sprite (CSpriteTexture); the inner sprite holds the container's picture
// and all its picture state (visibility, priority, position, alpha, rect,
// transform). At each draw the picture is cleared and the software children are
// composited into it (CompositeOpacity, which builds alpha) at their own
// opacity, clipped to the clip rectangle (the container's own pixels); the
// picture is then drawn once at the container's opacity. Texture children are
// queued on the sprite batch over the picture, at the container's position, with
// container alpha / 255 x the given factor and their own depth (priority / 1000
// plus the container's). A kind 3 container queues them in the texture pass
// (DrawTexturePass), never before the batch has begun.
//
// A sprite is in at most one container: adding it to another moves it; a
// container is never added into itself or its own descendants. The container
// does not own its children: a child's destructor leaves the container, the
// container's destructor clears its children's parents (they stay unlisted
// until given a priority). Children of priority -1 are never drawn.
//
// Adding, removing, clearing and drawing hold the container's step lock.
// Main thread only.
#include <memory>
#include <vector>

#include "render/sprite_layer.h"

namespace render {

class CContainerSprite : public ISpriteLayer {
 public:
  static constexpr int kSoftware = 3;
  static constexpr int kTexture = 4;

  // `kind` 3 or 4 (any other is taken as 3); Create may change it.
  explicit CContainerSprite(int kind = kSoftware, bool immediate_upload = false);
  ~CContainerSprite() override;
  using ILayer::Create;

  // Makes the inner sprite of the container's kind at the rect; the clip becomes
  // (0, 0, width, height); the container is listed unless the priority is -1.
  bool Create(int x, int y, int width, int height, int priority) override;
  bool Create(int x, int y, int width, int height, int priority, int kind);
  // Unlists the container and deletes its inner sprite; the children stay.
  void Release() override;
  void SetShowState(int mode) override;
  void Draw(const SpriteDrawTarget& target, int offset_x, int offset_y,
            float alpha_factor) override;
  // Into another container's picture: the children are clipped to the clip
  // rectangle and to `clip` (given in the target's pixels).
  void DrawWith(ILayer* target, int offset_x, int offset_y, float alpha_factor,
                const SpriteRect* clip) override;
  void DrawTexturePass(const SpriteDrawTarget& target, int offset_x, int offset_y,
                       float alpha_factor) override;
  // Builds the picture now (cleared, then the software children composited
  // inside the clip), without drawing it: for callers that read the picture.
  void Compose();

  // False (and nothing changes) for null, the container itself or one of the
  // containers it lies in. A child of another container moves here; a child
  // already here stays once.
  bool AddChild(ISpriteLayer* child);
  void RemoveChild(ISpriteLayer* child) override;
  // Every child leaves; the picture is cleared to transparent.
  void RemoveAllChildren();
  void SortChildren() override;
  // (x, y, x + width, y + height) in the container's own pixels; `unused` is kept
  // for the callers that pass it.
  void SetClipRect(int x, int y, int width, int height, int unused = 255);
  const SpriteRect& GetClipRect() const { return m_clip; }
  std::vector<ISpriteLayer*> GetChildren() const;
  ISpriteLayer* GetInnerSprite() const { return m_inner.get(); }
  // Whether `sprite` is this container or lies in it at any depth.
  bool Encloses(const ISpriteLayer* sprite) const;

  // ---- The picture state: the inner sprite's ----
  bool IsVisible() const override;
  void SetVisible(uint8_t visible) override;
  int GetPriority() const override;
  void SetPositionXY(float x, float y) override;
  void SetPosition(int x, int y) override;
  SpritePoint GetPosition() const override;
  void SetAlpha(int alpha) override;
  int GetAlpha() const override;
  void SetRect(const SpriteRect& rect) override;
  const SpriteRect& GetRect() const override;
  // The inner sprite takes the priority without entering the draw list; the
  // container is listed and re-sorted (or unlisted for -1).
  void SetPriority(int priority) override;
  void AttachLayer(std::unique_ptr<ILayer> layer, int x, int y, int priority) override;
  void AttachBorrowedLayer(ILayer* layer, int x, int y, int priority) override;
  std::unique_ptr<ILayer> DetachLayer() override;
  ILayer* GetPixelLayer() const override;
  SpritePointF GetCenter() const override;
  void SetCenter(float x, float y) override;
  SpritePointF GetScale() const override;
  void SetScale(float x, float y) override;
  float GetAngle() const override;
  void SetAngle(float degrees) override;
  int GetLayerKind() const override { return m_kind; }

  // ---- Step hooks: the inner sprite's, except mask and cross-fade steps ----
  void AnimePrepare(SpriteAnimeStep* step) override;
  void AnimeBegin(SpriteAnimeStep* step, uint32_t elapsed) override;
  void AnimeStep(SpriteAnimeStep* step, uint32_t elapsed) override;
  void AnimeEnd(SpriteAnimeStep* step, uint32_t elapsed) override;

 private:
  static bool Forwards(const SpriteAnimeStep* step);
  // The inner sprite lists itself when given a priority or a picture: it is
  // drawn by the container only.
  void KeepInnerUnlisted();
  // Clears the picture and composites the software children into it, inside
  // `clip` (the container's pixels).
  void ComposeChildren(const SpriteRect& clip);
  void DrawTextureChildren(const SpriteDrawTarget& target, int offset_x, int offset_y,
                           float alpha_factor);
  static bool Drawn(const ISpriteLayer* child);
  bool HasDrawnChildren() const;

  std::vector<ISpriteLayer*> m_children;  // not owned, ascending priority
  // The picture was cleared by a draw with nothing to show, and nothing has
  // been composited into it since.
  bool m_picture_clear = false;
  std::unique_ptr<CSpriteLayer> m_inner;
  SpriteRect m_clip;
  int32_t m_clip_value = 255;
  int32_t m_kind;
};

}  // namespace render
