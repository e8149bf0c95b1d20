/*
 * Draws integers as rows of digit frames and scroll bars as a track with a knob assembled from
 * pieces, and holds the parts checks, clipping and hit test for scroll bars. A scroll bar works in
 * stages: MeasureParts turns the range into the excess, DrawBar paints a knob of the remaining
 * length into its own surface, and Compose lays track and knob into the inner sprite. A dirty flag
 * links the stages, so moving the knob repaints none of its pieces and an unchanged bar is not
 * composed again. After SetRange, MeasureParts must run before DrawBar.
 */
#include "ui/value_widgets.h"

#include <algorithm>
#include <string>

#include "core/base/exceptions.h"
#include "core/base/profile_json.h"

using render::ILayer;
using render::ISpriteLayer;
using render::SpritePoint;
using render::SpriteRect;

namespace {

std::string Quoted(const char* name) { return std::string("「") + name + "」"; }

using style_parts::Fail;

IProfileJson* MemberOf(IProfileJson* object, const char* key) {
  return style_parts::Member(object, key);
}

void AddPoint(SpritePoint& p, const SpritePoint& q) {
  p.x += q.x;
  p.y += q.y;
}

}  // namespace

// Missing data reads as 0, so a null root gives an all-zero piece; the scroll bar's Setup relies
// on this when it has no parts document.
StylePieceRect ReadStylePiece(IProfileJson* root, const char* name) {
  IProfileJson* piece = MemberOf(root, name);
  StylePieceRect r;
  if (piece == nullptr) return r;
  auto read = [piece](const char* key) {
    IProfileJson* v = MemberOf(piece, key);
    return v != nullptr ? v->GetInt() : 0;
  };
  r.x = read("x");
  r.y = read("y");
  r.w = read("w");
  r.h = read("h");
  return r;
}

// On a height of 100, dy = -30 with h = 100 becomes dy = 0, h = 70 and sy moved by 30; dy = 40
// with h = 80 becomes h = 60. A copy wholly outside ends with a size of 0 or less, which the
// caller has to test before copying.
void ClipCopyRect(int& dx, int& dy, int& sx, int& sy, int& w, int& h, int width, int height) {
  if (dx < 0) {
    sx -= dx;
    w += dx;
    dx = 0;
  } else if (w > width - dx) {
    w = width - dx;
  }
  if (dy < 0) {
    sy -= dy;
    h += dy;
    dy = 0;
  } else if (h > height - dy) {
    h = height - dy;
  }
}

CStyleObject* HitTestRect(CStyleObject& widget, int x, int y, int offset_x, int offset_y) {
  if (!widget.IsVisible() || widget.GetAlpha() <= 0) return nullptr;
  if (const ISpriteLayer* parent = widget.GetParent()) {
    const SpritePoint up = parent->GetPosition();
    offset_x += up.x;
    offset_y += up.y;
  }
  const SpriteRect& r = widget.GetRect();
  // The subtraction is 64-bit so that far-off coordinates cannot overflow it. Right and bottom
  // edges lie outside: with no offset, a rectangle from 10 to 20 under a parent at 5 is hit for x
  // from 15 to 24.
  const int64_t px = int64_t{x} - offset_x;
  const int64_t py = int64_t{y} - offset_y;
  if (px >= r.left && px < r.right && py >= r.top && py < r.bottom) return &widget;
  return nullptr;
}

// ---- Parts documents ----

