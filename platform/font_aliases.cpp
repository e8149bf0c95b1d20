#include "platform/font_aliases.h"

#include <array>

namespace platform {
namespace {

// Fixed-pitch Windows faces go to the fixed-pitch IPA faces and proportional
// ones to the proportional faces, so a layout that measures one keeps its
// widths. Meiryo and Yu Gothic are proportional sans-serif faces.
constexpr std::array<FontAlias, 13> kAliases = {{
    {"ＭＳ ゴシック", "IPAGothic"},
    {"MS Gothic", "IPAGothic"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"MS PGothic", "IPAPGothic"},
    {"MS UI Gothic", "IPAPGothic"},
    {"ＭＳ 明朝", "IPAMincho"},
    {"MS Mincho", "IPAMincho"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},
    {"MS PMincho", "IPAPMincho"},
    {"メイリオ", "IPAPGothic"},
    {"Meiryo", "IPAPGothic"},
    {"游ゴシック", "IPAPGothic"},
    {"Yu Gothic", "IPAPGothic"},
}};

}  // namespace

std::span<const FontAlias> font_alias_table() { return kAliases; }

std::string_view font_alias(std::string_view name) {
  for (const FontAlias& alias : kAliases) {
    if (alias.name == name) return alias.family;
  }
  return {};
}

}  // namespace platform
