/*
 * Parses CSV text from the archive or the disk into named tables and answers scripts' questions
 * about their cells and row counts. Load fills the document's registry, and later calls find a
 * table there by name, so a script has to load a table before it reads from it. Failures while
 * reading a cell are shown and answered with a fallback result, whereas text that does not parse
 * throws out of Execute.
 */
#include "script/modules/func_csv.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/base/exceptions.h"
#include "core/base/path_macros.h"
#include "script/modules/csv_table.h"
#include "script/modules/data_registry.h"

namespace {

constexpr const char* kNotLoaded = "%s はよみこまれていません。";
constexpr const char* kBadAddress = "CSV の値の取得には行：桁の指定をしてください";

// Gives null for a missing registry, an unknown name and an object of another type alike, so
// callers need a single test. The registry keeps ownership of the table.
csv::Table* FindTable(NamedObjectMap<CDocumentObject>* registry, const CStringUTF8& name) {
  if (registry == nullptr) return nullptr;
  auto found = registry->find(name);
  return found == registry->end() ? nullptr : dynamic_cast<csv::Table*>(found->second.get());
}

}  // namespace

void CFuncCsv::Execute(CScript& /*script*/) {
  const int32_t sub = PopInt();
  switch (sub) {
    case 0:
    case 1:
      Load(PopText(), sub == 1);
      return;
    case 2: {
      const CStringUTF8 name = PopText();
      const CStringUTF8 address = PopText();
      const int32_t mode = PopInt();
      ReadCell(name, address, mode);
      return;
    }
    case 3: {
      const CStringUTF8 name = PopText();
      const csv::Table* table = FindTable(script::FindCsvRegistry(m_document), name);
      if (table == nullptr) {
        m_vm.ShowScriptError(FormatString(kNotLoaded, name));
        PushResult(-1);
        return;
      }
      PushResult(static_cast<int32_t>(table->GetRowCount()));
      return;
    }
    default:
      return;
  }
}

void CFuncCsv::Load(const CStringUTF8& path, bool from_disk) {
  CStringUTF8 read_path = path;
  std::vector<uint8_t> bytes;
  if (from_disk) {
    ExpandPathMacros(read_path);
    // A refused name expands to nothing; the reader then reports the name given.
    if (!m_document.ReadDiskFile(read_path.IsEmpty() ? path : read_path, bytes)) return;
  } else {
    // Archive paths are used as given; only disk paths have their macros expanded.
    if (!m_document.ReadArchiveFile(path, bytes)) return;
  }
  // The text runs to the first zero byte, after a UTF-8 byte-order mark.
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Without a zero byte, find gives npos and the whole text is kept. The cut comes before the mark
  // is removed, so the parser sees neither.
  text = text.substr(0, text.find('\0'));
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::unique_ptr<CDocumentObject> table;
  try {
    // Parsing happens before the registry is looked at, so a malformed file throws even when its
    // name is already taken.
    table = std::make_unique<csv::Table>(std::string(text), csv::Table::kSourceText);
  } catch (const csv::Error& e) {
    throw CExecException(
        m_document.FormatScriptError(FormatString("%s \n[%s]", read_path, e.GetMessage())));
  }
  auto* registry = script::FindCsvRegistry(m_document);
  if (registry == nullptr) return;
  // A name already taken keeps its table; the new one is dropped.
  registry->emplace(from_disk ? script::DataDiskName(path) : script::DataBaseName(path),
                    std::move(table));
}

void CFuncCsv::ReadCell(const CStringUTF8& name, const CStringUTF8& address, int32_t mode) {
  // Shows the message and pushes one result of the kind the mode asks for, so a failing read
  // leaves as many values on the stack as a successful one.
  auto fail = [&](const CStringUTF8& message) {
    m_vm.ShowScriptError(message);
    if (mode == 0) {
      PushResult(CStringUTF8());
    } else {
      PushResult(-1);
    }
  };
  const csv::Table* table = FindTable(script::FindCsvRegistry(m_document), name);
  if (table == nullptr) return fail(FormatString(kNotLoaded, name));
  const std::vector<CStringUTF8> pieces = address.Split(CStringUTF8(":"));
  // "3:1" gives two pieces, row 3 and column 1; "3" alone or "3:1:2" is refused before the table
  // is touched.
  if (pieces.size() != 2) return fail(CStringUTF8(kBadAddress));
  // The cast wraps negative numbers, so a row of -1 asks the table for row 4294967295.
  const uint32_t row = static_cast<uint32_t>(pieces[0].ToInt(10));
  const uint32_t column = static_cast<uint32_t>(pieces[1].ToInt(10));
  std::string cell;
  try {
    cell = table->GetRow(row).GetString(column);
  } catch (const csv::Error& e) {
    // Outside the table: a script error the game can go on from, instead of
    // an exception no caller of the module catches.
    return fail(CStringUTF8(e.GetMessage()));
  }
  if (mode == 0) {
    PushResult(CScriptValue(std::move(cell)));
  } else {
    PushResult(CStringUTF8(cell).ToInt(10));
  }
}
