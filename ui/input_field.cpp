/*
 * Implements an editable text field fed by IME events, and the builder that makes one from a
 * style's JSON element. Committed text is kept apart from the text on show, which may also carry
 * an unfinished composition. Each text change lays out the shown characters and paints them into a
 * private text layer. Each draw then copies that layer cell by cell into the object's pixel layer
 * and adds the caret. Painting and copying share one set of measured lines, so both must step
 * through characters in the same way. Setup has to run before text is set, since it creates the
 * layers and the renderer.
 */
#include "ui/input_field.h"

#include <algorithm>
#include <new>

#include "core/base/exceptions.h"
#include "core/base/profile_json.h"
#include "platform/png_codec.h"
#include "ui/style_package.h"

using render::ILayer;
using render::SpriteRect;

namespace {

// The sides are tested before the product, so the 64-bit multiplication only sees bounded,
// non-negative values. A zero side passes.
bool WithinCaps(int64_t w, int64_t h) {
  return w >= 0 && h >= 0 && w <= platform::png::kMaxSide && h <= platform::png::kMaxSide &&
         w * h <= platform::png::kMaxPixels;
}

// The byte length of the character starting with `lead`, as the engine's
// strings step.
size_t StepLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  // A stray continuation byte or an invalid lead counts as one byte, so loops that step by this
  // length always move forward.
  return 1;
}

size_t CountChars(const std::string& text) {
  size_t n = 0;
  for (size_t at = 0; at < text.size(); at += StepLength(static_cast<unsigned char>(text[at]))) ++n;
  return n;
}

// Example: U+20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// UTF-16 (at most the control's 1000 units) as UTF-8, with one attribute per
// character: a surrogate pair takes its first unit's, a lone surrogate reads
// as U+FFFD.
std::string FromUtf16(const std::u16string& units, const std::vector<uint8_t>* unit_attributes,
                      std::vector<uint8_t>* attributes) {
  std::string out;
  const size_t n = std::min(units.size(), ImeEvent::kMaxText);
  for (size_t i = 0; i < n; ++i) {
    // A unit with no matching attribute reads as 0, the plain colouring.
    const uint8_t attribute =
        unit_attributes != nullptr && i < unit_attributes->size() ? (*unit_attributes)[i] : 0;
    char32_t c = units[i];
    // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The test against n also
    // means that a pair split by the text limit is treated as a lone surrogate.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
    if (attributes != nullptr) attributes->push_back(attribute);
  }
  return out;
}

}  // namespace

CInputStyleObject::CInputStyleObject(platform::GlyphSource* glyphs,
                                     render::GdiTextRenderer::FailureSink sink)
    : CStyleObject(kInput), m_glyphs(glyphs), m_sink(std::move(sink)) {}

CInputStyleObject::~CInputStyleObject() { CInputStyleObject::Release(); }

