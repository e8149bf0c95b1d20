#pragma once
// Where the data modules (JSON and CSV) find the document's named registries.
// The engine's document (CVUMAWinDoc) keeps them; a host used by tests or fuzz
// targets may keep its own by deriving from DataRegistries as well as from
// script::ScriptHost. A host with neither has no registries (null).
//
// Also the base name rule both modules file their objects under.
//
// Main thread only.
#include "core/app/document_registry.h"
#include "core/base/profile_json_document.h"
#include "core/base/string_utf8.h"
#include "script/script_host.h"

namespace script {

struct DataRegistries {
  virtual ~DataRegistries() = default;
  NamedObjectMap<CProfileJsonDocument> json_documents;
  NamedObjectMap<CDocumentObject> csv_tables;
};

NamedObjectMap<CProfileJsonDocument>* FindJsonRegistry(ScriptHost& host);
NamedObjectMap<CDocumentObject>* FindCsvRegistry(ScriptHost& host);

// The file name of a path without its folder and extension: the text after the
// last '\' or '/' (or a drive "X:") up to the last dot. No length limit.
CStringUTF8 DataBaseName(const CStringUTF8& path);

// The name a file read from disk is filed under: the base name of the path
// with its macros replaced and the written part lower-cased, as scripts name
// it ("%save%/Data.json" is "data"). The file itself is found ignoring case,
// but the spelling it has on disk never becomes the name.
CStringUTF8 DataDiskName(const CStringUTF8& path);

}  // namespace script