namespace style_parts {

IProfileJson* Member(IProfileJson* object, const char* key) {
  if (object == nullptr || (object->GetKind() & kJsonObject) == 0) return nullptr;
  return object->GetMember(CStringUTF8(key));
}

void Fail(const std::string& text) { throw CString(CStringUTF8(text)); }

// Structure and types are checked before ReadStylePiece runs, since that would turn a missing
// member into 0 and hide it. Fail does not return, so the pointers are non-null past their tests.
void CheckPiece(IProfileJson* root, const char* name, bool positive_w, bool positive_h) {
  IProfileJson* piece = MemberOf(root, name);
  if (piece == nullptr) Fail(Quoted(name) + "オブジェクトが存在しません");
  if ((piece->GetKind() & kJsonObject) == 0) Fail(Quoted(name) + "がオブジェクトではありません。");
  for (const char* key : {"x", "y", "w", "h"}) {
    IProfileJson* v = MemberOf(piece, key);
    if (v == nullptr) Fail(Quoted(name) + Quoted(key) + "が存在しません");
    if ((v->GetKind() & kJsonInt) == 0)
      Fail(Quoted(name) + Quoted(key) + "オブジェクトの型が違います");
  }
  const StylePieceRect r = ReadStylePiece(root, name);
  if (r.w < 0 || (positive_w && r.w == 0))
    Fail(Quoted(name) + Quoted("w") + "の値が正しくありません");
  if (r.h < 0 || (positive_h && r.h == 0))
    Fail(Quoted(name) + Quoted("h") + "の値が正しくありません");
}

void CheckColor(IProfileJson* root, std::initializer_list<const char*> numbers) {
  IProfileJson* color = MemberOf(root, "color");
  if (color == nullptr) Fail(Quoted("color") + "オブジェクトが存在しません");
  if ((color->GetKind() & kJsonObject) == 0)
    Fail(Quoted("color") + "がオブジェクトではありません。");
  for (const char* key : numbers) {
    IProfileJson* v = MemberOf(color, key);
    if (v == nullptr) Fail(Quoted("color") + Quoted(key) + "が存在しません");
    if ((v->GetKind() & kJsonInt64) == 0) {
      Fail(Quoted("color") + Quoted(key) + "オブジェクトの型が違います");
    }
  }
  IProfileJson* corner = MemberOf(color, "corner");
  if (corner == nullptr) Fail(Quoted("color") + Quoted("corner") + "が存在しません");
  if ((corner->GetKind() & kJsonBool) == 0) {
    Fail(Quoted("color") + Quoted("corner") + "オブジェクトの型が違います");
  }
}

}  // namespace style_parts

// The caps may be empty, but the middle piece needs a height above 0 because DrawBar stacks it to
// fill the knob.
bool ParseScrollBarParts(IProfileJson* root) {
  style_parts::CheckPiece(root, "top", false, false);
  style_parts::CheckPiece(root, "bottom", false, false);
  style_parts::CheckPiece(root, "loop", false, true);
  style_parts::CheckColor(root, {"base", "over", "click", "disable"});
  return true;
}

// ---- Numbers ----

CNumStyleObject::~CNumStyleObject() = default;

void CNumStyleObject::Setup(const CNumStyleDesc& desc, bool texture) {
  // Looked up before any member changes, so a throw leaves the widget as it was.
  const render::FrameRect* zero = FindStyleFrame(desc.definition.image, 0);
  if (zero == nullptr) throw CString(FormatString(kStyleNoFrame, desc.definition.name, 0));
  m_desc = desc;
  // Points at the member copy, not at `desc`, which belongs to the caller and may end first.
  SetDefinition(&m_desc.definition);
  // A digit count of 0 or less gives a width of 0, and DrawNumber then stops at its first cell.
  const int width = zero->w * std::max(desc.digit, 0);
  Create(desc.definition.rect.left, desc.definition.rect.top, width, zero->h, desc.definition.atr,
         texture ? 2 : 0, false);
  m_number_rect = SpriteRect{0, 0, width, zero->h};
  // Set directly: on a new widget SetValue would return early for an initial value of 0 and leave
  // the sprite undrawn.
  m_value = desc.num;
  if (ILayer* own = GetPixelLayer()) {
    own->ClearAll();
    DrawNumber(own);
  }
}

void CNumStyleObject::SetValue(int32_t value) {
  // A number put in by StoreValue already counts as current, so passing it here again draws
  // nothing.
  if (value == m_value) return;
  m_value = value;
  if (ILayer* own = GetPixelLayer()) {
    own->ClearAll();
    DrawNumber(own);
  }
}