void CInputStyleObject::Setup(const CInputStyleDesc& desc, bool texture) {
  m_desc = desc;
  // The address handed over is that of the member copy, so it does not depend on the lifetime of
  // the caller's desc.
  SetDefinition(&m_desc.definition);
  const SpriteRect& r = m_desc.definition.rect;
  int64_t w = int64_t{r.right} - r.left;
  int64_t h = int64_t{r.bottom} - r.top;
  // An oversized or inverted rectangle becomes an empty field here, whereas BuildInput refuses it
  // before calling Setup.
  if (!WithinCaps(w, h)) w = h = 0;
  CStyleObject::Create(r.left, r.top, static_cast<int>(w), static_cast<int>(h),
                       m_desc.definition.atr, texture ? 2 : 0, false);
  m_text_layer = std::make_unique<render::CDIB>();
  m_text_layer->Create(static_cast<int>(w), static_cast<int>(h), 0);

  try {
    m_renderer = std::make_unique<render::GdiTextRenderer>(m_glyphs, m_sink);
  } catch (const std::bad_alloc&) {
    // Running out of memory is reported as the engine's own exception type, here and for the work
    // area below.
    throw CExecException(CStringUTF8(kFontFailed));
  }
  m_renderer->SetFont(m_desc.face, m_desc.font_size, m_desc.font_size, 0);
  m_layout.renderers.main = m_renderer.get();
  const int side = m_layout.WorkAreaSide();
  try {
    m_work = std::make_unique<render::CDIB>();
    m_work->Create(side, side, 0);
  } catch (const std::bad_alloc&) {
    throw CExecException(CStringUTF8(kWorkAreaFailed));
  }
  // Catches a Create that returned without throwing but did not give the layer its size.
  if (m_work->GetWidth() != side) throw CExecException(CStringUTF8(kWorkAreaFailed));
  m_layout.work = m_work.get();

  // The caret: an I-beam two pixels wide with four-pixel bars at both ends.
  const int caret_h = std::clamp(m_desc.cell_height, 0, ui::kMaxTextCell);
  m_caret = std::make_unique<render::CDIB>();
  m_caret->Create(8, caret_h, 0);
  // Columns 4 to 7 are filled from top to bottom, then columns 4 and 7 are cleared except in the
  // first and last rows. That leaves columns 5 and 6 as the stem; with a height of 20, rows 1 to
  // 18 are the cleared ones.
  m_caret->FillColor(4, 0, 4, caret_h, kCaretColour, 1);
  m_caret->FillColor(4, 1, 1, caret_h - 2, 0, 1);
  m_caret->FillColor(7, 1, 1, caret_h - 2, 0, 1);

  m_caret_shown = m_desc.cursor;
  ui::TextLayoutSettings& s = m_layout.settings;
  s.layout = m_desc.layout;
  s.style_flags = (m_desc.bold ? 1 : 0) | (m_desc.border ? 2 : 0);
  s.cell_width = m_desc.cell_width;
  s.cell_height = m_desc.cell_height;
  s.width = static_cast<int32_t>(w);
  s.height = static_cast<int32_t>(h);
  s.ruby = false;
  s.vertical = false;
  s.line_bound = 0;
  // The alpha byte is forced to opaque whatever the style holds: 0x00FF8000 becomes 0xFFFF8000.
  m_front = m_desc.front_color | 0xFF000000u;
  m_back = m_desc.back_color | 0xFF000000u;
  m_border = m_desc.border_color | 0xFF000000u;
  m_chfront = m_desc.chfront_color | 0xFF000000u;
  m_chback = m_desc.chback_color | 0xFF000000u;
  m_chborder = m_desc.chborder_color | 0xFF000000u;
}

// Takes ownership and returns a borrowed pointer, null when no control was given. The control
// starts disabled. Its callback captures this object, so the control must not outlive the field;
// Release destroys it first for that reason.
CImeControl* CInputStyleObject::SetImeControl(std::unique_ptr<CImeControl> control) {
  m_ime = std::move(control);
  if (m_ime) {
    m_ime->Enable(false);
    m_ime->SetCallback([this](const ImeEvent& event) { ImeCallback(event, this); });
  }
  return m_ime.get();
}

void CInputStyleObject::Release() {
  // The hook leaves the hook list before the field's state goes.
  m_ime.reset();
  DetachFromParent();
  DeleteInner();
  // The layout only borrows the renderer and the work area, so its pointers are cleared before
  // their owners are reset.
  m_layout.renderers.main = nullptr;
  m_layout.work = nullptr;
  m_renderer.reset();
  m_text_layer.reset();
  m_work.reset();
  m_caret.reset();
}

// The limit counts characters, not bytes, and 0xFFFFFFFF means no limit. Example: "aé日" with limit
// 2 steps 1 and then 2 bytes, so the first 3 bytes, "aé", are kept and no sequence is split.
CStringUTF8 CInputStyleObject::LimitLength(const CStringUTF8& text, uint32_t limit) {
  if (limit == 0xFFFFFFFFu) return text;
  const std::string& bytes = text.str();
  size_t at = 0;
  for (uint32_t n = 0; n < limit && at < bytes.size(); ++n) {
    at += StepLength(static_cast<unsigned char>(bytes[at]));
  }
  if (at >= bytes.size()) return text;
  return CStringUTF8(bytes.substr(0, at));
}

