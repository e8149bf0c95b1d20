#pragma once
// The two sprite classes that hold a picture.
//
// CSpriteLayer (kinds 0, 1 and 3) owns a memory layer (CDIB, or CDIBDC for kind
// 1) and is drawn in software: its pixels blend into the root sprite's picture
// at its rect, unscaled and unturned, clipped to the target and to its own layer.
//
// CSpriteTexture (kind 2) owns a texture layer (CTextureLayer) and queues itself
// on the sprite batch with a float position, a source rectangle, a centre, a
// scale and an angle (kept in degrees, turned to radians for the batch).
//
// Either may instead borrow a picture (AttachBorrowedLayer), which it never
// deletes. Main thread only (the movie renderer draws into a CSpriteLayer's
// picture under the global render lock).
#include <memory>

#include "platform/render_device.h"
#include "render/dib.h"
#include "render/sprite.h"
#include "render/texture_layer.h"

namespace render {

// What ResetTransform hands back: the pictures the sprite owned (null where it
// owned none), now the caller's.
struct SpriteLayers {
  std::unique_ptr<ILayer> layer;
  std::unique_ptr<CDIB> snapshot;
};

class CSpriteLayer : public ISpriteLayer {
 public:
  explicit CSpriteLayer(int kind = 0, bool immediate_upload = false);
  ~CSpriteLayer() override;
  // The pixel-layer side's Create (the header alone) stays reachable beside the
  // sprite's own.
  using ILayer::Create;

  bool Create(int x, int y, int width, int height, int priority) override;
  void Release() override;
  void Draw(const SpriteDrawTarget& target, int offset_x, int offset_y,
            float alpha_factor) override;
  // Composites into a container's picture (alpha-building over-compositing).
  void DrawWith(ILayer* target, int offset_x, int offset_y, float alpha_factor,
                const SpriteRect* clip) override;
  void SetPriority(int priority) override;
  void AttachLayer(std::unique_ptr<ILayer> layer, int x, int y, int priority) override;
  void AttachBorrowedLayer(ILayer* layer, int x, int y, int priority) override;
  // Forgets the picture, sets the rect and the priority to 0; an owned picture
  // goes back to the caller.
  std::unique_ptr<ILayer> DetachLayer() override;
  ILayer* GetPixelLayer() const override { return m_layer; }
  int GetLayerKind() const override { return m_kind; }

  // The step hooks: angle and scale (they reach SetAngle and SetScale, which
  // only texture sprites keep), cross-fade and mask transition.
  void AnimePrepare(SpriteAnimeStep* step) override;
  void AnimeBegin(SpriteAnimeStep* step, uint32_t elapsed) override;
  void AnimeStep(SpriteAnimeStep* step, uint32_t elapsed) override;
  void AnimeEnd(SpriteAnimeStep* step, uint32_t elapsed) override;
  // A mask step's picture, decoded and reduced to its green bytes in the step;
  // false (and no mask) when it cannot be loaded.
  virtual bool LoadImageStep(SpriteAnimeStep* step);
  // One level of a mask step at t ms after its start.
  virtual void BlendStep(SpriteAnimeStep* step, uint32_t t);

  // A copy of the sprite's own picture (for a cross-fade); replaces any earlier one.
  virtual void TakeSnapshot();
  CDIB* GetSnapshot() const { return m_snapshot.get(); }
  std::vector<uint8_t>& GetSavedAlpha() { return m_saved_alpha; }

 protected:
  // A mask step's start: the alpha saved and, when appearing, the masked area
  // made transparent.
  void SaveMaskAlpha(SpriteAnimeStep* step);
  // The software blend of the sprite's picture into `target`, clipped to the
  // target, to `clip` when given, and to the sprite's own picture. `composite`:
  // over-compositing that builds the target's alpha (a container's picture,
  // cleared to transparent), else the root's blend that keeps it.
  void BlendInto(ILayer* target, int offset_x, int offset_y, float alpha_factor,
                 const SpriteRect* clip, bool composite);
  // Drops the owned picture and forgets a borrowed one.
  void DropLayer();
  void TakeLayer(std::unique_ptr<ILayer> owned, ILayer* layer);

  std::unique_ptr<ILayer> m_owned;  // the picture, when the sprite owns it
  ILayer* m_layer = nullptr;        // the picture in use: owned or borrowed
  std::unique_ptr<CDIB> m_snapshot;
  std::vector<uint8_t> m_saved_alpha;
  int32_t m_kind;
};

class CSpriteTexture : public CSpriteLayer {
 public:
  explicit CSpriteTexture(bool immediate_upload = false);
  ~CSpriteTexture() override;
  using ILayer::Create;

  bool Create(int x, int y, int width, int height, int priority) override;
  void Release() override;
  void Draw(const SpriteDrawTarget& target, int offset_x, int offset_y,
            float alpha_factor) override;
  void SetPositionXY(float x, float y) override;
  void SetPosition(int x, int y) override;
  SpritePoint GetPosition() const override;
  // A texture sprite in a container is drawn by its container: it stays out of
  // the draw list (and no box is shown to the player).
  void AttachLayer(std::unique_ptr<ILayer> layer, int x, int y, int priority) override;
  void AttachBorrowedLayer(ILayer* layer, int x, int y, int priority) override;
  // The source rectangle and the rect become 0; the picture stays (null).
  std::unique_ptr<ILayer> DetachLayer() override;
  SpritePointF GetCenter() const override { return m_center; }
  void SetCenter(float x, float y) override { m_center = {x, y}; }
  SpritePointF GetScale() const override { return m_scale; }
  void SetScale(float x, float y) override { m_scale = {x, y}; }
  float GetAngle() const override;
  void SetAngle(float degrees) override;
  int GetLayerKind() const override { return 2; }
  int GetWidth() const override;
  int GetHeight() const override;

  // Forgets the pictures and the transform; the pictures go to the caller.
  SpriteLayers ResetTransform();

  const SpriteRect& GetSourceRect() const { return m_source; }
  void SetSourceRect(const SpriteRect& source) { m_source = source; }
  SpritePointF GetPositionF() const { return m_position; }
  // How the batch blends the sprite (the display device's root draws opaque).
  void SetBlend(platform::SpriteBlend blend) { m_blend = blend; }

 private:
  void AttachTexture(std::unique_ptr<ILayer> owned, ILayer* layer, int x, int y, int priority);

  SpriteRect m_source;
  SpritePointF m_position;
  SpritePointF m_center;
  SpritePointF m_scale{1.0f, 1.0f};
  float m_angle = 0.0f;  // degrees
  platform::SpriteBlend m_blend = platform::SpriteBlend::kStraight;
};

}  // namespace render