void CNumStyleObject::DrawNumber(ILayer* target) {
  const render::FrameRect* zero = FindStyleFrame(m_desc.definition.image, 0);
  ILayer* sheet = StylePictureSurface(m_desc.definition.image, m_desc.definition.sub);
  if (target == nullptr || zero == nullptr || sheet == nullptr) return;
  const std::string plain = std::to_string(m_value);
  // At least the length of the value, so the unsigned padding lengths below cannot wrap when the
  // value has more characters than the digit count.
  const size_t cells = std::max(static_cast<size_t>(std::max(m_desc.digit, 0)), plain.size());
  std::string text;
  if (m_desc.layout == 0) text = plain;
  if (m_desc.layout == 1) text = std::string(cells - plain.size(), ' ') + plain;
  // Type 1 replaces whatever the layout chose. With a digit count of 4, -7 becomes "-7" in layout
  // 0, "  -7" in layout 1 and "-007" here.
  if (m_desc.type == 1) {
    // Zeros after the sign, as "%0*d" pads.
    const bool negative = m_value < 0;
    const std::string digits = negative ? plain.substr(1) : plain;
    text = (negative ? "-" : "") + std::string(cells - plain.size(), '0') + digits;
  }
  const int64_t w0 = zero->w;
  for (size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    const int64_t x = static_cast<int64_t>(k) * w0;
    // The row ends at the widget's own width even when `target` is wider, so surplus characters on
    // the right are dropped.
    if (x >= m_number_rect.right) break;
    if (c == ' ' || c == '-') continue;  // a minus sign leaves its cell empty
    const render::FrameRect* frame = FindStyleFrame(m_desc.definition.image, c - '0');
    if (frame == nullptr) break;
    // A frame wider than the rest of the row, or taller than frame 0, is cut.
    const int w = static_cast<int>(std::min<int64_t>(frame->w, m_number_rect.right - x));
    const int h = std::min(frame->h, m_number_rect.bottom);
    target->Copy(static_cast<int>(x), 0, w, h, sheet, frame->x, frame->y, 1);
  }
}

// ---- Composed widgets ----

void CComposedStyleObject::Draw(const render::SpriteDrawTarget& target, int offset_x,
                                int offset_y, float alpha_factor) {
  // Tested ahead of Compose so that a hidden widget does no work; a scroll bar's dirty flag stays
  // set until a visible draw.
  if (!IsVisible() || GetAlpha() <= 0) return;
  Compose();
  CStyleObject::Draw(target, offset_x, offset_y, alpha_factor);
}

void CComposedStyleObject::DrawWith(ILayer* target, int offset_x, int offset_y, float alpha_factor,
                                    const SpriteRect* clip) {
  if (!IsVisible() || GetAlpha() <= 0) return;
  if (GetLayerKind() != 2) Compose();
  CStyleObject::DrawWith(target, offset_x, offset_y, alpha_factor, clip);
}

SpritePoint CComposedStyleObject::PlacedPosition() const {
  SpritePoint p = GetPosition();
  if (const ISpriteLayer* parent = GetParent()) AddPoint(p, parent->GetAbsolutePosition());
  if (m_group != nullptr) AddPoint(p, m_group->GetAbsolutePosition());
  return p;
}

SpritePoint CComposedStyleObject::BoxAnchor(SpritePoint at, int w, int h, int anchor) {
  switch (anchor) {
    case 0:
      // Halves are whole pixels: a box 15 wide at x = 10 has its centre at 17.
      return {at.x + w / 2, at.y + h / 2};
    case 1:
      return at;
    case 2:
      return {at.x + w, at.y + h};
    default:
      return {-1, -1};
  }
}

// ---- Scroll bars ----

CScrollBarStyleObject::~CScrollBarStyleObject() = default;

