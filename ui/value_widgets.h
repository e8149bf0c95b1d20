#pragma once
// The value widgets of a style package: CNumStyleObject (kind 5) shows an
// integer as a row of digit frames, one cell of frame 0's width per character;
// CScrollBarStyleObject (kind 7) is a vertical scroll bar, a track and a knob
// built of a top cap, repeated middle pieces and a bottom cap, whose length
// shrinks as the range grows. The scroll bar's pieces come from a parts file
// (JSON) the loader reads and checks with ParseScrollBarParts.
//
// Drawing: a number draws its digits into its inner sprite once per change;
// a scroll bar composes track and knob into its inner sprite at the first draw
// after a change of range, position or state.
//
// Every copy clips to both surfaces: pieces or frames reaching outside a
// picture are cut. Main thread only.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "core/base/profile_json_document.h"
#include "render/dib.h"
#include "ui/style_widgets.h"

class IProfileJson;

// A piece of a parts file: a rectangle relative to a frame's origin.
struct StylePieceRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t w = 0;
  int32_t h = 0;
};

// Reads piece `name` of a checked parts document.
StylePieceRect ReadStylePiece(IProfileJson* root, const char* name);

// Cuts a copy of (w x h) from source (sx, sy) to destination (dx, dy) to a
// destination of (width x height): a negative destination coordinate moves the
// source by as much and shortens the size; a size reaching past the
// destination's edge is cut to it.
void ClipCopyRect(int& dx, int& dy, int& sx, int& sy, int& w, int& h, int width, int height);

// The hit test of scroll bars and sliders: `widget` when it is visible, its
// opacity is above 0 and (x, y) lies in its rectangle moved by its parent's
// position and the offsets (a group's anchor); none otherwise.
CStyleObject* HitTestRect(CStyleObject& widget, int x, int y, int offset_x, int offset_y);

namespace style_parts {
// Member `key` of `object`; none when `object` is none or not a JSON object.
IProfileJson* Member(IProfileJson* object, const char* key);
// Throws `text` as a CString.
[[noreturn]] void Fail(const std::string& text);
// Piece `name` of a parts document: an object with "x", "y", "w", "h" as
// 32-bit integers; a negative size, or a width (`positive_w`) or height
// (`positive_h`) of 0, is refused. Throws the CString of the first failure.
void CheckPiece(IProfileJson* root, const char* name, bool positive_w, bool positive_h);
// "color": an object with `numbers` as 64-bit integers and "corner" a boolean.
void CheckColor(IProfileJson* root, std::initializer_list<const char*> numbers);
}  // namespace style_parts

// Checks a scroll bar's parts document: "top", "bottom", "loop" (x, y, w, h
// 32-bit integers; no negative size, a "loop" height above 0), then "color"
// ("base", "over", "click", "disable" 64-bit integers, "corner" a boolean).
// True, or throws the CString of the first failing check.
bool ParseScrollBarParts(IProfileJson* root);

struct CNumStyleDesc {
  StyleItemDesc definition;  // a sub picture: frame n is digit n
  int32_t layout = 0;        // 0 plain, 1 right-aligned in the digit count
  int32_t type = 0;          // 1 zero-padded to the digit count
  int32_t digit = 0;         // digit count
  int32_t num = 0;           // initial value
};

class CNumStyleObject : public CStyleObject {
 public:
  CNumStyleObject() : CStyleObject(kNum) {}
  ~CNumStyleObject() override;

  // Creates the inner sprite (frame 0's width x digit count by its height) and
  // draws the initial value. Throws the CString "%s の %d は存在しません" (and
  // builds nothing) when the picture lacks frame 0.
  void Setup(const CNumStyleDesc& desc, bool texture);
  // A new value clears the inner sprite and draws it; the current one changes nothing.
  void SetValue(int32_t value);
  int32_t GetValue() const { return m_value; }
  // Stores the value without drawing (callers then call DrawNumber).
  void StoreValue(int32_t value) { m_value = value; }
  // Draws the value's characters over `target` (clearing nothing): layout 0
  // "%d", 1 right-aligned in max(digit count, length) cells, any other none;
  // type 1 pads with zeros. Blanks and a minus sign draw nothing; a digit
  // whose frame is missing ends the drawing.
  void DrawNumber(render::ILayer* target);
  render::SpritePoint GetAnchorPoint(int) const override { return {-1, -1}; }

