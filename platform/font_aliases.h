#pragma once
// The face names Windows games ask for, mapped to faces that exist on Linux.
// Style packages name the Japanese system faces of Windows, which no Linux
// system has; each maps to the IPA face of the same design and spacing
// (Gothic or Mincho, fixed or proportional). Names are compared exactly.
//
// Threading: a constant table, callable from any thread.
#include <span>
#include <string_view>

namespace platform {

struct FontAlias {
  std::string_view name;    // as a game names it (UTF-8)
  std::string_view family;  // the fontconfig family used instead
};

// The whole table, in a fixed order.
std::span<const FontAlias> font_alias_table();

// The family `name` maps to, or an empty view when it is not in the table.
std::string_view font_alias(std::string_view name);

// The face used for every name that resolves to nothing, and for the code
// points a chosen face lacks.
inline constexpr std::string_view kDefaultFontFamily = "IPAGothic";

}  // namespace platform
