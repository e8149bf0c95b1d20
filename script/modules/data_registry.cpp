/*
 * Finds a host's JSON and CSV registries by its run-time type and derives the names data objects
 * are filed under.
 */
#include "script/modules/data_registry.h"

#include "core/app/vuma_win_doc.h"
#include "core/base/path.h"
#include "core/base/path_macros.h"

namespace script {

NamedObjectMap<CProfileJsonDocument>* FindJsonRegistry(ScriptHost& host) {
  if (auto* doc = dynamic_cast<CVUMAWinDoc*>(&host)) return &doc->GetJsonDocuments();
  if (auto* own = dynamic_cast<DataRegistries*>(&host)) return &own->json_documents;
  return nullptr;
}

NamedObjectMap<CDocumentObject>* FindCsvRegistry(ScriptHost& host) {
  if (auto* doc = dynamic_cast<CVUMAWinDoc*>(&host)) return &doc->GetCsvTables();
  if (auto* own = dynamic_cast<DataRegistries*>(&host)) return &own->csv_tables;
  return nullptr;
}

CStringUTF8 DataBaseName(const CStringUTF8& path) {
  return CStringUTF8(std::string(base::split_path(path.view()).name));
}

CStringUTF8 DataDiskName(const CStringUTF8& path) {
  CStringUTF8 text = path;
  // Expansion works on the copy and comes before the cut, so folders that a macro brings in are
  // removed too.
  ExpandPathMacroText(text);
  return DataBaseName(text);
}

}  // namespace script