 private:
  CNumStyleDesc m_desc;
  int32_t m_value = 0;
  render::SpriteRect m_number_rect;
};

// The base of scroll bars and sliders: a widget that composes its pieces into
// its inner sprite before a draw (a texture sprite only through Draw) and is
// hit anywhere in its rectangle.
class CComposedStyleObject : public CStyleObject {
 public:
  using CStyleObject::CStyleObject;

  void Draw(const render::SpriteDrawTarget& target, int offset_x, int offset_y,
            float alpha_factor) override;
  void DrawWith(render::ILayer* target, int offset_x, int offset_y, float alpha_factor,
                const render::SpriteRect* clip) override;
  CStyleObject* HitTest(int x, int y, int offset_x, int offset_y) override {
    return HitTestRect(*this, x, y, offset_x, offset_y);
  }
  // Draws the widget's pieces into the inner sprite.
  virtual void Compose() = 0;

 protected:
  // The position plus the parent's and the group's absolute positions.
  render::SpritePoint PlacedPosition() const;
  // The point of `anchor` on a (w x h) box at `at`: 0 the centre, 1 the
  // top-left, 2 the bottom-right; (-1, -1) for any other.
  static render::SpritePoint BoxAnchor(render::SpritePoint at, int w, int h, int anchor);
};

struct CScrollBarStyleDesc {
  StyleItemDesc definition;                     // the track
  const render::ImagePackItem* bar = nullptr;   // "bar_name": frames are the knob's states
  int32_t bar_no = 0;                           // the frame used first
  std::shared_ptr<CProfileJsonDocument> parts;  // checked parts document
  bool disable_hide = false;
};

class CScrollBarStyleObject : public CComposedStyleObject {
 public:
  CScrollBarStyleObject() : CComposedStyleObject(kScrollBar) {}
  ~CScrollBarStyleObject() override;

  // Builds the track and the knob. Throws the CString "%s の %d は存在しません"
  // (and builds nothing) when the bar picture lacks the first frame.
  void Setup(const CScrollBarStyleDesc& desc, bool texture);
  void Release() override;
  render::SpritePoint GetAbsolutePosition() const override;
  // 0 the knob's centre, 1 its top-left, 2 its bottom-right; else (-1, -1).
  render::SpritePoint GetAnchorPoint(int anchor) const override;
  // Shows frame `state` of the bar picture; a frame it lacks throws the CString
  // "%s の %d は存在しません" and keeps the state shown.
  void SetState(int32_t state) override;

  // The sprite's own position stays reachable beside the knob's.
  using CStyleObject::SetPosition;
  // The knob's offset from the top of the track, in pixels (not bounded: a
  // knob outside the track is cut).
  void SetPosition(int32_t position);
  int32_t GetKnobPosition() const { return m_position; }
  // The amount to scroll (pixels); then MeasureParts and DrawBar.
  void SetRange(int32_t range) { m_range = range; }
  int32_t GetRange() const { return m_range; }
  // Excess and scroll ratio from the range: the knob is the track less
  // min(range, free) long, free being the track less both caps (at least 0).
  void MeasureParts();
  // Draws the knob of the state frame into the bar surface.
  void DrawBar();
  // Composes track and knob into the inner sprite when something changed.
  void Compose() override;

  int32_t GetState() const { return m_state; }
  int32_t GetExcess() const { return m_excess; }
  float GetScrollRatio() const { return m_scroll_ratio; }
  int32_t GetKnobWidth() const { return m_knob_width; }
  int32_t GetKnobLength() const { return m_knob_length; }
  const render::SpriteRect& GetKnobRect() const { return m_knob_rect; }
  bool IsDirty() const { return m_dirty; }

 private:
  void UpdateKnobRect();

  CScrollBarStyleDesc m_desc;
  std::unique_ptr<render::CDIB> m_base;
  std::unique_ptr<render::CDIB> m_bar;
  render::SpritePoint m_bar_at;  // the bar surface's place in the track
  StylePieceRect m_top, m_loop, m_bottom;
  int32_t m_state = 0;
  int32_t m_position = 0;
  int32_t m_excess = 0;
  int32_t m_range = 0;
  float m_scroll_ratio = 1.0f;
  bool m_dirty = false;
  int32_t m_knob_width = 0;
  int32_t m_knob_length = 0;
  render::SpriteRect m_knob_rect;
};
