/*
 * Checks how csv::Table splits inline texts and a fixture file into rows and fields, and which
 * csv::Error messages it gives. Lines are split at LF alone, so the CR of a CR LF pair stays in
 * the last field and counts as content. The first line is both the header and row 0, and a row
 * with another number of fields makes the constructor throw. GetFields shows the fields as they
 * were split, while GetString gives just the first word of a cell.
 */
#include "script/modules/csv_table.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Fields = std::vector<std::string>;

std::vector<Fields> RowsOf(const csv::Table& table) {
  std::vector<Fields> rows;
  for (size_t i = 0; i < table.GetRowCount(); ++i) rows.push_back(table.GetRow(i).GetFields());
  return rows;
}

TEST(CsvTable, SplittingAndHeader) {
  struct Case {
    const char* text;
    std::vector<Fields> rows;
    Fields header;
  };
  // Quotes stay in the field, and a comma between them does not split it: x,"y,z" makes two
  // fields, the second with its quotes.
  const Case cases[] = {
      {"a,b\r\n1,2\r\n", {{"a", "b\r"}, {"1", "2\r"}}, {"a", "b\r"}},
      {"a,b\n\n\n1,2", {{"a", "b"}, {"1", "2"}}, {"a", "b"}},  // empty lines dropped
      {"a,b\nx,\"y,z\"", {{"a", "b"}, {"x", "\"y,z\""}}, {"a", "b"}},
      // With CR LF lines a trailing comma of the header is followed by the CR,
      // which makes a third header field.
      {"a,b,\r\n1,2,3\r\n", {{"a", "b", "\r"}, {"1", "2", "3\r"}}, {"a", "b", "\r"}},
      {"a,b\n\"\"\"q,\",2", {{"a", "b"}, {"\"\"\"q,\"", "2"}}, {"a", "b"}},
      {"one\n\r\nthree", {{"one"}, {"\r"}, {"three"}}, {"one"}},  // a CR-only line is kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Held outside the try block so that the checks can follow it; a case that throws is reported
    // and the next one still runs.
    csv::Table* table = nullptr;
    try {
      table = new csv::Table(c.text, csv::Table::kSourceText);
    } catch (const csv::Error& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    std::unique_ptr<csv::Table> owned(table);
    EXPECT_EQ(RowsOf(*table), c.rows);
    EXPECT_EQ(table->GetHeader(), c.header);
    EXPECT_EQ(table->GetSeparator(), ',');
    EXPECT_TRUE(table->GetSource().empty());
  }
}

TEST(CsvTable, Errors) {
  struct Case {
    const char* text;
    const char* message;
  };
  // In the CR LF case the third line is a lone CR. It is not empty, so it is kept as a row of one
  // field against a header of two.
  const Case cases[] = {
      {"", "No Data in pure content"},
      {"\n\n\n", "No Data in pure content"},
      {"a,b,\n1,2,3\n", "corrupted data !"},  // trailing comma: two header fields
      {",\n,", "corrupted data !"},           // one (empty) header field, two in the row
      {"a,b\r\n1,2\r\n\r\n3,4\r\n", "corrupted data !"},
      {"a,b,c\n1,\"2,3", "corrupted data !"},  // an open quote swallows the comma
  };
  for (const Case& c : cases) {
    try {
      csv::Table table(c.text, csv::Table::kSourceText);
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const csv::Error& e) {
      EXPECT_EQ(e.GetMessage(), c.message) << c.text;
      EXPECT_STREQ(e.what(), c.message);
      // The message has to survive copying the exception.
      const csv::Error copy = e;
      EXPECT_EQ(copy.GetMessage(), c.message);
    }
  }
  // The header is one field here, and so is each line that holds only a CR, so the counts agree.
  EXPECT_NO_THROW(csv::Table("a\r\n\r\n\r\n", csv::Table::kSourceText))
      << "blank lines ending in CR LF each hold a carriage return";
}

TEST(CsvTable, CellWordsAndRanges) {
  // Leading blanks are skipped and the word ends at the next blank, so "New York" gives "New" and
  // "  12abc " gives "12abc".
  csv::Table table("name,city,n\r\nx,New York,  12abc \r\n", csv::Table::kSourceText);
  const csv::TableRow& row = table.GetRow(1);
  EXPECT_EQ(row.GetString(0), "x");
  EXPECT_EQ(row.GetString(1), "New");
  EXPECT_EQ(row.GetString(2), "12abc");
  EXPECT_EQ(table.GetRow(0).GetString(2), "n") << "the carriage return is dropped";
  EXPECT_THROW(row.GetString(3), csv::Error);
  // The table has rows 0 and 1, so 2 is the first index out of range, as 3 is for the three fields
  // above.
  EXPECT_THROW(table.GetRow(2), csv::Error);
  try {
    table.GetRow(99);
  } catch (const csv::Error& e) {
    EXPECT_EQ(e.GetMessage(), "can't return this row (doesn't exist)");
  }
  try {
    // The largest 32-bit index must fail the range check too and not wrap round to a valid field.
    row.GetString(0xFFFFFFFFu);
  } catch (const csv::Error& e) {
    EXPECT_EQ(e.GetMessage(), "can't return this value (doesn't exist)");
  }
}

TEST(CsvTable, FileSource) {
  const std::filesystem::path fixtures =
      std::filesystem::path(VUMA_SOURCE_DIR) / "tests/fixtures/script/modules";
  csv::Table table((fixtures / "lf_only.csv").string(), csv::Table::kSourceFile);
  // The header line counts as a row.
  EXPECT_EQ(table.GetRowCount(), 3u);
  EXPECT_EQ(table.GetRow(2).GetString(2), "6");
  EXPECT_EQ(table.GetSource(), (fixtures / "lf_only.csv").string());
  // The constructor itself throws for a missing file, with the path added to the message exactly
  // as it was passed.
  const std::string missing = (fixtures / "no_such.csv").string();
  try {
    csv::Table bad(missing, csv::Table::kSourceFile);
    ADD_FAILURE();
  } catch (const csv::Error& e) {
    EXPECT_EQ(e.GetMessage(), "Failed to open " + missing);
  }
}

}  // namespace
