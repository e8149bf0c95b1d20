#pragma once
// The East Asian Width property (Unicode Standard Annex 11), generated from
// the Unicode data file EastAsianWidth.txt by tools/gen/gen_width_table.py.
// Code points that the file does not list have no row and are not wide.
#include <cstddef>
#include <cstdint>
#include <optional>

enum class UnicodeWidthClass : uint8_t { H = 0, Na = 1, N = 2, F = 3, W = 4, A = 5 };

struct UnicodeWidthRow {
  uint32_t first;
  uint32_t last;
  UnicodeWidthClass width_class;
};

// Rows in ascending order without overlaps.
extern const UnicodeWidthRow UnicodeWidthTable[];
extern const size_t UnicodeWidthTableSize;

namespace base {

// The class of the row that encloses the code point, if any (bisection).
std::optional<UnicodeWidthClass> east_asian_width(char32_t code_point);

// True for the classes F, W and A: such a character takes two columns.
bool is_wide_code_point(char32_t code_point);

}  // namespace base