void CInputStyleObject::Render(const CStringUTF8& shown, std::vector<uint8_t> attributes) {
  m_shown = shown;
  m_shown_chars = ui::DecodeLayoutText(shown.view());
  // Pads with 0 or cuts, so that there is exactly one attribute per decoded character. Callers
  // with plain text can therefore pass an empty list.
  attributes.resize(m_shown_chars.size(), 0);
  m_attributes = std::move(attributes);
  if (m_text_layer) LayoutText(m_shown_chars, m_attributes, *m_text_layer);
}

// Replaces the committed text and any composition on show. Unlike the IME paths it leaves
// m_changed alone.
void CInputStyleObject::SetText(const CStringUTF8& text) {
  m_text = LimitLength(text, m_desc.length);
  Render(m_text, {});
}

void CInputStyleObject::ImeCallback(const ImeEvent& event, void* user) {
  if (user != nullptr) static_cast<CInputStyleObject*>(user)->OnImeEvent(event);
}

// Only results enter m_text; a composition is merely shown after it and is not cut to the length
// limit. Example with length 3 and text "ab": composing "cde" shows "abcde", and committing it
// stores "abc". A change event with neither flag does nothing.
void CInputStyleObject::OnImeEvent(const ImeEvent& event) {
  if (event.kind == CImeControl::kChanged) {
    const bool composition = (event.flags & kCompositionFlag) != 0;
    const bool result = (event.flags & kResultFlag) != 0;
    if (result) {
      // A result is committed first, even when a new composition follows.
      m_text = LimitLength(CStringUTF8(m_text.str() + FromUtf16(event.result, nullptr, nullptr)),
                           m_desc.length);
    }
    if (composition) {
      // Committed characters get attribute 0 and the composition's are appended. "ab" plus two
      // units marked 1 and 2 gives 0, 0, 1, 2.
      std::vector<uint8_t> attributes(CountChars(m_text.str()), 0);
      const std::string shown =
          m_text.str() + FromUtf16(event.composition, &event.attributes, &attributes);
      Render(CStringUTF8(shown), std::move(attributes));
      m_changed = true;
    } else if (result) {
      Render(m_text, {});
      m_changed = true;
    }
    return;
  }
  if (event.kind == CImeControl::kEnded) {
    // The end of input drops an unfinished composition from view, because only the committed text
    // is rendered again.
    m_text = LimitLength(m_text, m_desc.length);
    Render(m_text, {});
    m_changed = true;
  }
}

// Splits the text into lines by walking a pen through it. With unusable cells the line list stays
// empty, which Reveal checks for; otherwise there is at least one line, even for empty text, so
// the caret has a place.
void CInputStyleObject::Measure(const ui::LayoutText& text) {
  // The metrics, pitches and glyph box of an empty text, then the lines.
  m_layout.Measure({});
  ui::TextLayoutMetrics& m = m_layout.metrics;
  m.lines.clear();
  if (!m_layout.CellsUsable()) return;
  m.lines.emplace_back();
  ui::TextPen pen{m.text.left, m.text.top};
  for (const ui::LayoutChar& ch : text) {
    const ui::TextPen before = pen;
    // End-hang barred, start-hang off: a character at or past the edge wraps.
    ui::ApplyLineBreakRulesHorizontal(ch.code_point, m.column_pitch, m.line_pitch, m.text, pen,
                                      true, false);
    // Characters from the first line that does not fit belong to no line, so they are neither
    // painted nor copied. Example: with a text height of 50 and a line pitch of 20, lines start at
    // 0 and 20, and one at 40 would end at 60.
    if (pen.y + m.line_pitch > m.text.bottom) break;
    if (pen.y != before.y) m.lines.emplace_back();
    // Widths are counted in half cells: 2 for a wide character, 1 for a narrow one. LayoutText and
    // Reveal use these units to know where a line ends.
    const int32_t units = ch.wide ? 2 : 1;
    m.lines.back().units += units;
    m.lines.back().width_units += units;
    pen.x += ch.wide ? m.cell_width : m.cell_width / 2;
  }
}

