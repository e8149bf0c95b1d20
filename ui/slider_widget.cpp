/*
 * Builds a slider picture from a track, an optional front bar and a button. Setup copies the track
 * into its own layer and reads the bar's left, loop and right pieces; SetPercent and SetRatio turn
 * a value into m_position, a pixel offset along the track, and redraw the bar. Compose then stacks
 * the three layers, and the anchor methods follow the same offset. Setting a value does not
 * compose, so the pixel layer shows it only after the next Compose.
 */
#include "ui/slider_widget.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "core/base/exceptions.h"
#include "core/base/profile_json.h"

using render::ILayer;
using render::SpritePoint;
using render::SpriteRect;

namespace {

using style_parts::Fail;

IProfileJson* MemberOf(IProfileJson* object, const char* key) {
  return style_parts::Member(object, key);
}

// Copies (w x h) of `source` at (sx, sy) to (dx, dy) of `target`, clipped to it.
void PutClipped(ILayer* target, int dx, int dy, int w, int h, ILayer* source, int sx, int sy,
                bool composite) {
  if (target == nullptr || source == nullptr) return;
  // The clip can leave nothing of the rectangle, hence the size test after it.
  ClipCopyRect(dx, dy, sx, sy, w, h, target->GetWidth(), target->GetHeight());
  if (w <= 0 || h <= 0) return;
  if (composite) {
    target->Composite(dx, dy, w, h, source, sx, sy);
  } else {
    target->Copy(dx, dy, w, h, source, sx, sy, 1);
  }
}

}  // namespace

// Checks run in a fixed order, so the first problem decides the message. Fail must not return,
// since the lines after it use the pointer just tested; the function itself answers only true.
bool ParseSliderParts(IProfileJson* root) {
  IProfileJson* object = MemberOf(root, "object");
  if (object == nullptr) Fail("「object」オブジェクトが存在しません");
  if ((object->GetKind() & kJsonObject) == 0) Fail("「object」がオブジェクトではありません。");
  IProfileJson* name = MemberOf(object, "name");
  if (name == nullptr) Fail("「name」オブジェクトが存在しません");
  if ((name->GetKind() & kJsonString) == 0) Fail("「name」がオブジェクトではありません。");
  IProfileJson* sub = MemberOf(object, "sub");
  if (sub == nullptr) Fail("「sub」オブジェクトが存在しません");
  if ((sub->GetKind() & (kJsonInt | kJsonInt64)) == 0)
    Fail("「sub」がオブジェクトではありません。");
  style_parts::CheckPiece(root, "left", false, false);
  style_parts::CheckPiece(root, "right", false, false);
  style_parts::CheckPiece(root, "loop", true, false);
  style_parts::CheckColor(root, {"base"});
  return true;
}

CSliderStyleObject::~CSliderStyleObject() = default;

