#pragma once
// What a speech balloon needs of the text area laid over its frame. The
// text-area widget of the style objects implements it; until that exists a
// balloon is made without a text area (its factory is empty).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/base/string_utf8.h"
#include "render/sprite.h"

namespace render {

// The record the text area is set up with. The balloon fills the text rectangle
// and the priority; the font name and the style values are the caller's, kept
// as they came for the widget (face, sizes, cell, ruby, bold, border, layout,
// colours, line bound, vertical: the widget reads them).
struct TextAreaSettings {
  SpriteRect text_rect;
  int32_t priority = -1;
  CStringUTF8 font_name;
  std::vector<int32_t> style;
};

class ITextArea {
 public:
  virtual ~ITextArea() = default;
  // Makes the font and the text layer from the settings (`mode` 1 from a balloon).
  virtual bool Setup(const TextAreaSettings& settings, int mode) = 0;
  virtual void SetTextRect(int left, int top, int right, int bottom, int redraw) = 0;
  virtual void SetPosition(int x, int y) = 0;
  virtual void SetPositionXY(float x, float y) = 0;
  virtual void SetAlpha(int alpha) = 0;
  virtual void SetAngle(float degrees) = 0;
  // The widget's priority; the balloon unlists it again afterwards.
  virtual void SetPriority(int priority) = 0;
  virtual void SetShowState(int mode) = 0;
  // Out of the draw list: the balloon draws it.
  virtual void Unlist() = 0;
  virtual void Draw(const SpriteDrawTarget& target, int offset_x, int offset_y,
                    float alpha_factor) = 0;
  virtual void DrawWith(ILayer* target, int offset_x, int offset_y, float alpha_factor,
                        const SpriteRect* clip) = 0;
};

// Makes one text area per balloon; empty: balloons have none.
using TextAreaFactory = std::function<std::unique_ptr<ITextArea>()>;

}  // namespace render
