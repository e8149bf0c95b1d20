#pragma once
// CFukidashiSprite: a speech balloon, a frame picture (a texture sprite) with a
// text area laid over it at the balloon's priority + 1. One sprite of kind 6 for
// the draw list (the texture pass); its two parts stay out of the list and move,
// fade, turn and layer together. The balloon's offset and opacity factor reach
// both parts, so a balloon drawn by a container lands in place and fades with it.
//
// The frame comes from the document's image archive (a texture layer, kind 2);
// the text area from a factory (render/text_area_interface.h): the one given
// to the constructor, else the one the engine assembly installs; without
// either the balloon has no text area and shows only its frame.
//
// Main thread only; drawing holds the balloon's step lock.
#include <functional>
#include <memory>

#include "render/sprite_layer.h"
#include "render/text_area_interface.h"

namespace render {

class CImageArchive;

// The image archive's side the balloon uses: decodes a picture as a layer of
// `kind` with the creation `parameter`; null when it cannot (it reports why).
class IFrameImageSource {
 public:
  virtual ~IFrameImageSource() = default;
  virtual std::unique_ptr<ILayer> LoadLayer(const CStringUTF8& name, int kind, int parameter) = 0;
};

// Where a balloon goes and how its text is set.
struct FukidashiPlacement {
  int32_t x = 0;
  int32_t y = 0;
  float scale = 1.0f;  // both directions
  int32_t priority = -1;
  int32_t text_offset_x = 0;  // the text area relative to the frame
  int32_t text_offset_y = 0;
  TextAreaSettings text;  // font name and style values; the rect and priority are the balloon's
};

class CFukidashiSprite : public ISpriteLayer {
 public:
  explicit CFukidashiSprite(bool immediate_upload = false, TextAreaFactory text_areas = {});
  ~CFukidashiSprite() override;

  // The factory of balloons made without one (the engine assembly installs the
  // text-area widget's). Main thread, before balloons are made.
  static void SetDefaultTextAreaFactory(TextAreaFactory factory);
  using CSprite::Create;
  using ILayer::Create;

  // Decodes the frame (kind 2, the owner value); when that gives nothing the
  // balloon stays as it was and the answer is false. Otherwise the balloon is
  // made again: frame at (x, y) scaled, hidden, a new text area set up, shown and
  // unlisted, the text rectangle laid out, listed unless the priority is -1.
  bool Create(const CStringUTF8& frame_name, const FukidashiPlacement& placement,
              IFrameImageSource& images);
  // The same through the document's image archive (CImageArchive::LoadLayer); its
  // failures are shown or thrown as it reports them, before anything changes.
  bool Create(const CStringUTF8& frame_name, const FukidashiPlacement& placement,
              CImageArchive& images);
  void Release() override;
  void SetShowState(int mode) override;
  void Draw(const SpriteDrawTarget& target, int offset_x, int offset_y,
            float alpha_factor) override;
  void DrawWith(ILayer* target, int offset_x, int offset_y, float alpha_factor,
                const SpriteRect* clip) override;

  // The frame takes p, the text area p + 1; both stay unlisted; the balloon is
  // listed (or unlisted for -1).
  void SetPriority(int priority) override;
  // The frame at (x, y), the text area at (x, y) plus the text offset.
  void SetPosition(int x, int y) override;
  void SetPositionXY(float x, float y) override;
  void SetAlpha(int alpha) override;
  void SetAngle(float degrees) override;
  float GetAngle() const override;
  // To the frame, then the text rectangle is laid out again.
  void SetScale(float x, float y) override;
  SpritePointF GetScale() const override;
  void AttachLayer(std::unique_ptr<ILayer> layer, int x, int y, int priority) override;
  void AttachBorrowedLayer(ILayer* layer, int x, int y, int priority) override;
  std::unique_ptr<ILayer> DetachLayer() override;
  ILayer* GetPixelLayer() const override;
  int GetLayerKind() const override { return 6; }

  // Alpha steps: frame alpha = factor x a, text alpha = a x 255. Mask and
  // cross-fade steps are not run; every other kind goes to the frame.
  void AnimePrepare(SpriteAnimeStep* step) override;
  void AnimeBegin(SpriteAnimeStep* step, uint32_t elapsed) override;
  void AnimeStep(SpriteAnimeStep* step, uint32_t elapsed) override;
  void AnimeEnd(SpriteAnimeStep* step, uint32_t elapsed) override;

  float GetFrameOpacityFactor() const { return m_frame_factor; }
  void SetFrameOpacityFactor(float factor) { m_frame_factor = factor; }
  SpritePoint GetTextOffset() const { return m_text_offset; }
  // Keeps the new offset and moves the text area (and its rectangle) to the
  // frame's position plus it; the text itself is not laid out again.
  void SetTextOffset(int32_t x, int32_t y);
  const TextAreaSettings& GetTextSettings() const { return m_settings; }
  CSpriteTexture* GetFrame() const { return m_frame.get(); }
  ITextArea* GetTextArea() const { return m_text.get(); }

 private:
  // (frame x, frame y, + trunc(width x scale x), + trunc(height x scale y)).
  void LayoutText();
  void KeepFrameUnlisted();
  void ApplyAlphaStep(float a);

  TextAreaFactory m_text_areas;
  std::unique_ptr<CSpriteTexture> m_frame;
  std::unique_ptr<ITextArea> m_text;
  TextAreaSettings m_settings;
  float m_frame_factor = 255.0f;
  SpritePoint m_text_offset;
};

}  // namespace render