void CInputStyleObject::LayoutText(const ui::LayoutText& text,
                                   const std::vector<uint8_t>& attributes, ILayer& target) {
  if (!m_layout.CellsUsable()) return;
  target.FillColor(0, 0, target.GetWidth(), target.GetHeight(), 0, 1);
  Measure(text);
  const ui::TextLayoutMetrics& m = m_layout.metrics;
  const SpriteRect& box = m.glyph_box;
  const int bw = box.width();
  const int bh = box.height();
  const int flags = m_layout.settings.style_flags & 3;
  size_t i = 0;
  for (size_t k = 0; k < m.lines.size() && i < text.size(); ++k) {
    ui::TextPen pen = m_layout.LineOrigin(k);
    int64_t counter = 0;
    const int64_t units = m.lines[k].units;
    while (counter < units && i < text.size()) {
      const ui::LayoutChar& ch = text[i];
      if (pen.y < 0 || pen.y + m.line_pitch > m.text.bottom) {
        // The rest of the line's characters go with it.
        while (counter < units && i < text.size()) counter += text[i++].wide ? 2 : 1;
        break;
      }
      const uint8_t attribute = i < attributes.size() ? attributes[i] : 0;
      uint32_t front = m_front;
      uint32_t back = m_back;
      uint32_t border = m_border;
      // Attribute 1 switches to the three ch colours. Attribute 2 keeps the normal background and
      // uses the ch border and front colours with their roles exchanged.
      if (attribute == 1) {
        front = m_chfront;
        back = m_chback;
        border = m_chborder;
      } else if (attribute == 2) {
        front = m_chborder;
        border = m_chfront;
      }
      if (m_work && bw > 0 && bh > 0 && pen.x < m.area.right) {
        // The work cell is cleared to the background colour with zero alpha, so blending it lays
        // the glyph over the opaque cell filled in the target.
        m_work->FillColor(0, 0, bw, bh, back & 0xFFFFFFu, 1);
        m_renderer->DrawChar(ch.code_point, 0, 0, front, border, m_work.get(), flags);
        const int x = static_cast<int>(pen.x + box.left);
        const int y = static_cast<int>(pen.y + box.top);
        target.FillColor(x, y, bw, bh, back, 1);
        target.BlendAlpha(x, y, bw, bh, m_work.get(), 0, 0);
      }
      pen.x += ch.wide ? m.cell_width : m.cell_width / 2;
      counter += ch.wide ? 2 : 1;
      ++i;
    }
  }
}

// Rebuilds the pixel layer from the text layer and records where the caret belongs. It relies on
// the lines left by the last Measure, which match m_shown_chars.
void CInputStyleObject::Reveal(ILayer* target) {
  if (target == nullptr) return;
  target->FillColor(0, 0, target->GetWidth(), target->GetHeight(), 0, 1);
  const ui::TextLayoutMetrics& m = m_layout.metrics;
  // Before any text the lines are those of the empty text (the caret's place).
  if (m.lines.empty()) Measure(m_shown_chars);
  if (!m_layout.CellsUsable() || m.lines.empty() || !m_text_layer) return;
  // Copies a rectangle at the pen, cut to the cell-aligned area.
  auto put = [&](int64_t px, int64_t py, int w, int h, ILayer* source, int sx, int sy) {
    const int64_t left = std::max<int64_t>(px, m.area.left);
    const int64_t top = std::max<int64_t>(py, m.area.top);
    const int64_t right = std::min<int64_t>(px + w, m.area.right);
    const int64_t bottom = std::min<int64_t>(py + h, m.area.bottom);
    if (right <= left || bottom <= top) return;
    // The source origin moves by as much as was cut from the left or top. A cell at px = -3 with
    // the area starting at 0 is read from sx + 3.
    target->Copy(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                 static_cast<int>(bottom - top), source, static_cast<int>(sx + left - px),
                 static_cast<int>(sy + top - py), 1);
  };
  size_t i = 0;
  // With no characters the loop below does not run, and the caret stays at the first line's
  // origin.
  ui::TextPen pen = m_layout.LineOrigin(0);
  const ui::LayoutText& shown = m_shown_chars;
  for (size_t k = 0; k < m.lines.size() && i < shown.size(); ++k) {
    pen = m_layout.LineOrigin(k);
    int64_t counter = 0;
    const int64_t units = m.lines[k].units;
    while (counter < units && i < shown.size()) {
      if (pen.y < 0 || pen.y + m.line_pitch > m.text.bottom) {
        while (counter < units && i < shown.size()) counter += shown[i++].wide ? 2 : 1;
        break;
      }
      const ui::LayoutChar& ch = shown[i++];
      const int cell = ch.wide ? m.cell_width : m.cell_width / 2;
      put(pen.x, pen.y, cell, m.line_pitch, m_text_layer.get(), static_cast<int>(pen.x),
          static_cast<int>(pen.y));
      pen.x += cell;
      counter += ch.wide ? 2 : 1;
    }
  }
  // The pen now stands after the last character walked. It is stored even while the caret is
  // hidden.
  m_caret_pen = pen;
  if (m_caret_shown && m_caret) put(pen.x, pen.y, 8, m_caret->GetHeight(), m_caret.get(), 0, 0);
}