void CSliderStyleObject::Setup(const CSliderStyleDesc& desc, bool texture) {
  const StyleItemDesc& def = desc.definition;
  const render::FrameRect* track_frame = nullptr;
  // A sub of -1 means no frame: the track then takes its size from the definition's rectangle and
  // is copied from the picture's corner. Both frame lookups come before any member changes, so a
  // missing frame leaves the object as it was.
  if (def.sub != -1) {
    track_frame = FindStyleFrame(def.image, def.sub);
    if (track_frame == nullptr) throw CString(FormatString(kStyleNoFrame, def.name, def.sub));
  }
  const render::FrameRect* front_frame = nullptr;
  ILayer* front_surface = nullptr;
  if (desc.has_front) {
    front_surface = StylePictureSurface(desc.front, desc.front_sub);
    if (desc.front_sub != -1) front_frame = FindStyleFrame(desc.front, desc.front_sub);
    if (front_surface == nullptr || (desc.front_sub != -1 && front_frame == nullptr)) {
      throw CString(FormatString(kStyleNoFrame, def.name, desc.front_sub));
    }
  }
  m_desc = desc;
  // Points at the member copy, not at the caller's description, which may be gone after Setup.
  SetDefinition(&m_desc.definition);
  const SpriteRect& r = desc.rect;
  Create(r.left, r.top, r.width(), r.height(), def.atr, texture ? 2 : 0, false);

  const int track_w = track_frame != nullptr ? track_frame->w : def.rect.width();
  const int track_h = track_frame != nullptr ? track_frame->h : def.rect.height();
  m_base = std::make_unique<render::CDIB>();
  m_base->Create(track_w, track_h, 0);
  // Failure to create the layer is recognised by its size.
  if (m_base->GetWidth() != track_w || m_base->GetHeight() != track_h) {
    throw CExecException(CStringUTF8("Slider Bar base の作成に失敗しました"));
  }
  if (ILayer* track = StylePictureSurface(def.image, def.sub)) {
    m_base->Copy(0, 0, track_w, track_h, track, track_frame ? track_frame->x : 0,
                 track_frame ? track_frame->y : 0, 1);
  }
  m_track_width = track_w;
  m_track_height = track_h;
  // Relative to the widget's own rectangle: a track at 120 in a widget at 100 is drawn at 20.
  m_track_at = SpritePoint{def.rect.left - r.left, def.rect.top - r.top};
  m_state = -1;
  SetState(desc.button_no);

  if (desc.has_front) {
    m_front_at = m_track_at;
    const int fw = front_frame != nullptr ? front_frame->w : front_surface->GetWidth();
    const int fh = front_frame != nullptr ? front_frame->h : front_surface->GetHeight();
    m_front = std::make_unique<render::CDIB>();
    m_front->Create(fw, fh, 0);
    if (m_front->GetWidth() != fw || m_front->GetHeight() != fh) {
      throw CExecException(CStringUTF8("Slider Front Bar の作成に失敗しました"));
    }
    IProfileJson* root = m_desc.parts ? m_desc.parts->GetRoot() : nullptr;
    m_left = ReadStylePiece(root, "left");
    m_loop = ReadStylePiece(root, "loop");
    m_right = ReadStylePiece(root, "right");
  }
  m_position = 0;
  DrawFrontBar(0.0f);
}

// Without the layers, Compose and DrawFrontBar return at once, so a later call draws nothing.
void CSliderStyleObject::Release() {
  DetachFromParent();
  DeleteInner();
  m_desc.parts.reset();
  m_base.reset();
  m_front.reset();
}

void CSliderStyleObject::SetState(int32_t state) { m_state = state; }

void CSliderStyleObject::SetPercent(int32_t percent) {
  const float ratio = static_cast<float>(std::clamp(percent, 0, 100)) / 100.0f;
  // Rounded down: 50 percent of a 201 pixel track is 100.
  m_position = static_cast<int32_t>(std::floor(static_cast<float>(m_track_width) * ratio));
  DrawFrontBar(ratio);
}

void CSliderStyleObject::SetRatio(float ratio) {
  // NaN reads as 0.
  ratio = ratio >= 0.0f ? std::min(ratio, 1.0f) : 0.0f;
  const float width = static_cast<float>(m_track_width);
  if (!m_reversed) {
    m_position = static_cast<int32_t>(std::floor(width * ratio));
    DrawFrontBar(ratio);
    return;
  }
  // Rounded from the far end so that the button meets the bar's edge. With a track and bar of 201
  // pixels and ratio 0.25, the bar gets floor(150.75) = 150 pixels and starts at 51, which is also
  // the position.
  m_position = m_track_width - static_cast<int32_t>(std::floor(width * (1.0f - ratio)));
  DrawFrontBar(1.0f - ratio);
}

