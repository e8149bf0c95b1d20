#pragma once
// The CSV reader: comma-separated text as a table of rows of text fields.
//
// One fixed separator (the comma) and no unescaping: a double quote only turns
// comma splitting off and on and stays in the field. The first non-empty line
// is both the header and row 0. Lines end at a line feed; a carriage return
// before it stays at the end of the line (cell reads drop it, GetString).
//
// A table is built whole by its constructor or not at all (csv::Error). It is
// filed in the document's CSV registry, which owns it (CDocumentObject).
//
// Threading: none; a table is read by one thread at a time.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/app/document_registry.h"

namespace csv {

// A reader error. The message is kept both as the runtime error's what() and
// as a byte string of its own (GetMessage), which the CSV module reports.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message), m_message(message) {}
  const std::string& GetMessage() const { return m_message; }

 private:
  std::string m_message;
};

class TableRow {
 public:
  explicit TableRow(std::vector<std::string> fields) : m_fields(std::move(fields)) {}

  // The first word of the field: leading white space (space, tab, CR, LF, VT,
  // FF) skipped, reading stops before the next white space; an empty or blank
  // field gives the empty string. Throws Error "can't return this value
  // (doesn't exist)" for a column at or beyond the field count.
  std::string GetString(uint32_t column) const;

  size_t GetFieldCount() const { return m_fields.size(); }
  // The fields exactly as they stand between the separators, quotes included.
  const std::vector<std::string>& GetFields() const { return m_fields; }

 private:
  std::vector<std::string> m_fields;
};

class Table : public CDocumentObject {
 public:
  enum SourceKind : int32_t {
    kSourceFile = 0,  // data is a file name
    kSourceText = 1,  // data is the CSV text itself
  };

  // Builds the table from the text, or from the file that `data` names, or
  // throws Error: "No Data in pure content" (text without a non-empty line),
  // "corrupted data !" (a row whose field count differs from the header's),
  // "Failed to open <name>" / "No Data in <name>" (file source). The file source
  // opens the name as given: callers pass only names the engine made.
  Table(const std::string& data, int32_t source_kind);

  size_t GetRowCount() const { return m_rows.size(); }
  // Throws Error "can't return this row (doesn't exist)" past the last row.
  const TableRow& GetRow(size_t index) const;

  const std::string& GetSource() const { return m_source; }
  int32_t GetSourceKind() const { return m_source_kind; }
  char GetSeparator() const { return m_separator; }
  const std::vector<std::string>& GetLines() const { return m_lines; }
  const std::vector<std::string>& GetHeader() const { return m_header; }

 private:
  void Build();

  std::string m_source;
  int32_t m_source_kind;
  char m_separator = ',';
  std::vector<std::string> m_lines;
  std::vector<std::string> m_header;
  std::vector<std::unique_ptr<TableRow>> m_rows;
};

}  // namespace csv