void CScrollBarStyleObject::Setup(const CScrollBarStyleDesc& desc, bool texture) {
  const render::FrameRect* frame = FindStyleFrame(desc.bar, desc.bar_no);
  if (frame == nullptr)
    throw CString(FormatString(kStyleNoFrame, desc.definition.name, desc.bar_no));
  m_desc = desc;
  SetDefinition(&m_desc.definition);
  const SpriteRect& r = desc.definition.rect;
  const int width = r.width();
  const int height = r.height();
  Create(r.left, r.top, width, height, desc.definition.atr, texture ? 2 : 0, false);

  m_base = std::make_unique<render::CDIB>();
  m_base->Create(width, height, 0);
  // Creation is judged by the resulting size: a surface with other dimensions counts as a failure.
  if (m_base->GetWidth() != width || m_base->GetHeight() != height) {
    throw CExecException(CStringUTF8("Scroll Bar base の作成に失敗しました"));
  }
  if (ILayer* track = StylePictureSurface(desc.definition.image, desc.definition.sub)) {
    m_base->Copy(0, 0, width, height, track, 0, 0, 1);
  }
  // The knob is centred: a 14-pixel frame on a 20-pixel track starts at x = 3. A frame wider than
  // the track starts at 0 and is cut to the track's width.
  const int bar_width = std::max(0, std::min(frame->w, width));
  m_bar_at = SpritePoint{std::max(0, (width - frame->w) / 2), 0};
  m_bar = std::make_unique<render::CDIB>();
  m_bar->Create(bar_width, height, 0);
  if (m_bar->GetWidth() != bar_width || m_bar->GetHeight() != height) {
    throw CExecException(CStringUTF8("Scroll Bar の作成に失敗しました"));
  }
  IProfileJson* root = m_desc.parts ? m_desc.parts->GetRoot() : nullptr;
  m_top = ReadStylePiece(root, "top");
  m_loop = ReadStylePiece(root, "loop");
  m_bottom = ReadStylePiece(root, "bottom");
  // The pieces and these fields must be set before the two calls below: MeasureParts reads the
  // caps and the range, DrawBar the state and the excess. With a range of 0 the first knob fills
  // the track.
  m_state = desc.bar_no;
  m_position = 0;
  m_excess = 0;
  m_range = 0;
  MeasureParts();
  DrawBar();
}

void CScrollBarStyleObject::Release() {
  DetachFromParent();
  DeleteInner();
  m_desc.parts.reset();
  m_base.reset();
  // With the surfaces gone, later calls of DrawBar and Compose return at once and MeasureParts
  // takes the track as 0.
  m_bar.reset();
}

void CScrollBarStyleObject::MeasureParts() {
  const int32_t track = m_bar ? m_bar->GetHeight() : 0;
  // Caps taller than the track leave no free length (never a negative one).
  const int64_t free = std::max<int64_t>(0, int64_t{track} - m_bottom.h - m_top.h);
  const int64_t range = std::max<int64_t>(0, m_range);
  // With a track of 100 and caps of 10 each, free is 80. A range of 50 gives an excess of 50, a
  // 50-pixel knob and a ratio of 1. A range of 200 stops the excess at 80, leaves a 20-pixel knob
  // and makes the ratio 2.5: each pixel of knob travel stands for 2.5 pixels of range.
  m_excess = static_cast<int32_t>(std::min(range, free));
  // The test for 0 also keeps the division below from dividing by zero.
  if (range < free || free == 0) {
    m_scroll_ratio = 1.0f;
  } else {
    m_scroll_ratio = static_cast<float>(m_range) / static_cast<float>(free);
  }
  m_dirty = true;
}

void CScrollBarStyleObject::UpdateKnobRect() {
  // A position far outside the track (callers set any) wraps, never overflows.
  const auto sum = [](int64_t a, int64_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(a + b)));
  };
  // The result is in the coordinates of GetRect, without the parent and group positions that
  // GetAbsolutePosition adds. Position and knob size must be stored before the call.
  const SpriteRect& r = GetRect();
  const int32_t left = sum(m_bar_at.x, r.left);
  const int32_t top = sum(int64_t{m_bar_at.y} + r.top, m_position);
  m_knob_rect = SpriteRect{left, top, sum(left, m_knob_width), sum(top, m_knob_length)};
}

// The knob's pixels stay as they are; Compose places the same bar surface at the new offset.
void CScrollBarStyleObject::SetPosition(int32_t position) {
  m_position = position;
  m_dirty = true;
  UpdateKnobRect();
}

void CScrollBarStyleObject::SetState(int32_t state) {
  if (state == m_state) return;
  if (FindStyleFrame(m_desc.bar, state) == nullptr) {
    throw CString(FormatString(kStyleNoFrame, m_desc.definition.name, state));
  }
  m_state = state;
  // The knob's length does not depend on the frame, so MeasureParts need not run again.
  DrawBar();
}