void CSliderStyleObject::DrawFrontBar(float ratio) {
  if (!m_desc.has_front || !m_front) return;
  // Cleared before the early returns, so a shrinking bar leaves no old pixels and a length of 0
  // shows nothing.
  m_front->ClearAll();
  ratio = ratio >= 0.0f ? std::min(ratio, 1.0f) : 0.0f;
  const int F = m_front->GetWidth();
  const int H = m_front->GetHeight();
  // L is the visible length, measured on the front bar's own width, which may differ from the
  // track's.
  const int L = std::clamp(static_cast<int>(std::floor(static_cast<float>(F) * ratio)), 0, F);
  if (L == 0) return;
  ILayer* source = StylePictureSurface(m_desc.front, m_desc.front_sub);
  if (source == nullptr) return;
  int fx = 0;
  int fy = 0;
  if (m_desc.front_sub != -1) {
    if (const render::FrameRect* f = FindStyleFrame(m_desc.front, m_desc.front_sub)) {
      fx = f->x;
      fy = f->y;
    }
  }
  int x = m_reversed ? F - L : 0;
  const int lw = std::min(m_left.w, L);
  m_front->Copy(x, 0, lw, std::min(m_left.h, H), source, fx + m_left.x, fy + m_left.y, 1);
  x += lw;
  int rest = L - lw;
  // A bar no longer than the left piece shows just that piece, cut to L.
  if (rest <= 0) return;
  if (m_right.w <= rest) {
    // Fills the middle and keeps room for the right piece. With L = 100, end pieces of 10 and a
    // loop of 32, it copies 32, 32 and 16 pixels, and the right piece lands at 90.
    while (rest - m_right.w > 0) {
      const int pw = std::min(m_loop.w, rest - m_right.w);
      // A loop piece of width 0 would never reduce the rest; the right piece then follows
      // directly.
      if (pw <= 0) break;
      m_front->Copy(x, 0, pw, std::min(m_loop.h, H), source, fx + m_loop.x, fy + m_loop.y, 1);
      x += pw;
      rest -= pw;
    }
  }
  const int rw = std::min(m_right.w, rest);
  // When too little room is left, the right piece loses its left columns and keeps its outer edge:
  // 4 pixels left of a 10 pixel piece gives a shift of 6.
  const int shift = rest < m_right.w ? m_right.w - rest : 0;
  m_front->Copy(x, 0, rw, std::min(m_right.h, H), source, fx + m_right.x + shift, fy + m_right.y,
                1);
}

void CSliderStyleObject::Report(const CStringUTF8& message) {
  // A report callback replaces the force-quit question entirely.
  if (m_report) {
    m_report(message);
    return;
  }
  CVUMAWinDoc* document = GetDocument();
  ConfirmForceQuit(document != nullptr ? document->FormatScriptError(message) : message);
}

void CSliderStyleObject::Compose() {
  ILayer* target = GetPixelLayer();
  if (target == nullptr || !m_base) return;
  target->ClearAll();
  // The track is the bottom layer and overwrites; bar and button are composited over it in that
  // order.
  PutClipped(target, m_track_at.x, m_track_at.y, m_base->GetWidth(), m_base->GetHeight(),
             m_base.get(), 0, 0, false);
  if (m_desc.has_front && m_front) {
    PutClipped(target, m_front_at.x, m_front_at.y, m_front->GetWidth(), m_front->GetHeight(),
               m_front.get(), 0, 0, true);
  }
  const render::FrameRect* frame = FindStyleFrame(m_desc.button, m_state);
  if (frame != nullptr) {
    // The button's x adds three offsets: track at 20, start at 4 and position 50 give 74.
    PutClipped(target, m_track_at.x + m_desc.start.x + m_position, m_track_at.y + m_desc.start.y,
               frame->w, frame->h, StylePictureSurface(m_desc.button, 0), frame->x, frame->y, true);
    return;
  }
  // Asked once per state: then the slider is drawn without its button.
  if (m_reported && m_reported_state == m_state) return;
  // Marked before the call, so that a Compose during the report does not ask again.
  m_reported = true;
  m_reported_state = m_state;
  Report(FormatString(kSliderNoButton, m_desc.definition.name, m_state));
}

SpritePoint CSliderStyleObject::GetAbsolutePosition() const {
  SpritePoint p = PlacedPosition();
  p.x += m_position;
  return p;
}

SpritePoint CSliderStyleObject::GetAnchorPoint(int anchor) const {
  // Anchors refer to the button's frame for the current state, not to the whole widget; without a
  // frame there is no anchor.
  const render::FrameRect* frame = FindStyleFrame(m_desc.button, m_state);
  if (frame == nullptr) return {-1, -1};
  return BoxAnchor(GetAbsolutePosition(), frame->w, frame->h, anchor);
}
