/*
 * Checks which JSON and CSV registries are found for a script host, and how a file path is cut
 * down to a table name.
 */
#include "script/modules/data_registry.h"

#include <gtest/gtest.h>

#include "core/app/vuma_win_doc.h"
#include "tests/script/modules/data_module_host.h"

namespace {

TEST(DataRegistry, TheDocumentsOwnRegistriesAreUsed) {
  CVUMAWinDoc doc;
  EXPECT_EQ(script::FindJsonRegistry(doc), &doc.GetJsonDocuments());
  EXPECT_EQ(script::FindCsvRegistry(doc), &doc.GetCsvTables());
  script::testing::DataModuleHost test_host;
  EXPECT_EQ(script::FindJsonRegistry(test_host), &test_host.json_documents);
  // This host does not derive from DataRegistries, so the lookup answers null.
  script::testing::FakeScriptHost bare;
  EXPECT_EQ(script::FindCsvRegistry(bare), nullptr);
}

TEST(DataRegistry, BaseNames) {
  // The folder part ends at the last slash, backslash or colon, and the extension starts at the
  // last dot after it.
  const std::pair<const char*, const char*> cases[] = {
      {"data\\List.json", "List"},
      {"a/b.c/d.e.f", "d.e"},
      {"C:x.csv", "x"},
      {"noext", "noext"},
      {"dir\\", ""},
      {"%save%Data.json", "%save%Data"},
      {".hidden", ""},
  };
  for (const auto& [path, name] : cases) {
    EXPECT_EQ(script::DataBaseName(CStringUTF8(path)).str(), name) << path;
  }
  EXPECT_EQ(script::DataBaseName(CStringUTF8("d/" + std::string(400, 'n') + ".x")).str(),
            std::string(400, 'n'))
      << "no 260-character limit";
}

}  // namespace