void CInputStyleObject::Draw(const render::SpriteDrawTarget& target, int offset_x, int offset_y,
                             float alpha_factor) {
  if (!IsVisible() || GetAlpha() <= 0) return;
  Reveal(GetPixelLayer());
  CStyleObject::Draw(target, offset_x, offset_y, alpha_factor);
}

void CInputStyleObject::DrawWith(ILayer* target, int offset_x, int offset_y, float alpha_factor,
                                 const SpriteRect* clip) {
  if (!IsVisible() || GetAlpha() <= 0) return;
  // Kind 2 is the value Setup passes for a texture field; for that kind this path leaves the pixel
  // layer as it is, while Draw refreshes it for either kind.
  if (GetLayerKind() != 2) Reveal(GetPixelLayer());
  CStyleObject::DrawWith(target, offset_x, offset_y, alpha_factor, clip);
}

// Every key is required: a missing one, or one of the wrong JSON type, throws a CString naming the
// definition and the key. A rectangle beyond the size caps gives null instead, but only after all
// keys have been read.
std::unique_ptr<CStyleObject> BuildInput(IProfileJson* element, const StyleItemDesc& definition,
                                         bool texture) {
  auto key = [&](const char* name, JsonNodeKind kinds) {
    IProfileJson* node = element != nullptr && (element->GetKind() & kJsonObject) != 0
                             ? element->GetMember(CStringUTF8(name))
                             : nullptr;
    if (node == nullptr || (node->GetKind() & kinds) == 0) {
      throw CString(FormatString(CStylePackage::kNoKey, definition.name, name));
    }
    return node;
  };
  // Both integer kinds are accepted because an unsigned value such as 0xFF000000 does not fit a
  // signed 32-bit integer.
  constexpr JsonNodeKind kInteger = kJsonInt | kJsonInt64;
  auto uint = [&](const char* name) {
    return static_cast<int32_t>(key(name, kInteger)->GetUInt());
  };
  auto flag = [&](const char* name) { return key(name, kJsonBool)->GetBool(); };
  auto text = [&](const char* name) { return key(name, kJsonString)->GetString(); };
  auto colour = [&](const char* name) { return key(name, kInteger)->GetUInt(); };
  CInputStyleDesc desc;
  desc.definition = definition;
  desc.face = text("face");
  desc.font_size = uint("cs");
  desc.cell_width = uint("cx");
  desc.cell_height = uint("cy");
  desc.bold = flag("bold");
  desc.border = flag("border");
  desc.layout = uint("layout");
  // Kept unsigned so that 0xFFFFFFFF reaches LimitLength as its no-limit value.
  desc.length = key("length", kInteger)->GetUInt();
  desc.cursor = flag("cursor");
  desc.string = text("string");
  desc.front_color = colour("front_color");
  desc.back_color = colour("back_color");
  desc.border_color = colour("border_color");
  desc.chfront_color = colour("chfront_color");
  desc.chback_color = colour("chback_color");
  desc.chborder_color = colour("chborder_color");
  // Widening before the subtraction keeps extreme coordinates from overflowing.
  if (!WithinCaps(int64_t{definition.rect.right} - definition.rect.left,
                  int64_t{definition.rect.bottom} - definition.rect.top)) {
    return nullptr;
  }
  auto widget = std::make_unique<CInputStyleObject>();
  widget->Setup(desc, texture);
  return widget;
}