void CScrollBarStyleObject::DrawBar() {
  const render::FrameRect* f = FindStyleFrame(m_desc.bar, m_state);
  ILayer* sheet = StylePictureSurface(m_desc.bar, 0);
  if (!m_bar || f == nullptr || sheet == nullptr) return;
  const int W = m_bar->GetWidth();
  const int L = std::max(0, m_bar->GetHeight() - m_excess);
  m_knob_width = W;
  m_knob_length = L;
  UpdateKnobRect();
  // Cleared whole, since a shorter knob would otherwise keep the tail of a longer one beneath it.
  m_bar->ClearAll();
  // Whatever is drawn below, the surface changed: the next draw composes it.
  m_dirty = true;
  const int top_h = std::min(m_top.h, L);
  m_bar->Copy(0, 0, std::min(m_top.w, W), top_h, sheet, m_top.x + f->x, m_top.y + f->y, 1);
  int y = top_h;
  int left = L - top_h;
  // The excess is capped at the free length, so this happens when the track itself is shorter than
  // both caps; just the top cap is shown then.
  if (left - m_bottom.h < 0) return;  // shorter than its two caps
  // With L = 50, caps of 10 and a middle piece of 12, the space is 30 and is filled by 12, 12 and
  // a cut 6. The bottom cap then lands at y = 40 with `left` at 10.
  int space = left - m_bottom.h;
  while (space > 0) {
    const int h = std::min(m_loop.h, space);
    // Without a parts document the middle piece has height 0, and the loop would not end.
    if (h <= 0) break;
    m_bar->Copy(0, y, std::min(m_loop.w, W), h, sheet, m_loop.x + f->x, m_loop.y + f->y, 1);
    y += h;
    left -= h;
    space -= h;
  }
  m_bar->Copy(0, y, std::min(m_bottom.w, W), std::min(m_bottom.h, left), sheet, m_bottom.x + f->x,
              m_bottom.y + f->y, 1);
}

void CScrollBarStyleObject::Compose() {
  ILayer* target = GetPixelLayer();
  if (!m_dirty || target == nullptr || !m_base || !m_bar) return;
  m_dirty = false;
  // An excess of 0 means there is nothing to scroll; with disable_hide set the whole bar goes
  // blank, track included.
  if (m_desc.disable_hide && m_excess == 0) {
    target->ClearAll();
    return;
  }
  // The track goes down first and covers the knob's previous place.
  target->Copy(0, 0, target->GetWidth(), target->GetHeight(), m_base.get(), 0, 0, 1);
  int dx = m_bar_at.x;
  // Beyond a track's length either way nothing of the knob shows.
  int dy = std::clamp(m_position, -target->GetHeight(), target->GetHeight());
  int sx = 0;
  int sy = 0;
  int w = m_bar->GetWidth();
  int h = m_bar->GetHeight();
  // The clamp on dy keeps the subtraction in ClipCopyRect from overflowing. A 20-pixel knob at 90
  // on a 100-pixel track is cut to h = 10.
  ClipCopyRect(dx, dy, sx, sy, w, h, target->GetWidth(), target->GetHeight());
  if (w > 0 && h > 0) target->Composite(dx, dy, w, h, m_bar.get(), sx, sy);
}

SpritePoint CScrollBarStyleObject::GetAbsolutePosition() const {
  SpritePoint p = PlacedPosition();
  AddPoint(p, m_bar_at);
  // Added as unsigned so that an extreme knob position wraps, as in UpdateKnobRect; signed
  // overflow would be undefined.
  p.y = static_cast<int32_t>(static_cast<uint32_t>(p.y) + static_cast<uint32_t>(m_position));
  return p;
}

// Anchors follow the knob, not the widget's box: a 14 x 20 knob whose top-left is at (3, 40) has
// its centre at (10, 50).
SpritePoint CScrollBarStyleObject::GetAnchorPoint(int anchor) const {
  return BoxAnchor(GetAbsolutePosition(), m_knob_width, m_knob_length, anchor);
}
