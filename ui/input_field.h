#pragma once
// CInputStyleObject (kind 6): the field in which the player types text, in
// Japanese through the input method. It shows the committed text, followed
// while the player composes by the composition in its own colours (the clause
// being converted, attribute 1, in the composition colours; attribute 2 with
// front and border from the composition border and front colours), and a
// caret after the last character.
//
// The text changes in two ways only: a caller sets it (SetText), or the input
// method commits a result, appended within the length limit. The field sets
// its text in character cells like a one-font horizontal text area, with no
// ruby, no vertical writing and no hanging: a line break is a character.
//
// What a caller may rely on:
// - Characters are counted as the engine's strings count them (one per lead
//   byte step); the composition's UTF-16 units map to characters, a surrogate
//   pair taking its first unit's attribute, a lone surrogate read as U+FFFD.
// - Attributes are kept for every character, however long the text.
// - An event that carries a result and a new composition commits the result
//   first (appended, cut to the limit), then shows the composition.
// - A length limit of 0xFFFFFFFF (-1 in the file) means none.
// - Every copy is clipped to its layers.
//
// Ownership: the field owns its layers and renderer; the glyph source is
// borrowed. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/app/ime_control.h"
#include "core/base/string_utf8.h"
#include "render/dib.h"
#include "render/gdi_text_renderer.h"
#include "ui/style_object.h"
#include "ui/text_layout.h"

class IProfileJson;

namespace platform {
class GlyphSource;
}

struct CInputStyleDesc {
  StyleItemDesc definition;
  CStringUTF8 face;
  int32_t font_size = 0;
  int32_t cell_width = 0;
  int32_t cell_height = 0;
  bool bold = false;
  bool border = false;
  int32_t layout = 0;
  uint32_t front_color = 0;
  uint32_t back_color = 0;
  uint32_t border_color = 0;
  uint32_t chfront_color = 0;
  uint32_t chback_color = 0;
  uint32_t chborder_color = 0;
  uint32_t length = 0xFFFFFFFFu;  // the most characters of the text
  bool cursor = false;
  CStringUTF8 string;  // kept, never shown
};

class CInputStyleObject : public CStyleObject {
 public:
  static constexpr const char* kWorkAreaFailed = "Font Area Object の作成に失敗しました";
  static constexpr const char* kFontFailed = "Font Object の作成に失敗しました";
  static constexpr uint32_t kCaretColour = 0xC0FFFFFFu;
  static constexpr uint32_t kCompositionFlag = 0x8;
  static constexpr uint32_t kResultFlag = 0x800;

  explicit CInputStyleObject(platform::GlyphSource* glyphs = nullptr,
                             render::GdiTextRenderer::FailureSink sink = {});
  ~CInputStyleObject() override;

  // Builds the field, empty; throws CExecException with kWorkAreaFailed or kFontFailed.
  void Setup(const CInputStyleDesc& desc, bool texture);
  // The text (cut to the limit) and the shown text become `text`, rendered
  // with attribute 0.
  void SetText(const CStringUTF8& text);
  // `text` without its characters from position `limit` on.
  static CStringUTF8 LimitLength(const CStringUTF8& text, uint32_t limit);
  // The IME hook's callback: `user` is the field.
  static void ImeCallback(const ImeEvent& event, void* user);
  void OnImeEvent(const ImeEvent& event);

  // Measures `text` and renders it into `target` (cleared first) with one
  // attribute per character (missing ones read as 0).
  void LayoutText(const ui::LayoutText& text, const std::vector<uint8_t>& attributes,
                  render::ILayer& target);
  void Measure(const ui::LayoutText& text);
  // Copies the cells of the shown text into `target`, then the caret at the
  // pen after the last character.
  void Reveal(render::ILayer* target);

  void Release() override;
  void Draw(const render::SpriteDrawTarget& target, int offset_x, int offset_y,
            float alpha_factor) override;
  void DrawWith(render::ILayer* target, int offset_x, int offset_y, float alpha_factor,
                const render::SpriteRect* clip) override;
  render::SpritePoint GetAnchorPoint(int) const override { return {-1, -1}; }

  // The field's IME hook, made by whoever switches the IME on (it needs the
  // main window and the input devices); the field owns it from then on, sends
  // its events to OnImeEvent, and deletes it with itself, which takes it out
  // of the hook list it joined. Created switched off.
  CImeControl* SetImeControl(std::unique_ptr<CImeControl> control);
  CImeControl* GetImeControl() const { return m_ime.get(); }

  const CStringUTF8& GetText() const { return m_text; }
  const CStringUTF8& GetShownText() const { return m_shown; }
  const std::vector<uint8_t>& GetAttributes() const { return m_attributes; }
  bool IsCaretShown() const { return m_caret_shown; }
  void SetCaretShown(bool shown) { m_caret_shown = shown; }
  bool IsChanged() const { return m_changed; }
  // Clears the changed flag and answers what it was.
  bool TakeChanged() {
    const bool was = m_changed;
    m_changed = false;
    return was;
  }
  const CInputStyleDesc& GetDescription() const { return m_desc; }
  const ui::TextLayoutMetrics& GetMetrics() const { return m_layout.metrics; }
  render::ILayer* GetTextLayer() const { return m_text_layer.get(); }
  render::ILayer* GetCaretLayer() const { return m_caret.get(); }
  ui::TextPen LineOrigin(size_t line) const { return m_layout.LineOrigin(line); }
  // Where the caret stood at the last reveal.
  ui::TextPen GetCaretPen() const { return m_caret_pen; }

 private:
  void Render(const CStringUTF8& shown, std::vector<uint8_t> attributes);

  platform::GlyphSource* m_glyphs;
  render::GdiTextRenderer::FailureSink m_sink;
  CInputStyleDesc m_desc;
  std::unique_ptr<render::CDIB> m_work;
  std::unique_ptr<render::CDIB> m_text_layer;
  std::unique_ptr<render::CDIB> m_caret;
  std::unique_ptr<render::GdiTextRenderer> m_renderer;
  std::unique_ptr<CImeControl> m_ime;
  ui::TextLayout m_layout;
  CStringUTF8 m_text;
  CStringUTF8 m_shown;
  ui::LayoutText m_shown_chars;
  std::vector<uint8_t> m_attributes;
  ui::TextPen m_caret_pen;
  bool m_caret_shown = false;
  bool m_changed = false;
  uint32_t m_front = 0, m_back = 0, m_border = 0;
  uint32_t m_chfront = 0, m_chback = 0, m_chborder = 0;
};

// The loader's builder: the element's keys after its "base" (read without
// picture keys), then the field. Throws the loader's missing-key messages.
std::unique_ptr<CStyleObject> BuildInput(IProfileJson* element, const StyleItemDesc& definition,
                                         bool texture);
