/*
 * Creates balloons, finds them by number and runs the script calls on their placement, frame and
 * text. Execute sends functions 0, 2 and 10 to handlers that pop their own arguments and serves 1
 * through GetBalloon; the others share one path: pop the balloon and its integers, resolve it with
 * BalloonOf, act, then set the redraw flag. Text changes go from TextCommand through WithText,
 * which presents either supported type of text area as an IFukidashiText. An unknown number
 * throws, while a value that is no balloon shows a message and ends the call.
 */
#include "modules/func_fukidashi.h"

#include <algorithm>
#include <array>
#include <memory>

#include "core/base/exceptions.h"
#include "modules/func_sprite.h"
#include "modules/module_args.h"
#include "modules/sprite_registry.h"
#include "render/fukidashi_sprite.h"
#include "render/image_archive.h"
#include "ui/text_area.h"
#include "ui/text_style_desc.h"

namespace {

using render::CFukidashiSprite;
using render::ISpriteLayer;

// The layer kind that marks a balloon: BalloonOf tests for it, and Properties passes it to the
// shared sprite code.
constexpr int kBalloonKind = 6;

// The text-area widget as the module sees it.
class WidgetText final : public modules::IFukidashiText {
 public:
  // Borrows the widget, so the adapter must not outlive it; WithText builds one on the stack for a
  // single operation.
  explicit WidgetText(CTextAreaStyleObject& widget) : m_widget(widget) {}
  void SetText(const CStringUTF8& text) override { m_widget.SetText(text); }
  void AddText(const CStringUTF8& text) override { m_widget.AddText(text); }
  void SetSecondText(const CStringUTF8& text) override { m_widget.SetSecondText(text); }
  void AppendSecondText(const CStringUTF8& text) override { m_widget.AppendSecondText(text); }
  CStringUTF8 GetSecondText() const override { return m_widget.GetSecondText(); }
  void SetFontSize(int32_t size) override { m_widget.SetFontSize(size); }
  int32_t GetLayout() const override { return m_widget.GetDescription().layout; }
  void SetLineBound(int32_t bound) override { m_widget.SetLineBound(bound); }
  void SetBold(bool on) override { m_widget.SetBold(on); }
  void SetBorder(bool on) override { m_widget.SetBorder(on); }
  void SetCellSize(int32_t width, int32_t height) override { m_widget.SetCellSize(width, height); }
  void SetFrontColor(uint32_t colour) override { m_widget.SetFrontColor(colour); }
  void SetBorderColor(uint32_t colour) override { m_widget.SetBorderColor(colour); }
  void RestartReveal() override {
    m_widget.SetRefreshMode(1);
    m_widget.SetPreviousLength(0);
  }

 private:
  CTextAreaStyleObject& m_widget;
};

// Runs `operation` on the balloon's text; a balloon without a text area (its
// frame could not be decoded, or no text area is installed) does nothing.
template <class Operation>
void WithText(CFukidashiSprite& balloon, Operation&& operation) {
  render::ITextArea* area = balloon.GetTextArea();
  if (area == nullptr) return;
  // The interface is tried first, so a text area that implements it is used directly and only the
  // plain widget needs the adapter. An area of neither type is passed over silently.
  if (auto* own = dynamic_cast<modules::IFukidashiText*>(area)) {
    operation(*own);
  } else if (auto* widget = dynamic_cast<CTextAreaStyleObject*>(area)) {
    WidgetText text(*widget);
    operation(text);
  }
}

// How many integers functions 3-11 take after the balloon.
int IntArguments(int32_t function) {
  // Function 10 does not reach this table, as Execute hands it to TextCommand first. 7, 8 and 9
  // take the balloon alone.
  switch (function) {
    case 3:
    case 4:
    case 6:
    case 11:
      return 1;
    case 5:
      return 2;
    default:
      return 0;
  }
}

// How many arguments function 10's sub-command takes after the balloon.
int TextArguments(int32_t sub) {
  switch (sub) {
    case 3:
      return 0;
    case 9:
    case 12:
      return 2;
    default:
      // Gives 1 for 0 to 2, 4 to 8, 10 and 11, as 3, 9 and 12 were answered above. A number
      // outside the table, such as -1 or 13, gives 0, so nothing is popped after the balloon.
      return sub >= 0 && sub <= 11 ? 1 : 0;
  }
}

}  // namespace

