#pragma once
// CTextAreaStyleObject: the widget that shows Japanese text (kind 4). It keeps
// two texts: the text, measured and rendered glyph by glyph into an off-screen
// text layer whenever it is set, and the shown text, whose characters decide
// which cells of that rendering each draw copies into the widget's picture
// (the typewriter reveal). The setting in cells, ruby, vertical writing and
// hanging punctuation are ui::TextLayout's.
//
// Speech balloons use it through render::ITextArea (the engine installs the
// factory), with texture inner sprites.
//
// What a caller may rely on:
// - No setter draws or asks for a redraw; the caller asks for one.
// - SetTextRect makes a new, empty picture and text layer but keeps the old
//   picture's visibility, opacity, centre, scale and angle, so a balloon's
//   text stays shown when its frame is rescaled.
// - The glyph work area holds the largest glyph box (font size plus the
//   border's 2 pixels), whatever the font size.
// - A rectangle past the picture caps makes an empty picture that draws
//   nothing.
// - The destructor is safe on a widget whose Setup threw.
//
// For the play screens: the cell size, the front colour and the shown text are
// settable, and AppendSecondText records refresh mode 2 and the previous shown
// length (SetSecondText: mode 1, length 0); the reveal redraws every shown
// cell whatever the mode, which gives the same picture.
//
// Ownership: the widget owns its work area, text layer, renderers and inner
// sprite. Main thread only.
#include <cstdint>
#include <memory>

#include "core/base/string_utf8.h"
#include "render/gdi_text_renderer.h"
#include "render/sprite_layer.h"
#include "render/text_area_interface.h"
#include "ui/style_object.h"
#include "ui/text_layout.h"
#include "ui/text_style_desc.h"

namespace platform {
class GlyphSource;
}

class CTextAreaStyleObject : public CStyleObject, public render::ITextArea {
 public:
  static constexpr const char* kWorkAreaFailed = "Font Area Object の作成に失敗しました";
  static constexpr const char* kFontFailed = "Font Object の作成に失敗しました";

  // `glyphs` (borrowed; null: the process's) and `sink` (empty: the
  // process's) reach the renderers made by Setup.
  explicit CTextAreaStyleObject(platform::GlyphSource* glyphs = nullptr,
                                render::GdiTextRenderer::FailureSink sink = {});
  ~CTextAreaStyleObject() override;

  // Builds the widget; throws CExecException with kWorkAreaFailed or kFontFailed.
  void Setup(const CTextStyleDesc& desc, bool texture);
  // Moves and resizes the widget (texture: a texture picture); the new text
  // layer is empty until the next SetText or AddText.
  void SetTextRect(int left, int top, int right, int bottom, int texture) override;
  // The font size (ruby: size / 2) and fonts again; nothing is laid out.
  void SetFontSize(int size);
  void SetText(const CStringUTF8& text);
  void AddText(const CStringUTF8& text);
  void SetSecondText(const CStringUTF8& text);
  void AppendSecondText(const CStringUTF8& text);
  // The package string with "\\n" as a line break and "\\r" as the ruby
  // marker, set as the text and the shown text.
  void SetEscapedText();
  void SetFrontColor(uint32_t colour);
  void SetBorderColor(uint32_t colour);

  // ---- Settings the balloon module and the play screens change ----
  // 0, 1 or 2; 0 whenever the layout is not 0, 3 or 6.
  void SetLineBound(int32_t bound);
  void SetBold(bool on);
  void SetBorder(bool on);
  void SetCellSize(int32_t width, int32_t height);
  int32_t GetCellWidth() const { return m_layout.settings.cell_width; }
  int32_t GetCellHeight() const { return m_layout.settings.cell_height; }
  int32_t GetLineBound() const { return m_layout.settings.line_bound; }
  int32_t GetStyleFlags() const { return m_layout.settings.style_flags; }
  uint32_t GetFrontColor() const { return m_layout.settings.front_colour; }
  uint32_t GetBorderColor() const { return m_layout.settings.border_colour; }
  int32_t GetFontSize() const { return m_desc.font_size; }
  int32_t GetRubyFontSize() const { return m_desc.ruby_font_size; }
  int32_t GetRefreshMode() const { return m_refresh_mode; }
  void SetRefreshMode(int32_t mode) { m_refresh_mode = mode; }
  int32_t GetPreviousLength() const { return m_previous_length; }
  void SetPreviousLength(int32_t length) { m_previous_length = length; }
  const CStringUTF8& GetText() const { return m_text; }
  const CStringUTF8& GetSecondText() const { return m_shown; }
  const CTextStyleDesc& GetDescription() const { return m_desc; }
  const ui::TextLayoutMetrics& GetMetrics() const { return m_layout.metrics; }
  // The rendered text (null before Setup).
  render::ILayer* GetTextLayer() const;

  // ---- The layout's steps, for callers that drive them ----
  void Measure(const CStringUTF8& text);
  ui::TextPen LineOrigin(size_t line) const { return m_layout.LineOrigin(line); }
  // Copies the cells of the shown text into `target`.
  void Reveal(render::ILayer* target);

  // ---- Sprite slots ----
  void Release() override;
  void Draw(const render::SpriteDrawTarget& target, int offset_x, int offset_y,
            float alpha_factor) override;
  void DrawWith(render::ILayer* target, int offset_x, int offset_y, float alpha_factor,
                const render::SpriteRect* clip) override;

  // ---- render::ITextArea (a balloon's text) ----
  bool Setup(const render::TextAreaSettings& settings, int mode) override;
  void SetPosition(int x, int y) override { CStyleObject::SetPosition(x, y); }
  void SetPositionXY(float x, float y) override { CStyleObject::SetPositionXY(x, y); }
  void SetAlpha(int alpha) override { CStyleObject::SetAlpha(alpha); }
  void SetAngle(float degrees) override { CStyleObject::SetAngle(degrees); }
  void SetPriority(int priority) override { CStyleObject::SetPriority(priority); }
  void SetShowState(int mode) override { CStyleObject::SetShowState(mode); }
  void Unlist() override { DetachFromParent(); }

 private:
  void MakeFonts();
  void EnsureWorkArea();
  void Relayout();
  render::GdiTextRenderer* NewRenderer();

  platform::GlyphSource* m_glyphs;
  render::GdiTextRenderer::FailureSink m_sink;
  CTextStyleDesc m_desc;
  std::unique_ptr<render::CSpriteLayer> m_work;
  std::unique_ptr<render::CSpriteLayer> m_text_layer;
  std::unique_ptr<render::GdiTextRenderer> m_main;
  std::unique_ptr<render::GdiTextRenderer> m_vertical_main;
  std::unique_ptr<render::GdiTextRenderer> m_ruby;
  std::unique_ptr<render::GdiTextRenderer> m_vertical_ruby;
  CStringUTF8 m_shown;
  CStringUTF8 m_text;
  ui::LayoutText m_shown_chars;
  ui::LayoutText m_text_chars;
  render::SpriteRect m_local;
  ui::TextLayout m_layout;
  int32_t m_refresh_mode = 1;
  int32_t m_previous_length = 0;
};
