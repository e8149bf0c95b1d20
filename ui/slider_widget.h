#pragma once
// CSliderStyleObject (kind 8): a horizontal slider of a style package. Its
// inner sprite ("rect") holds the track (the element's picture), an optional
// front bar (a left cap, repeated middle pieces and a right cap cut from the
// front picture, filling the part before the button, or after it when
// reversed) and the button (a frame of the button picture) at the start point
// moved by the position. It is composed anew at every draw.
//
// The front bar's pieces come from a parts file (JSON) the loader reads and
// checks with ParseSliderParts; a slider without a front bar has none.
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>

#include "core/base/profile_json_document.h"
#include "render/dib.h"
#include "ui/value_widgets.h"

// Checks a slider's parts document: "object" ("name" a string, "sub" an
// integer), then "left", "right", "loop" (x, y, w, h 32-bit integers; no
// negative size, a "loop" width above 0), then "color" ("base" a 64-bit
// integer, "corner" a boolean). True, or throws the CString of the first
// failing check.
bool ParseSliderParts(IProfileJson* root);

struct CSliderStyleDesc {
  StyleItemDesc definition;                       // the track
  const render::ImagePackItem* button = nullptr;  // "button_name": frames are the states
  const render::ImagePackItem* front = nullptr;   // the parts file's "object"
  int32_t front_sub = -1;                         // its frame; -1 the whole picture
  int32_t button_no = 0;
  bool has_front = false;                       // "front"
  std::shared_ptr<CProfileJsonDocument> parts;  // only with a front bar
  render::SpritePoint start;                    // the button at position 0
  render::SpritePoint end;                      // stored only
  render::SpriteRect rect;                      // the inner sprite's rectangle
};

// "スライダー %s のボタン %d はありません" (slider name, state).
inline constexpr const char* kSliderNoButton = "スライダー %s のボタン %d はありません";

class CSliderStyleObject : public CComposedStyleObject {
 public:
  CSliderStyleObject() : CComposedStyleObject(kSlider) {}
  ~CSliderStyleObject() override;

  // Builds the slider. Throws the CString "%s の %d は存在しません" (and builds
  // nothing) when the front picture lacks its frame.
  void Setup(const CSliderStyleDesc& desc, bool texture);
  void Release() override;
  render::SpritePoint GetAbsolutePosition() const override;
  // With the button frame's size (w, h): 0 the centre, 1 the top-left, 2 the
  // bottom-right; (-1, -1) for any other kind or a missing frame.
  render::SpritePoint GetAnchorPoint(int anchor) const override;
  // The button shows frame `state` from the next draw on.
  void SetState(int32_t state) override;

  // Percent 0-100 (held there): the position and the front bar, not reversed.
  void SetPercent(int32_t percent);
  // Ratio 0.0-1.0 (held there), reversed when the flag is set.
  void SetRatio(float ratio);
  void SetReversed(bool reversed) { m_reversed = reversed; }
  bool IsReversed() const { return m_reversed; }
  void DrawFrontBar(float ratio);
  // Base, front bar and button into the inner sprite.
  void Compose() override;

  int32_t GetState() const { return m_state; }
  int32_t GetSliderPosition() const { return m_position; }
  int32_t GetTrackWidth() const { return m_track_width; }
  render::ILayer* GetFrontBar() const { return m_front.get(); }
  // Where the missing-button question goes (default: the game's trace and the
  // force-quit question).
  void SetReporter(std::function<void(const CStringUTF8&)> report) { m_report = std::move(report); }

 private:
  void Report(const CStringUTF8& message);

  CSliderStyleDesc m_desc;
  std::unique_ptr<render::CDIB> m_base;
  std::unique_ptr<render::CDIB> m_front;
  render::SpritePoint m_track_at;
  render::SpritePoint m_front_at;
  StylePieceRect m_left, m_loop, m_right;
  int32_t m_track_width = 0;
  int32_t m_track_height = 0;
  int32_t m_state = -1;
  int32_t m_position = 0;
  bool m_reversed = false;
  // The state whose missing frame was reported (asked once per state).
  int32_t m_reported_state = -1;
  bool m_reported = false;
  std::function<void(const CStringUTF8&)> m_report;
};
