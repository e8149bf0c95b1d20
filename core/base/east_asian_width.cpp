#include "core/base/east_asian_width.h"

#include <algorithm>
#include <iterator>

const UnicodeWidthRow UnicodeWidthTable[] = {
#include "core/base/east_asian_width_table.inc"
};

const size_t UnicodeWidthTableSize = std::size(UnicodeWidthTable);

namespace base {

std::optional<UnicodeWidthClass> east_asian_width(char32_t code_point) {
  // Rows are ascending and disjoint, so the first row whose last code point is
  // not below the code point is the only one that can enclose it: the same
  // answer as a scan from the first row.
  const UnicodeWidthRow* end = UnicodeWidthTable + UnicodeWidthTableSize;
  const UnicodeWidthRow* row =
      std::lower_bound(UnicodeWidthTable, end, static_cast<uint32_t>(code_point),
                       [](const UnicodeWidthRow& r, uint32_t cp) { return r.last < cp; });
  if (row == end || row->first > code_point) return std::nullopt;
  return row->width_class;
}

bool is_wide_code_point(char32_t code_point) {
  const std::optional<UnicodeWidthClass> cls = east_asian_width(code_point);
  return cls && static_cast<uint8_t>(*cls) >= static_cast<uint8_t>(UnicodeWidthClass::F);
}

}  // namespace base
