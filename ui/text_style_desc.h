#pragma once
// CTextStyleDesc: the description of one text area, filled by the style
// package loader from a "textarea" element (BuildTextArea) or by a speech
// balloon from its text settings. The balloon's record (render's
// TextAreaSettings, which render/ keeps opaque) carries the face as its font
// name and the other fields as style values in the order of BalloonStyleValue.
#include <cstdint>
#include <memory>

#include "core/base/string_utf8.h"
#include "render/text_area_interface.h"
#include "ui/style_object.h"

class IProfileJson;

struct CTextStyleDesc {
  StyleItemDesc definition;
  CStringUTF8 face;
  int32_t font_size = 0;       // "cs"
  int32_t cell_width = 0;      // "cx"
  int32_t cell_height = 0;     // "cy"
  bool ruby = false;           // "rubi"
  CStringUTF8 ruby_face;       // "rubi_face"
  int32_t ruby_font_size = 0;  // "rubi_cs"
  bool bold = false;
  bool border = false;
  int32_t layout = 0;
  CStringUTF8 string;
  uint32_t front_color = 0;  // 0xRRGGBB in the low 24 bits
  uint32_t border_color = 0;
  int32_t line_bound = 0;
  bool vertical = false;
};

// The style values of a balloon's text settings, in this order.
enum BalloonStyleValue : size_t {
  kBalloonFontSize,
  kBalloonCellWidth,
  kBalloonCellHeight,
  kBalloonRuby,
  kBalloonRubyFontSize,
  kBalloonBold,
  kBalloonBorder,
  kBalloonLayout,
  kBalloonFrontColor,
  kBalloonBorderColor,
  kBalloonLineBound,
  kBalloonVertical,
  kBalloonStyleValueCount,
};

// A balloon's settings from a description (no package string; the ruby face
// is the face) and back; missing style values read as 0.
render::TextAreaSettings MakeBalloonTextSettings(const CTextStyleDesc& desc);
CTextStyleDesc BalloonTextStyle(const render::TextAreaSettings& settings);

// Reads the text area's own keys of `element` into `desc` (its definition
// already read from "base"); a missing or mistyped key throws the loader's
// message "%s に <key> オブジェクトがありません。" as a CString.
void ReadTextStyleDesc(IProfileJson* element, CTextStyleDesc& desc);

// The loader's builder: a text area set up from the element, or null when its
// rectangle is past the picture caps (the loader reports the failure).
// CExecException from the setup passes through.
std::unique_ptr<CStyleObject> BuildTextArea(IProfileJson* element, const StyleItemDesc& definition,
                                            bool texture);

// The factory the engine installs for speech balloons.
std::unique_ptr<render::ITextArea> MakeBalloonTextArea();