void CFuncFukidashi::Execute(CScript& /*script*/) {
  const int32_t function = PopInt();
  switch (function) {
    case 0:
      Register();
      return;
    case 1: {
      const int32_t number = PopInt();
      // GetBalloon throws rather than return without a balloon, so the address taken here is not
      // null.
      PushResult(modules::MakeSpriteValue(&GetBalloon(m_document, number)));
      return;
    }
    case 2:
      Properties();
      return;
    case 10:
      TextCommand();
      return;
    default:
      break;
  }
  if (function < 3 || function > 11) return;

  // 3-9 and 11: the balloon, then the function's own integers.
  const CScriptValue object = PopValue();
  int32_t args[2] = {0, 0};
  for (int i = 0; i < IntArguments(function); ++i) args[i] = PopInt();
  CFukidashiSprite* balloon = BalloonOf(object);
  if (balloon == nullptr) {
    // These two functions have a result, so the script gets a 0 even though BalloonOf has already
    // shown its message.
    if (function == 7 || function == 8) PushResult(0);
    return;
  }
  switch (function) {
    case 3:
      if (args[0] != 0) {
        balloon->Show();
      } else {
        balloon->Hide();
      }
      break;
    case 4:
      balloon->SetPriority(args[0]);
      break;
    case 5:
      balloon->SetPosition(args[0], args[1]);
      break;
    case 6:
      // The script gives a percentage here, unlike function 8 of the container module, which
      // passes its opacity on as given.
      balloon->SetAlpha(modules::OpacityFromPercent(args[0]));
      break;
    case 7:
      PushResult(balloon->IsVisible() ? 1 : 0);
      return;
    case 8:
      PushResult(balloon->UpdateAnimes() ? 1 : 0);
      break;
    case 9:
      balloon->ClearAnimes();
      break;
    case 11: {
      // One converted value serves both the frame's alpha and the balloon's factor, which is that
      // same number as a float, not a fraction of 1. A balloon without a frame still gets the
      // factor.
      const int32_t alpha = modules::OpacityFromPercent(args[0]);
      if (render::CSpriteTexture* frame = balloon->GetFrame()) frame->SetAlpha(alpha);
      balloon->SetFrameOpacityFactor(static_cast<float>(alpha));
      break;
    }
    default:
      return;
  }
  m_document.SetRedrawFlag();
}

render::CFukidashiSprite& CFuncFukidashi::GetBalloon(script::ScriptHost& host, int32_t number) {
  IdObjectMap* registry = modules::FindBalloonRegistry(host);
  ISpriteLayer* found = registry ? modules::FindRegistered(*registry, number) : nullptr;
  // The cast of a null pointer is null, so a missing registry, an unknown number and an entry that
  // is no balloon all end in the throw below.
  auto* balloon = dynamic_cast<CFukidashiSprite*>(found);
  if (balloon == nullptr) modules::ThrowScriptError(host, FormatString(kUnknown, number));
  return *balloon;
}

CFukidashiSprite* CFuncFukidashi::BalloonOf(const CScriptValue& value) {
  ISpriteLayer* sprite = modules::SpriteOf(value);
  // The kind is tested before the cast, and the message is shown in this method, so callers only
  // test for null and must not report the error again.
  auto* balloon = sprite != nullptr && sprite->GetLayerKind() == kBalloonKind
                      ? dynamic_cast<CFukidashiSprite*>(sprite)
                      : nullptr;
  if (balloon == nullptr) modules::ShowScriptError(m_document, CStringUTF8(kNeedBalloon));
  return balloon;
}

void CFuncFukidashi::Register() {
  const int32_t mode = PopInt();
  const int32_t number = PopInt();
  IdObjectMap* registry = modules::FindBalloonRegistry(m_document);
  switch (mode) {
    case 0: {
      // Twenty arguments come off the stack in script order: a text, four integers, a text,
      // fourteen integers. The groups must stay separate statements in this order, and ahead of
      // the early returns below, or the stack would be left out of step.
      const CStringUTF8 frame_name = PopText();
      const auto [x, y, scale, priority] = modules::PopInts<4>(m_vm);
      const CStringUTF8 face = PopText();
      const auto [font_size, cell_width, cell_height, ruby, ruby_size, bold, border, layout, front,
                  border_colour, line_bound, vertical, offset_x, offset_y] =
          modules::PopInts<14>(m_vm);
      if (registry == nullptr) return;
      if (registry->IdObjectMapContains(number)) {
        modules::ShowScriptError(m_document, FormatString(kTaken, number));
        return;
      }
      CTextStyleDesc desc;
      desc.face = face;
      desc.font_size = font_size;
      desc.cell_width = cell_width;
      desc.cell_height = cell_height;
      desc.ruby = ruby != 0;
      desc.ruby_font_size = ruby_size;
      desc.bold = modules::IsFlag(bold);
      desc.border = modules::IsFlag(border);
      desc.layout = layout;
      // Both colours are taken with all 32 bits as given, so their top byte is the script's own;
      // text sub-commands 10 and 11 force it to FF instead.
      desc.front_color = static_cast<uint32_t>(front);
      desc.border_color = static_cast<uint32_t>(border_colour);
      desc.line_bound = line_bound;
      desc.vertical = modules::IsFlag(vertical);
      render::FukidashiPlacement placement;
      placement.x = x;
      placement.y = y;
      // A scale of 0 or less makes a frame of no size (and an empty text area).
      placement.scale = std::max(modules::ScaleFromPercent(scale), 0.0f);
      placement.priority = priority;
      placement.text_offset_x = offset_x;
      placement.text_offset_y = offset_y;
      placement.text = MakeBalloonTextSettings(desc);

      auto balloon = std::make_unique<CFukidashiSprite>();
      // A frame the archive cannot give was reported by it; the balloon is
      // filed all the same, empty (nothing to draw, no text).
      if (render::CImageArchive* images = render::GetImageArchive()) {
        balloon->Create(frame_name, placement, *images);
      }
      // Stands outside the archive test, so a balloon that Create never filled gets show state 1
      // as well.
      balloon->SetShowState(1);
      // The registry owns the balloon from here on, and the local pointer is empty.
      modules::FileRegistered(*registry, number, std::move(balloon));
      m_document.SetRedrawFlag();
      return;
    }
    default:
      modules::ReleaseOrQuery(m_document, m_vm, registry, mode, number);
      return;
  }
}

