#include "script/modules/csv_table.h"

#include <fstream>
#include <iterator>

namespace csv {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Lines end at a line feed (not kept); exactly empty lines are dropped, a line
// holding only a carriage return is kept.
std::vector<std::string> NonEmptyLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) lines.emplace_back(text, start, end - start);
    start = end + 1;
  }
  return lines;
}

// The header is cut the way a stream's line reading with ',' as the delimiter
// cuts it: every comma ends a field, and a trailing comma adds no empty field.
std::vector<std::string> HeaderFields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (start < line.size()) {
    size_t comma = line.find(',', start);
    if (comma == std::string::npos) comma = line.size();
    fields.emplace_back(line, start, comma - start);
    start = comma + 1;
  }
  return fields;
}

// A row: commas outside double quotes end fields; the rest of the line is the
// last field, even when empty.
std::vector<std::string> RowFields(const std::string& line) {
  std::vector<std::string> fields;
  bool quoted = false;
  size_t start = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') {
      quoted = !quoted;
    } else if (line[i] == ',' && !quoted) {
      fields.emplace_back(line, start, i - start);
      start = i + 1;
    }
  }
  fields.emplace_back(line, start, line.size() - start);
  return fields;
}

}  // namespace

std::string TableRow::GetString(uint32_t column) const {
  if (column >= m_fields.size()) throw Error("can't return this value (doesn't exist)");
  const std::string& field = m_fields[column];
  size_t begin = 0;
  while (begin < field.size() && IsBlank(field[begin])) ++begin;
  size_t end = begin;
  while (end < field.size() && !IsBlank(field[end])) ++end;
  return field.substr(begin, end - begin);
}

Table::Table(const std::string& data, int32_t source_kind) : m_source_kind(source_kind) {
  if (source_kind == kSourceFile) {
    m_source = data;
    std::ifstream file(data, std::ios::binary);
    if (!file) throw Error("Failed to open " + data);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    m_lines = NonEmptyLines(text);
    if (m_lines.empty()) throw Error("No Data in " + data);
  } else {
    m_lines = NonEmptyLines(data);
    if (m_lines.empty()) throw Error("No Data in pure content");
  }
  Build();
}

void Table::Build() {
  m_header = HeaderFields(m_lines.front());
  m_rows.reserve(m_lines.size());
  for (const std::string& line : m_lines) {
    std::vector<std::string> fields = RowFields(line);
    if (fields.size() != m_header.size()) throw Error("corrupted data !");
    m_rows.push_back(std::make_unique<TableRow>(std::move(fields)));
  }
}

const TableRow& Table::GetRow(size_t index) const {
  if (index >= m_rows.size()) throw Error("can't return this row (doesn't exist)");
  return *m_rows[index];
}

}  // namespace csv
