/*
 * Lays text out on a software layer of its own and reveals it onto the inner sprite's picture
 * whenever the widget is drawn. Two strings are kept: SetText and AddText change the one laid out
 * at once, while SetSecondText and AppendSecondText change the one Reveal uses during drawing.
 * Setup makes the surfaces, then the fonts, then the work area sized for them, and last the layout
 * settings. The colour, style and cell setters only store settings and do not lay the text out
 * again.
 */
#include "ui/text_area.h"

#include <algorithm>
#include <new>

#include "core/base/exceptions.h"
#include "platform/png_codec.h"
#include "render/display_device.h"

using render::ILayer;

namespace {

// A picture the engine can make; past the caps the widget's picture is empty.
bool WithinCaps(int64_t w, int64_t h) {
  // Zero sides pass, negative ones do not. The sides are checked first, so the product is only
  // taken of values within kMaxSide.
  return w >= 0 && h >= 0 && w <= platform::png::kMaxSide && h <= platform::png::kMaxSide &&
         w * h <= platform::png::kMaxPixels;
}

// The picture state a new inner sprite takes over from the old one.
struct InnerState {
  // Stays false when there was no earlier inner sprite; the other fields are then not applied.
  bool valid = false;
  uint8_t visible = 0;
  int alpha = 255;
  render::SpritePointF centre;
  render::SpritePointF scale{1.0f, 1.0f};
  float angle = 0.0f;
};

}  // namespace

// The glyph source is kept as a bare pointer and not deleted by Release, so its owner must keep it
// alive while the widget makes or uses renderers.
CTextAreaStyleObject::CTextAreaStyleObject(platform::GlyphSource* glyphs,
                                           render::GdiTextRenderer::FailureSink sink)
    : CStyleObject(kTextArea), m_glyphs(glyphs), m_sink(std::move(sink)) {}

CTextAreaStyleObject::~CTextAreaStyleObject() { CTextAreaStyleObject::Release(); }

// The caller owns the result. Running out of memory becomes a CExecException, the type that the
// TextAreaSettings form of Setup turns into false.
render::GdiTextRenderer* CTextAreaStyleObject::NewRenderer() {
  try {
    return new render::GdiTextRenderer(m_glyphs, m_sink);
  } catch (const std::bad_alloc&) {
    throw CExecException(CStringUTF8(kFontFailed));
  }
}

void CTextAreaStyleObject::Setup(const CTextStyleDesc& desc, bool texture) {
  m_desc = desc;
  SetDefinition(&m_desc.definition);
  const render::SpriteRect& r = m_desc.definition.rect;
  // Needs m_desc filled in, because SetTextRect reads atr and fbGroup from it. It also overwrites
  // the rectangle r refers to, which does no harm as the four numbers are passed by value.
  SetTextRect(r.left, r.top, r.right, r.bottom, texture ? 1 : 0);
  m_main.reset(NewRenderer());
  m_vertical_main.reset(NewRenderer());
  if (m_desc.ruby) {
    m_ruby.reset(NewRenderer());
    m_vertical_ruby.reset(NewRenderer());
  }
  MakeFonts();
  // The work area is made for the fonts: it holds the largest glyph box.
  EnsureWorkArea();
  ui::TextLayoutSettings& s = m_layout.settings;
  s.layout = m_desc.layout;
  // Bit 0 is bold and bit 1 is border, so both together give 3. SetBold and SetBorder each change
  // their own bit and keep the other.
  s.style_flags = (m_desc.bold ? 1 : 0) | (m_desc.border ? 2 : 0);
  // The top byte is forced to full: 0x00123456 becomes 0xFF123456.
  s.front_colour = m_desc.front_color | 0xFF000000u;
  s.border_colour = m_desc.border_color | 0xFF000000u;
  s.cell_width = m_desc.cell_width;
  s.cell_height = m_desc.cell_height;
  s.ruby = m_desc.ruby;
  s.vertical = m_desc.vertical;
  // Only layouts divisible by 3 keep a line bound: 0 and 3 do, while 4 leaves remainder 1 and gets
  // 0. SetLineBound applies the same rule.
  if (m_desc.layout % 3 != 0) m_desc.line_bound = 0;
  s.line_bound = m_desc.line_bound;
  // Only the string to be revealed is set here; nothing is laid out until SetText, AddText or
  // SetEscapedText runs.
  SetSecondText(m_desc.string);
  m_refresh_mode = 1;
  m_previous_length = 0;
}

// A nonzero mode means texture. Only CExecException becomes false, other exceptions pass through,
// and what was set up before the failure is not rolled back.
bool CTextAreaStyleObject::Setup(const render::TextAreaSettings& settings, int mode) {
  try {
    Setup(BalloonTextStyle(settings), mode != 0);
    return true;
  } catch (const CExecException&) {
    return false;
  }
}

