// Builds CSV tables from arbitrary text and reads every cell: the reader must
// build a table or throw csv::Error, and cell reads must stay inside the rows.
#include <cstddef>
#include <cstdint>
#include <string>

#include "script/modules/csv_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const csv::Table table(text, csv::Table::kSourceText);
    const size_t columns = table.GetHeader().size();
    for (size_t r = 0; r < table.GetRowCount(); ++r) {
      const csv::TableRow& row = table.GetRow(r);
      if (row.GetFieldCount() != columns) __builtin_trap();
      for (uint32_t c = 0; c < columns; ++c) (void)row.GetString(c);
      try {
        (void)row.GetString(static_cast<uint32_t>(columns));
        __builtin_trap();
      } catch (const csv::Error&) {
      }
    }
  } catch (const csv::Error&) {
  }
  return 0;
}