void CFuncFukidashi::Properties() {
  CFuncSprite::Properties(m_vm, m_document, kNeedBalloon, kBalloonKind, false);
}

void CFuncFukidashi::TextCommand() {
  const int32_t sub = PopInt();
  const CScriptValue object = PopValue();
  // Kept as raw values, because the sub-command decides how they are read: 0 to 4 take text, 5 and
  // above take integers.
  std::array<CScriptValue, 2> args;
  for (int i = 0; i < TextArguments(sub); ++i) PopArgument(args[static_cast<size_t>(i)]);
  CFukidashiSprite* balloon = BalloonOf(object);
  if (balloon == nullptr) {
    // Sub-command 3 is the one with a result, so it still pushes a text, an empty one, when there
    // is no balloon.
    if (sub == 3) PushResult(CStringUTF8());
    return;
  }
  if (sub == 3) {
    // Stays empty when WithText finds no usable text area, so one text is pushed in either case.
    // Reading changes nothing, hence the return before the redraw flag.
    CStringUTF8 shown;
    WithText(*balloon, [&](modules::IFukidashiText& text) { shown = text.GetSecondText(); });
    PushResult(shown);
    return;
  }
  // Comes after BalloonOf, so an unknown sub-command still pops its object and reports one that is
  // no balloon.
  if (sub < 0 || sub > 12) return;
  if (sub == 12) {
    // The offset is set on the balloon itself, not on its text area, so this is handled before
    // WithText and works without a text area too.
    balloon->SetTextOffset(args[0].GetIntDeref(), args[1].GetIntDeref());
    m_document.SetRedrawFlag();
    return;
  }
  const CStringUTF8 string = sub <= 4 ? args[0].GetText() : CStringUTF8();
  const int32_t first = sub >= 5 ? args[0].GetIntDeref() : 0;
  WithText(*balloon, [&](modules::IFukidashiText& text) {
    switch (sub) {
      case 0:
        text.SetText(string);
        break;
      case 1:
        text.AddText(string);
        break;
      case 2:
        text.SetSecondText(string);
        break;
      case 4:
        text.AppendSecondText(string);
        break;
      case 5:
        text.SetFontSize(first);
        break;
      case 6:
        // The given bound is used only for layouts divisible by 3: layout 3 or 6 keeps it, while
        // layout 4 (4 % 3 is 1) sets 0.
        text.SetLineBound(text.GetLayout() % 3 == 0 ? first : 0);
        break;
      case 7:
        text.SetBold(first != 0);
        break;
      case 8:
        text.SetBorder(first != 0);
        break;
      case 9:
        text.SetCellSize(first, args[1].GetIntDeref());
        break;
      case 10:
        // The top byte is forced to FF and the lower 24 bits are kept: 0x0080FF becomes
        // 0xFF0080FF. A script can therefore leave the top byte out, but cannot choose it here.
        text.SetFrontColor(static_cast<uint32_t>(first) | 0xFF000000u);
        break;
      case 11:
        text.SetBorderColor(static_cast<uint32_t>(first) | 0xFF000000u);
        break;
      default:
        break;
    }
    // Runs after the switch, so the new text or setting is in place before the reveal restarts.
    // Replacing the second text (2) restarts it, appending to it (4) does not; neither do 0, 1, 5
    // and 9. A new sub-command has to be added to this condition if it should restart the reveal.
    if (sub == 2 || (sub >= 6 && sub <= 8) || sub == 10 || sub == 11) text.RestartReveal();
  });
  m_document.SetRedrawFlag();
}