void CTextAreaStyleObject::MakeFonts() {
  const int size = m_desc.font_size;
  if (m_main) m_main->SetFont(m_desc.face, size, size, 0);
  if (m_vertical_main) m_vertical_main->SetFont(m_desc.face, size, size, -900);
  const int ruby = m_desc.ruby_font_size;
  if (m_ruby) m_ruby->SetFont(m_desc.ruby_face, ruby, ruby, 0);
  if (m_vertical_ruby) m_vertical_ruby->SetFont(m_desc.ruby_face, ruby, ruby, -900);
  // The layout gets bare pointers, null for the ruby pair when ruby is off, so they must be
  // renewed whenever a renderer is replaced.
  m_layout.renderers.main = m_main.get();
  m_layout.renderers.vertical_main = m_vertical_main.get();
  m_layout.renderers.ruby = m_ruby.get();
  m_layout.renderers.vertical_ruby = m_vertical_ruby.get();
}

void CTextAreaStyleObject::EnsureWorkArea() {
  const int side = m_layout.WorkAreaSide();
  // The area only grows: after a change to a smaller font the larger one is kept.
  if (m_work && m_work->GetPixelLayer() != nullptr && m_work->GetWidth() >= side &&
      m_work->GetHeight() >= side) {
    return;
  }
  try {
    // Built in a local first, so on failure m_work and the layout's pointer still belong to the
    // old area.
    auto work = std::make_unique<render::CSpriteLayer>(0);
    if (!work->Create(0, 0, side, side, -1) || work->GetPixelLayer() == nullptr) {
      throw CExecException(CStringUTF8(kWorkAreaFailed));
    }
    m_work = std::move(work);
  } catch (const std::bad_alloc&) {
    throw CExecException(CStringUTF8(kWorkAreaFailed));
  }
  // Must follow each replacement of m_work, whose old surface has just gone.
  m_layout.work = m_work->GetPixelLayer();
}

void CTextAreaStyleObject::SetTextRect(int left, int top, int right, int bottom, int texture) {
  m_desc.definition.rect = render::SpriteRect{left, top, right, bottom};
  InnerState state;
  // Read before Create below puts a new inner sprite in place of this one.
  if (render::ISpriteLayer* old = GetInnerSprite()) {
    state.valid = true;
    state.visible = old->IsVisible() ? 1 : 0;
    state.alpha = old->GetAlpha();
    state.centre = old->GetCenter();
    state.scale = old->GetScale();
    state.angle = old->GetAngle();
  }
  m_text_layer.reset();
  int64_t w = int64_t{right} - left;
  int64_t h = int64_t{bottom} - top;
  // A reversed rectangle ends here too: left 50 and right 40 give -10, so both sides become 0. The
  // subtraction is done in 64 bits because the difference of two ints may not fit an int.
  if (!WithinCaps(w, h)) w = h = 0;
  CStyleObject::Create(left, top, static_cast<int>(w), static_cast<int>(h), m_desc.definition.atr,
                       texture != 0 ? 2 : 0, false);
  if (state.valid) {
    // A new picture starts hidden and untransformed; the widget's own state
    // stays what it was (a balloon's text must not vanish on a rescale).
    render::ISpriteLayer* inner = GetInnerSprite();
    inner->SetVisible(state.visible);
    inner->SetAlpha(state.alpha);
    inner->SetCenter(state.centre.x, state.centre.y);
    inner->SetScale(state.scale.x, state.scale.y);
    inner->SetAngle(state.angle);
  }
  m_local = render::SpriteRect{0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)};
  m_layout.settings.width = m_local.right;
  m_layout.settings.height = m_local.bottom;
  if (m_desc.definition.fbGroup) KeepInnerUnlisted();
  // This layer is of kind 0 even when the inner sprite is a texture. The text is not laid out on
  // it here; the next SetText or AddText does that.
  auto layer = std::make_unique<render::CSpriteLayer>(0);
  layer->Create(left, top, static_cast<int>(w), static_cast<int>(h), -1);
  m_text_layer = std::move(layer);
}

void CTextAreaStyleObject::SetFontSize(int size) {
  m_desc.font_size = size;
  // Half the size, rounded down: 25 gives 12.
  if (m_desc.ruby) m_desc.ruby_font_size = size / 2;
  MakeFonts();
  // Before Setup there are no fonts to size the area for. A larger font may need a larger area.
  if (m_main) EnsureWorkArea();
}

ILayer* CTextAreaStyleObject::GetTextLayer() const {
  return m_text_layer ? m_text_layer->GetPixelLayer() : nullptr;
}

void CTextAreaStyleObject::Relayout() {
  ILayer* target = GetTextLayer();
  // Without its surfaces, as before Setup or after Release, the text is kept but not laid out.
  if (target == nullptr || m_layout.work == nullptr) return;
  m_layout.Layout(m_text_chars, *target);
}

void CTextAreaStyleObject::SetText(const CStringUTF8& text) {
  m_text = text;
  m_text_chars = ui::DecodeLayoutText(m_text.str());
  Relayout();
}

