/*
 * Turns a JSON element into a text area description and a widget, and carries the same description
 * to and from the flat list of integers a speech balloon uses. BuildTextArea fills a
 * CTextStyleDesc through ReadTextStyleDesc, checks the rectangle against the picture limits and
 * then sets up the widget. The two balloon conversions are a pair: a field added to one needs a
 * place in BalloonStyleValue and its counterpart in the other.
 */
#include "ui/text_style_desc.h"

#include "core/base/exceptions.h"
#include "core/base/profile_json.h"
#include "platform/png_codec.h"
#include "ui/style_package.h"
#include "ui/text_area.h"

namespace {

// `kinds` is a bit mask, so a node passes when it shares one bit with it. A null or non-object
// element ends in the same throw as a missing key, so callers use the result without a null test.
IProfileJson* Key(IProfileJson* element, const StyleItemDesc& definition, const char* key,
                  JsonNodeKind kinds) {
  IProfileJson* node = element != nullptr && (element->GetKind() & kJsonObject) != 0
                           ? element->GetMember(CStringUTF8(key))
                           : nullptr;
  if (node == nullptr || (node->GetKind() & kinds) == 0) {
    throw CString(FormatString(CStylePackage::kNoKey, definition.name, key));
  }
  return node;
}

int32_t Style(const render::TextAreaSettings& s, BalloonStyleValue index) {
  return index < s.style.size() ? s.style[index] : 0;
}

}  // namespace

// Each key is required, even the ruby ones when "rubi" is false. Fields are filled in order, so a
// throw leaves those before the failing key already replaced.
void ReadTextStyleDesc(IProfileJson* element, CTextStyleDesc& desc) {
  const StyleItemDesc& d = desc.definition;
  constexpr JsonNodeKind kInteger = kJsonInt | kJsonInt64;
  // The unsigned value is reinterpreted as signed: 4294967295 becomes -1.
  auto uint = [&](const char* key) {
    return static_cast<int32_t>(Key(element, d, key, kInteger)->GetUInt());
  };
  auto flag = [&](const char* key) { return Key(element, d, key, kJsonBool)->GetBool(); };
  auto text = [&](const char* key) { return Key(element, d, key, kJsonString)->GetString(); };
  // Colours may be written above 0x7FFFFFFF: the low 32 bits count.
  auto colour = [&](const char* key) { return Key(element, d, key, kInteger)->GetUInt(); };
  desc.face = text("face");
  desc.font_size = uint("cs");
  desc.cell_width = uint("cx");
  desc.cell_height = uint("cy");
  desc.ruby = flag("rubi");
  desc.ruby_face = text("rubi_face");
  desc.ruby_font_size = uint("rubi_cs");
  desc.bold = flag("bold");
  desc.border = flag("border");
  desc.layout = uint("layout");
  desc.string = text("string");
  desc.front_color = colour("front_color");
  desc.border_color = colour("border_color");
  desc.line_bound = uint("line_bound");
  desc.vertical = flag("vertical");
}

std::unique_ptr<CStyleObject> BuildTextArea(IProfileJson* element, const StyleItemDesc& definition,
                                            bool texture) {
  CTextStyleDesc desc;
  // Set before the read, because the error text for a bad key takes its name from here.
  desc.definition = definition;
  ReadTextStyleDesc(element, desc);
  // Widened first because the difference of two 32-bit edges can overflow: from -2000000000 to
  // 2000000000 is 4000000000.
  const int64_t w = int64_t{definition.rect.right} - definition.rect.left;
  const int64_t h = int64_t{definition.rect.bottom} - definition.rect.top;
  // The sides are tested before the area, so the product is formed from two bounded numbers.
  if (w < 0 || h < 0 || w > platform::png::kMaxSide || h > platform::png::kMaxSide ||
      w * h > platform::png::kMaxPixels) {
    return nullptr;
  }
  auto widget = std::make_unique<CTextAreaStyleObject>();
  widget->Setup(desc, texture);
  return widget;
}

render::TextAreaSettings MakeBalloonTextSettings(const CTextStyleDesc& desc) {
  render::TextAreaSettings s;
  s.text_rect = desc.definition.rect;
  s.priority = desc.definition.atr;
  s.font_name = desc.face;
  // Sized before the indexed writes below, which do no bounds check.
  s.style.assign(kBalloonStyleValueCount, 0);
  s.style[kBalloonFontSize] = desc.font_size;
  s.style[kBalloonCellWidth] = desc.cell_width;
  s.style[kBalloonCellHeight] = desc.cell_height;
  s.style[kBalloonRuby] = desc.ruby ? 1 : 0;
  s.style[kBalloonRubyFontSize] = desc.ruby_font_size;
  s.style[kBalloonBold] = desc.bold ? 1 : 0;
  s.style[kBalloonBorder] = desc.border ? 1 : 0;
  s.style[kBalloonLayout] = desc.layout;
  // The cast keeps the bit pattern: 0xFF000000 travels as -16777216 and BalloonTextStyle casts it
  // back unchanged.
  s.style[kBalloonFrontColor] = static_cast<int32_t>(desc.front_color);
  s.style[kBalloonBorderColor] = static_cast<int32_t>(desc.border_color);
  s.style[kBalloonLineBound] = desc.line_bound;
  s.style[kBalloonVertical] = desc.vertical ? 1 : 0;
  return s;
}

// Of the definition, just the rectangle and the priority make the trip; its name and picture keep
// their defaults.
CTextStyleDesc BalloonTextStyle(const render::TextAreaSettings& s) {
  CTextStyleDesc desc;
  desc.definition.rect = s.text_rect;
  desc.definition.atr = s.priority;
  desc.face = s.font_name;
  desc.ruby_face = s.font_name;
  desc.font_size = Style(s, kBalloonFontSize);
  desc.cell_width = Style(s, kBalloonCellWidth);
  desc.cell_height = Style(s, kBalloonCellHeight);
  desc.ruby = Style(s, kBalloonRuby) != 0;
  desc.ruby_font_size = Style(s, kBalloonRubyFontSize);
  desc.bold = Style(s, kBalloonBold) != 0;
  desc.border = Style(s, kBalloonBorder) != 0;
  desc.layout = Style(s, kBalloonLayout);
  desc.front_color = static_cast<uint32_t>(Style(s, kBalloonFrontColor));
  desc.border_color = static_cast<uint32_t>(Style(s, kBalloonBorderColor));
  desc.line_bound = Style(s, kBalloonLineBound);
  desc.vertical = Style(s, kBalloonVertical) != 0;
  return desc;
}

std::unique_ptr<render::ITextArea> MakeBalloonTextArea() {
  return std::make_unique<CTextAreaStyleObject>();
}