// Only the new piece is decoded, but the whole text is laid out again.
void CTextAreaStyleObject::AddText(const CStringUTF8& text) {
  m_text += text;
  ui::AppendLayoutText(m_text_chars, text.str());
  Relayout();
}

void CTextAreaStyleObject::SetSecondText(const CStringUTF8& text) {
  m_shown = text;
  m_shown_chars = ui::DecodeLayoutText(m_shown.str());
  m_refresh_mode = 1;
  m_previous_length = 0;
}

void CTextAreaStyleObject::AppendSecondText(const CStringUTF8& text) {
  // Noted before the new piece is added, so it marks where that piece begins: 10 entries with 3
  // appended leave 10 here and 13 in the list. It counts decoded entries, not bytes.
  m_previous_length = static_cast<int32_t>(std::min<size_t>(m_shown_chars.size(), INT32_MAX));
  m_refresh_mode = 2;
  m_shown += text;
  ui::AppendLayoutText(m_shown_chars, text.str());
}

// Turns a backslash followed by n or r into one control character and copies everything else,
// including a backslash at the very end. A doubled backslash is not an escape: two backslashes and
// an n give one backslash and a newline. Going byte by byte cannot split a character, since UTF-8
// has no backslash byte inside a longer sequence.
void CTextAreaStyleObject::SetEscapedText() {
  const std::string& in = m_desc.string.str();
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '\\' && i + 1 < in.size() && (in[i + 1] == 'n' || in[i + 1] == 'r')) {
      out.push_back(in[i + 1] == 'n' ? '\n' : '\r');
      ++i;
      continue;
    }
    out.push_back(in[i]);
  }
  const CStringUTF8 text(out);
  SetText(text);
  SetSecondText(text);
}

void CTextAreaStyleObject::SetFrontColor(uint32_t colour) {
  m_layout.settings.front_colour = colour | 0xFF000000u;
}

void CTextAreaStyleObject::SetBorderColor(uint32_t colour) {
  m_layout.settings.border_colour = colour | 0xFF000000u;
}

void CTextAreaStyleObject::SetLineBound(int32_t bound) {
  m_desc.line_bound = m_layout.settings.layout % 3 == 0 ? bound : 0;
  m_layout.settings.line_bound = m_desc.line_bound;
}

void CTextAreaStyleObject::SetBold(bool on) {
  m_desc.bold = on;
  m_layout.settings.style_flags = (m_layout.settings.style_flags & ~1) | (on ? 1 : 0);
}

void CTextAreaStyleObject::SetBorder(bool on) {
  m_desc.border = on;
  m_layout.settings.style_flags = (m_layout.settings.style_flags & ~2) | (on ? 2 : 0);
}

void CTextAreaStyleObject::SetCellSize(int32_t width, int32_t height) {
  m_layout.settings.cell_width = width;
  m_layout.settings.cell_height = height;
}

void CTextAreaStyleObject::Measure(const CStringUTF8& text) {
  m_layout.Measure(ui::DecodeLayoutText(text.str()));
}

void CTextAreaStyleObject::Reveal(ILayer* target) {
  ILayer* text_layer = GetTextLayer();
  // A picture without reachable pixels is skipped, so the layout is not asked to write into it.
  if (target == nullptr || text_layer == nullptr || target->GetBits() == nullptr) return;
  m_layout.Reveal(m_shown_chars, *text_layer, *target);
}

void CTextAreaStyleObject::Release() {
  CStyleObject::Release();
  m_main.reset();
  m_vertical_main.reset();
  m_ruby.reset();
  m_vertical_ruby.reset();
  // The layout's bare pointers must not outlast the renderers and the work area. With work null, a
  // later Relayout returns early.
  m_layout.renderers = {};
  m_layout.work = nullptr;
  m_work.reset();
  m_text_layer.reset();
}

void CTextAreaStyleObject::Draw(const render::SpriteDrawTarget& target, int offset_x, int offset_y,
                                float alpha_factor) {
  render::ISpriteLayer* inner = GetInnerSprite();
  if (inner == nullptr) return;
  // Comes before the visibility test, so revealing goes on while the widget is hidden or
  // transparent, and before the sprite is drawn, so this frame already shows the result.
  Reveal(inner->GetPixelLayer());
  if (IsVisible() && GetAlpha() > 0) inner->Draw(target, offset_x, offset_y, alpha_factor);
}

void CTextAreaStyleObject::DrawWith(ILayer* target, int offset_x, int offset_y, float alpha_factor,
                                    const render::SpriteRect* clip) {
  render::ISpriteLayer* inner = GetInnerSprite();
  if (inner == nullptr) return;
  // A texture picture is revealed by the texture pass (Draw) only.
  if (inner->GetLayerKind() != 2) Reveal(inner->GetPixelLayer());
  if (IsVisible() && GetAlpha() > 0) {
    inner->DrawWith(target, offset_x, offset_y, alpha_factor, clip);
  }
}
